// The audio file player as the metronome uses it: where a lane's sound goes for each output
// choice, at its volume and rate, how it ends, loops, stops and starts again, and how it
// loads sounds and refuses what it cannot read.
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/HostileFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vux
{
namespace
{
using Sound = SamplerLaneSet::Sound;

/** A sound of constant samples per channel, so what arrives where is plain to see. */
std::unique_ptr<Sound> constantSound (std::initializer_list<float> channelValues, int frames, double rate = 48000.0)
{
    auto sound = std::make_unique<Sound>();
    sound->sampleRate = rate;
    sound->samples.setSize ((int) channelValues.size(), frames);
    int channel = 0;

    for (const auto value : channelValues)
        juce::FloatVectorOperations::fill (sound->samples.getWritePointer (channel++), value, frames);

    return sound;
}

juce::AudioBuffer<float> renderBlock (SamplerLaneSet& lanes, int frames = 64, double rate = 48000.0)
{
    juce::AudioBuffer<float> outputs (SamplerLaneSet::numOutputs, frames);
    outputs.clear();
    lanes.render (outputs, rate);
    return outputs;
}

/** The WAV file image of a sound. */
juce::MemoryBlock wavImage (const juce::AudioBuffer<float>& samples, double rate)
{
    juce::MemoryBlock image;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (image, false), rate,
                                                                          (unsigned int) samples.getNumChannels(), 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset();
    return image;
}

TEST (SamplerLanes, EachOutputChoiceSendsTheLaneWhereItSays)
{
    const struct { int choice; bool stereoSound; std::vector<float> expected; } cases[] = {
        { 0, true,  { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 1, true,  { 0.5f, 0.25f, 0, 0, 0, 0, 0, 0 } },
        { 4, true,  { 0, 0, 0, 0, 0, 0, 0.5f, 0.25f } },
        { 5, true,  { 0.375f, 0, 0, 0, 0, 0, 0, 0 } },     // mono: both channels, halved
        { 12, true, { 0, 0, 0, 0, 0, 0, 0, 0.375f } },
        { 2, false, { 0, 0, 0.5f, 0.5f, 0, 0, 0, 0 } },    // a mono sound on a pair
        { 5, false, { 0.5f, 0, 0, 0, 0, 0, 0, 0 } },
        { 99, true, { 0, 0, 0, 0, 0, 0, 0, 0.375f } },     // held to the last choice
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("choice " + juce::String (c.choice) + (c.stereoSound ? ", stereo" : ", mono"));
        SamplerLaneSet lanes;
        lanes.exchangeSound (3, c.stereoSound ? constantSound ({ 0.5f, 0.25f }, 1000) : constantSound ({ 0.5f }, 1000));
        lanes.setOutputChoice (3, c.choice);
        lanes.startAll (0.0);

        const auto outputs = renderBlock (lanes);

        for (int channel = 0; channel < SamplerLaneSet::numOutputs; ++channel)
        {
            EXPECT_FLOAT_EQ (outputs.getSample (channel, 0), c.expected[(size_t) channel]) << "output " << channel + 1;
            EXPECT_FLOAT_EQ (outputs.getSample (channel, 63), c.expected[(size_t) channel]) << "output " << channel + 1;
        }
    }
}

TEST (SamplerLanes, ASoundPlaysAtItsOwnRateToItsEndAndStopsUnlessLooping)
{
    SamplerLaneSet lanes;
    lanes.exchangeSound (0, constantSound ({ 1.0f }, 4410, 44100.0)); // 0.1 s
    lanes.setOutputChoice (0, 5);
    lanes.setVolume (0, 0.5f);
    lanes.startAll (0.0);

    int heard = 0;

    for (int block = 0; block < 100 && lanes.isLanePlaying (0); ++block)
    {
        const auto outputs = renderBlock (lanes);

        for (int i = 0; i < 64; ++i)
            if (outputs.getSample (0, i) != 0.0f)
            {
                EXPECT_FLOAT_EQ (outputs.getSample (0, i), 0.5f) << "at its volume";
                ++heard;
            }
    }

    EXPECT_NEAR (heard, 4800, 1) << "0.1 s at 48 kHz";
    EXPECT_FALSE (lanes.isAnyLanePlaying());
    EXPECT_EQ (renderBlock (lanes).getMagnitude (0, 64), 0.0f);

    lanes.setLooping (true);
    lanes.startAll (0.0);

    for (int block = 0; block < 200; ++block)
        renderBlock (lanes);

    EXPECT_TRUE (lanes.isLanePlaying (0)) << "a looping lane goes on";
    EXPECT_FLOAT_EQ (renderBlock (lanes).getSample (0, 10), 0.5f);
}

TEST (SamplerLanes, StopRewindsAndAStartPlaysFromTheBeginningOrTheGivenPosition)
{
    auto ramp = std::make_unique<Sound>();
    ramp->sampleRate = 48000.0;
    ramp->samples.setSize (1, 48000);

    for (int i = 0; i < 48000; ++i)
        ramp->samples.setSample (0, i, i / 48000.0f);

    SamplerLaneSet lanes;
    lanes.exchangeSound (0, std::move (ramp));
    lanes.setOutputChoice (0, 5);
    lanes.startAll (0.0);

    for (int block = 0; block < 50; ++block)
        renderBlock (lanes);

    lanes.stopAll();
    EXPECT_FALSE (lanes.isLanePlaying (0));
    EXPECT_EQ (renderBlock (lanes).getMagnitude (0, 64), 0.0f);

    lanes.startAll (0.0);
    EXPECT_FLOAT_EQ (renderBlock (lanes).getSample (0, 1), 1.0f / 48000.0f) << "from its first frame again";

    lanes.startAll (0.5);
    EXPECT_NEAR (renderBlock (lanes).getSample (0, 0), 0.5f, 1.0e-6f) << "from half a second in";
}

TEST (SamplerLanes, LanesWithoutASoundStopAtTheirFirstBlock)
{
    SamplerLaneSet lanes;
    lanes.exchangeSound (1, constantSound ({ 0.5f }, 100000));
    lanes.startAll (0.0);
    EXPECT_TRUE (lanes.isLanePlaying (0));

    renderBlock (lanes);
    EXPECT_FALSE (lanes.isLanePlaying (0));
    EXPECT_TRUE (lanes.isLanePlaying (1));

    auto old = lanes.exchangeSound (1, nullptr);
    EXPECT_NE (old, nullptr) << "handed back to be freed outside the lock";
    EXPECT_FALSE (lanes.isLanePlaying (1)) << "a lane whose sound changes stops";
}

//==============================================================================
TEST (AudioFilePlayer, IsABlockWithEightOutputsAndTheLaneVolumesFromParameter25)
{
    AudioFilePlayerAudioProcessor player (true);
    EXPECT_EQ (player.getTotalNumInputChannels(), 0);
    EXPECT_EQ (player.getTotalNumOutputChannels(), 8);
    EXPECT_TRUE (player.deferrable);
    EXPECT_TRUE (player.isMetronomeInstance());
    ASSERT_EQ (player.getParameters().size(), 33);

    for (int lane = 0; lane < 8; ++lane)
    {
        auto* parameter = player.getParameters()[25 + lane];
        EXPECT_EQ (parameter->getName (100), "Lane " + juce::String (lane + 1) + " Volume");
        player.setParameterValue (25 + lane, 0.1f * (float) lane);
        EXPECT_FLOAT_EQ (player.getLanes().getVolume (lane), 0.1f * (float) lane);
    }

    juce::PluginDescription description;
    player.fillInPluginDescription (description);
    EXPECT_EQ (description.name, "Audio File Player");
    EXPECT_EQ (description.uniqueId, 424270);
    EXPECT_EQ (description.pluginFormatName, "Internal");
    EXPECT_EQ (description.numOutputChannels, 8);
}

TEST (AudioFilePlayer, PlaysAWavFromMemoryUntilItEndsAndRewindsOnStop)
{
    juce::AudioBuffer<float> samples (2, 480);
    samples.clear();
    juce::FloatVectorOperations::fill (samples.getWritePointer (0), 0.5f, 480);
    juce::FloatVectorOperations::fill (samples.getWritePointer (1), 0.5f, 480);

    AudioFilePlayerAudioProcessor player (true);
    player.prepareToPlay (48000.0, 256);
    player.setLaneOutput (0, 5);
    ASSERT_TRUE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (wavImage (samples, 48000.0), true)));

    juce::AudioBuffer<float> buffer (8, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    player.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f) << "silent until started";

    player.startPlayback();
    player.processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 1.0e-3f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f) << "only output 1 (choice 5)";
    EXPECT_TRUE (player.isPlaying());

    player.processBlock (buffer, midi);
    player.processBlock (buffer, midi);
    EXPECT_FALSE (player.isPlaying()) << "480 frames are over within two blocks";

    player.startPlayback();
    player.processBlock (buffer, midi);
    player.stopPlayback();
    player.startPlayback();
    player.processBlock (buffer, midi);
    player.processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 223), 0.5f, 1.0e-3f) << "started from the beginning again";
    EXPECT_EQ (buffer.getSample (0, 224), 0.0f);
}

TEST (AudioFilePlayer, WhatItCannotReadIsRefusedAndTheLaneKeepsItsSound)
{
    AudioFilePlayerAudioProcessor player (true);
    juce::AudioBuffer<float> samples (1, 100);
    samples.clear();
    ASSERT_TRUE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (wavImage (samples, 44100.0), true)));

    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto garbage = folder.getFile().getChildFile ("garbage.wav");
    garbage.replaceWithText ("not audio at all");
    const auto huge = wavImage (samples, 44100.0);

    EXPECT_FALSE (player.loadLaneFile (0, garbage.getFullPathName(), garbage.getFullPathName()));
    EXPECT_FALSE (player.loadLaneFile (0, folder.getFile().getFullPathName(), folder.getFile().getFullPathName()));
    EXPECT_FALSE (player.loadLaneFile (0, "/no/such/file.wav", "/no/such/file.wav"));
    EXPECT_FALSE (player.loadLaneFile (8, garbage.getFullPathName(), garbage.getFullPathName())) << "there is no lane 9";
    EXPECT_FALSE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (huge.getData(), 20, false))) << "cut short";
    EXPECT_FALSE (player.loadWavFromMemory (nullptr));

    // A header claiming 64257 channels of 13056 bits each (found by fuzzing: the reader
    // trusted it and wrote past its buffer).
    const unsigned char absurdFormat[] = { 'R', 'I', 'F', 'F', 0xe4, 0x03, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           0x10, 0, 0, 0, 0x01, 0, 0x01, 0xfb, 0x80, 0xbb, 0, 0, 0x80, 0xbb, 0, 0,
                                           0x01, 0, 0, 0x33, 'd', 'a', 't', 'a', 0xc0, 0x03, 0, 0, 0x80, 0xff, 0 };
    EXPECT_FALSE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (absurdFormat, sizeof (absurdFormat), false)));

    ASSERT_NE (player.getLanes().getSound (0), nullptr);
    EXPECT_EQ (player.getLanes().getSound (0)->samples.getNumSamples(), 100);
}

TEST (AudioFilePlayer, AFolderOrANamedPipeIsRefusedWithoutWaiting)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto refused = test::makeFolderAndPipe (folder, ".wav");
    AudioFilePlayerAudioProcessor player (true);

    for (const auto& [target, expected] : refused)
    {
        test::LogCapture log;
        const auto path = target.getFullPathName();
        EXPECT_FALSE (test::returnsWithoutBlocking<bool> ([&] { return player.loadLaneFile (0, path, path); }, test::pipeOf (refused)));
        EXPECT_TRUE (log.getLines().contains ("Audio file player: " + expected)) << log.getLines().joinIntoString ("\n");
    }

    folder.deleteRecursively();
}

TEST (AudioFilePlayer, AHeaderClaimingMoreSamplesThanTheFileHoldsGetsOnlyThoseThereAre)
{
    juce::AudioBuffer<float> samples (2, 1000);
    samples.clear();
    auto image = wavImage (samples, 48000.0);

    // The data chunk's size says about 500 MB.
    const auto* bytes = static_cast<const char*> (image.getData());
    const char tag[] = "data";
    const auto dataChunk = std::search (bytes, bytes + image.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (dataChunk, (long) image.getSize());
    image[(size_t) dataChunk + 4] = 0x00;
    image[(size_t) dataChunk + 5] = 0x00;
    image[(size_t) dataChunk + 6] = 0x00;
    image[(size_t) dataChunk + 7] = 0x20;

    AudioFilePlayerAudioProcessor player (true);
    ASSERT_TRUE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (image, false)));
    EXPECT_LE (player.getLanes().getSound (0)->samples.getNumSamples(), (int) image.getSize() / 4);
}

TEST (AudioFilePlayer, ItsSettingsSurviveItsState)
{
    AudioFilePlayerAudioProcessor player (true);
    player.setGlobalLoop (true);
    player.setLaneOutput (2, 7);
    player.setParameterValue (27, 0.25f);

    juce::MemoryBlock state;
    player.getStateInformation (state);

    AudioFilePlayerAudioProcessor restored (true);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored.getGlobalLoop());
    EXPECT_EQ (restored.getLanes().getOutputChoice (2), 7);
    EXPECT_FLOAT_EQ (restored.getLanes().getVolume (2), 0.25f);

    restored.setStateInformation ("junk", 4);
    EXPECT_TRUE (restored.getGlobalLoop()) << "a damaged state changes nothing";
}

} // namespace
} // namespace vux
