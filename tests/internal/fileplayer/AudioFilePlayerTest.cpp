// The audio file player: where a lane's sound goes for each output choice, at its volume and
// rate, how the lanes end, loop, stop, start and take new sounds while they play; how the
// player loads files, refuses what it cannot read, keeps its lanes in its state, and what it
// tells widgets and the built-in format.
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include "FilePlayerTestFiles.h"

#include "support/HostileFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vux
{
namespace
{
using Sound = SamplerLaneSet::Sound;
using test::wavImage;

/** A sound of constant samples per channel, so what arrives where is plain to see. */
std::unique_ptr<Sound> constantSound (std::initializer_list<float> channelValues, int frames, double rate = 48000.0)
{
    // The list's length sets the number of channels and its order says which channel gets which
    // value: { 0.5f, 0.25f } makes a stereo sound with 0.5 on the left.
    auto sound = std::make_unique<Sound>();
    sound->sampleRate = rate;
    sound->samples.setSize ((int) channelValues.size(), frames);
    int channel = 0;

    for (const auto value : channelValues)
        juce::FloatVectorOperations::fill (sound->samples.getWritePointer (channel++), value, frames);

    return sound;
}

/** A mono sound whose sample i is i / frames. */
std::unique_ptr<Sound> rampSound (int frames, double rate = 48000.0)
{
    auto ramp = std::make_unique<Sound>();
    ramp->sampleRate = rate;
    ramp->samples.setSize (1, frames);

    // The values run from 0 to just under 1. With 48000 frames at 48 kHz a sample equals its own
    // time in seconds, so a rendered value tells the position it was read from.
    for (int i = 0; i < frames; ++i)
        ramp->samples.setSample (0, i, (float) i / (float) frames);

    return ramp;
}

// Renders the next block and so moves the set on; many tests call it only for that and drop the
// result. The buffer is cleared first because a new AudioBuffer's contents are undefined and the
// lanes' sound is added to it.
juce::AudioBuffer<float> renderBlock (SamplerLaneSet& lanes, int frames = 64, double rate = 48000.0)
{
    juce::AudioBuffer<float> outputs (SamplerLaneSet::numOutputs, frames);
    outputs.clear();
    lanes.render (outputs, rate);
    return outputs;
}

TEST (SamplerLanes, EachOutputChoiceSendsTheLaneWhereItSays)
{
    // Choice 0 is silent, 1 to 4 are the output pairs and 5 to 12 the single outputs, so choice 7
    // is output 3. A stereo sound on a single output gives (0.5 + 0.25) / 2 = 0.375.
    const struct { int choice; bool stereoSound; std::vector<float> expected; } cases[] = {
        { 0, true,  { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 1, true,  { 0.5f, 0.25f, 0, 0, 0, 0, 0, 0 } },
        { 4, true,  { 0, 0, 0, 0, 0, 0, 0.5f, 0.25f } },
        { 5, true,  { 0.375f, 0, 0, 0, 0, 0, 0, 0 } },     // mono: both channels, halved
        { 7, true,  { 0, 0, 0.375f, 0, 0, 0, 0, 0 } },
        { 12, true, { 0, 0, 0, 0, 0, 0, 0, 0.375f } },
        { 2, false, { 0, 0, 0.5f, 0.5f, 0, 0, 0, 0 } },    // a mono sound on a pair
        { 5, false, { 0.5f, 0, 0, 0, 0, 0, 0, 0 } },
        { 99, true, { 0, 0, 0, 0, 0, 0, 0, 0.375f } },     // held to the last choice
    };

    for (const auto& c : cases)
    {
        // A constant stays the same constant when it is interpolated, so one table of expected
        // values serves both rates.
        for (const auto rate : { 48000.0, 44100.0 })   // added as it is, and interpolated
        {
            SCOPED_TRACE ("choice " + juce::String (c.choice) + (c.stereoSound ? ", stereo" : ", mono") + " at " + juce::String (rate));
            // A new set for each case, so no request or position from the case before reaches this
            // one.
            SamplerLaneSet lanes;
            lanes.setSound (3, c.stereoSound ? constantSound ({ 0.5f, 0.25f }, 1000, rate) : constantSound ({ 0.5f }, 1000, rate));
            lanes.setOutputChoice (3, c.choice);
            lanes.startAll (0.0);

            const auto outputs = renderBlock (lanes);

            for (int channel = 0; channel < SamplerLaneSet::numOutputs; ++channel)
            {
                // The first and the last frame of the block are compared, so a lane that began
                // late or broke off early would show.
                EXPECT_FLOAT_EQ (outputs.getSample (channel, 0), c.expected[(size_t) channel]) << "output " << channel + 1;
                EXPECT_FLOAT_EQ (outputs.getSample (channel, 63), c.expected[(size_t) channel]) << "output " << channel + 1;
            }
        }
    }
}

TEST (SamplerLanes, ASoundPlaysAtItsOwnRateToItsEndAndStopsUnlessLooping)
{
    SamplerLaneSet lanes;
    lanes.setSound (0, constantSound ({ 1.0f }, 4410, 44100.0)); // 0.1 s
    lanes.setOutputChoice (0, 5);
    lanes.setVolume (0, 0.5f);
    lanes.startAll (0.0);

    int heard = 0;

    // The sound needs 75 blocks of 64 frames; the limit of 100 only keeps the test from hanging if
    // the set never stops.
    for (int block = 0; block < 100 && lanes.isRunning(); ++block)
    {
        const auto outputs = renderBlock (lanes);

        for (int i = 0; i < 64; ++i)
            if (outputs.getSample (0, i) != 0.0f)
            {
                EXPECT_FLOAT_EQ (outputs.getSample (0, i), 0.5f) << "at its volume";
                ++heard;
            }
    }

    // 4410 frames at 44.1 kHz become 4800 at 48 kHz. One frame either way is allowed for where
    // interpolation ends the sound.
    EXPECT_NEAR (heard, 4800, 1) << "0.1 s at 48 kHz";
    EXPECT_FALSE (lanes.isRunning()) << "the set stops when its last lane ends";
    EXPECT_FALSE (lanes.isAnyLanePlaying());
    EXPECT_EQ (renderBlock (lanes).getMagnitude (0, 64), 0.0f);

    lanes.setLooping (true);
    // The set stopped by itself at the end of the sound, so looping needs a new start.
    lanes.startAll (0.0);

    // 200 blocks are 12800 frames, more than two and a half times the sound's 4800, so the lane
    // has wrapped twice.
    for (int block = 0; block < 200; ++block)
        renderBlock (lanes);

    EXPECT_TRUE (lanes.isLanePlaying (0)) << "a looping lane goes on";
    EXPECT_FLOAT_EQ (renderBlock (lanes).getSample (0, 10), 0.5f);
}

TEST (SamplerLanes, StopRewindsAndAStartPlaysFromTheBeginningOrTheGivenPosition)
{
    SamplerLaneSet lanes;
    lanes.setSound (0, rampSound (48000));
    lanes.setOutputChoice (0, 5);
    lanes.startAll (0.0);

    for (int block = 0; block < 50; ++block)
        renderBlock (lanes);

    EXPECT_NEAR (lanes.getPositionSeconds(), 50 * 64 / 48000.0, 1.0e-9);

    lanes.stopAll();
    // The set reports the stop at once, while the lane is asked only after a block has been
    // rendered, since it is the rendering that carries out the request.
    EXPECT_FALSE (lanes.isRunning());
    EXPECT_EQ (renderBlock (lanes).getMagnitude (0, 64), 0.0f);
    EXPECT_FALSE (lanes.isLanePlaying (0));

    lanes.startAll (0.0);
    // Frame 1 is compared because frame 0 of the ramp is zero, which silence would give as well.
    EXPECT_FLOAT_EQ (renderBlock (lanes).getSample (0, 1), 1.0f / 48000.0f) << "from its first frame again";

    // No stop comes before this start: a start while playing jumps to the new position. Half a
    // second is frame 24000, where the ramp has 24000 / 48000 = 0.5.
    lanes.startAll (0.5);
    EXPECT_NEAR (renderBlock (lanes).getSample (0, 0), 0.5f, 1.0e-6f) << "from half a second in";

    // Three requests without a block between them. Had the first survived, the next block would
    // begin at 0.25.
    lanes.startAll (0.25);
    lanes.stopAll();
    lanes.startAll (0.0);
    EXPECT_FLOAT_EQ (renderBlock (lanes).getSample (0, 0), 0.0f) << "only the last request counts";
}

TEST (SamplerLanes, AllLanesStartTogetherAndTheSetStopsWithItsLongestLane)
{
    SamplerLaneSet lanes;
    lanes.setSound (0, constantSound ({ 0.25f }, 100));
    lanes.setSound (1, constantSound ({ 0.5f }, 300));
    lanes.setOutputChoice (0, 5);
    lanes.setOutputChoice (1, 6);
    lanes.startAll (0.0);
    EXPECT_TRUE (lanes.isRunning()) << "at once, before the audio thread has seen it";

    // Lane 0 ends inside this block: frame 99 is its last and frame 100 is already silent, while
    // lane 1 fills the block to its end.
    auto outputs = renderBlock (lanes, 128);
    EXPECT_FLOAT_EQ (outputs.getSample (0, 99), 0.25f);
    EXPECT_FLOAT_EQ (outputs.getSample (0, 100), 0.0f);
    EXPECT_FLOAT_EQ (outputs.getSample (1, 127), 0.5f);
    EXPECT_FALSE (lanes.isLanePlaying (0));
    EXPECT_TRUE (lanes.isLanePlaying (1));
    EXPECT_FALSE (lanes.isLanePlaying (2)) << "a lane without a sound stays silent";

    renderBlock (lanes, 128);
    EXPECT_TRUE (lanes.isRunning());
    // Two blocks of 128 have used 256 of lane 1's 300 frames, so 44 are left and index 43 is the
    // last one heard.
    outputs = renderBlock (lanes, 128);
    EXPECT_FLOAT_EQ (outputs.getSample (1, 43), 0.5f);
    EXPECT_FLOAT_EQ (outputs.getSample (1, 44), 0.0f);
    EXPECT_FALSE (lanes.isRunning());
}

TEST (SamplerLanes, ASoundHandedOverWhilePlayingJoinsAtThePlayPosition)
{
    SamplerLaneSet lanes;
    lanes.setSound (0, constantSound ({ 0.5f }, 96000));
    lanes.setOutputChoice (0, 5);
    lanes.setOutputChoice (1, 6);
    lanes.startAll (0.0);

    // 375 blocks of 64 are 24000 frames, which is where the ramp handed over next has the value
    // 0.5. Had it begun at its own start, its first sample would be 0.
    for (int block = 0; block < 375; ++block)   // half a second
        renderBlock (lanes);

    lanes.setSound (1, rampSound (48000));
    auto outputs = renderBlock (lanes);
    EXPECT_NEAR (outputs.getSample (1, 0), 0.5f, 1.0e-6f) << "the new sound starts where the others are";
    EXPECT_FLOAT_EQ (outputs.getSample (0, 0), 0.5f);

    // Two hand-overs without a block between them: the later one must win, so the lane plays 0.125
    // and is not left empty.
    lanes.setSound (0, nullptr);
    lanes.setSound (0, constantSound ({ 0.125f }, 96000));   // replaces the one not taken yet
    outputs = renderBlock (lanes);
    EXPECT_FLOAT_EQ (outputs.getSample (0, 0), 0.125f);

    // Emptying a lane also waits for a block, so one is rendered before the retired sounds are
    // released, and the silence is measured in the block after that.
    lanes.setSound (0, nullptr);
    renderBlock (lanes);
    lanes.releaseRetiredSounds();
    EXPECT_EQ (renderBlock (lanes).getMagnitude (0, 0, 64), 0.0f) << "an emptied lane is silent";
    // Lane 1 has reached only about frame 24256 of its 48000, so it must still be playing after
    // the other lane was emptied.
    EXPECT_TRUE (lanes.isLanePlaying (1));
}

//==============================================================================
TEST (AudioFilePlayer, IsABlockWithEightOutputsAndItsParameters)
{
    // The metronome's player differs here only in its flag and in having no editor; channels,
    // parameters and description are the same for both.
    for (const auto metronome : { true, false })
    {
        AudioFilePlayerAudioProcessor player (metronome);
        EXPECT_EQ (player.getTotalNumInputChannels(), 0);
        EXPECT_EQ (player.getTotalNumOutputChannels(), 8);
        EXPECT_TRUE (player.deferrable) << "unloaded and loaded later like a hosted plug-in";
        EXPECT_EQ (player.isMetronomeInstance(), metronome);
        EXPECT_EQ (player.hasEditor(), ! metronome);
        // Asserted and not just expected, since the checks further down index the parameter list
        // directly: 25 parameters come before the eight lane volumes, which are 25 to 32.
        ASSERT_EQ (player.getParameters().size(), 33);

        juce::PluginDescription description;
        player.fillInPluginDescription (description);
        EXPECT_EQ (description.name, "Audio File Player");
        EXPECT_EQ (description.descriptiveName, "Audio File Player");
        EXPECT_EQ (description.category, "Media Player");
        EXPECT_EQ (description.uniqueId, 424270);
        EXPECT_EQ (description.fileOrIdentifier, "424270");
        EXPECT_EQ (description.pluginFormatName, "Internal");
        EXPECT_EQ (description.numInputChannels, 0);
        EXPECT_EQ (description.numOutputChannels, 8);
        EXPECT_TRUE (description.isInstrument);
    }

    AudioFilePlayerAudioProcessor player (false);
    const std::pair<int, const char*> names[] = { { 0, "Play" }, { 1, "Playing" }, { 2, "Position" }, { 3, "Loop" },
                                                  { 6, "Selected Lane" }, { 25, "Lane 1 Volume" }, { 32, "Lane 8 Volume" } };

    for (const auto& [index, name] : names)
        EXPECT_EQ (player.getParameters()[index]->getName (100), name);

    // Only "Playing", "Position" and "Selected Lane" ask for every change; the other thirty must
    // answer false.
    for (int index = 0; index < 33; ++index)
        EXPECT_EQ (player.wantsEveryParameterChange (index), index == 1 || index == 2 || index == 6) << index;

    for (int lane = 0; lane < 8; ++lane)
    {
        // A different volume for each lane, 0 to 0.7, so parameters wired to the wrong lane would
        // be noticed.
        player.setParameterValue (25 + lane, 0.1f * (float) lane);
        EXPECT_FLOAT_EQ (player.getLanes().getVolume (lane), 0.1f * (float) lane);
    }

    player.setParameterValue (3, 1.0f);
    EXPECT_TRUE (player.getGlobalLoop());
    // The value is a lane number out of eight with 0 for none, so 3/8 means "Lane 3", which is
    // index 2. Clearing the selection brings the parameter back to 0.
    player.setParameterValue (6, 3.0f / 8.0f);
    EXPECT_EQ (player.getSelectedLane(), 2);
    EXPECT_EQ (player.getParameters()[6]->getCurrentValueAsText(), "Lane 3");
    player.clearLaneSelection();
    EXPECT_EQ (player.getParameters()[6]->getValue(), 0.0f);

    // No file is loaded and no block is processed, so the player and its "Playing" parameter must
    // report the start as soon as it is asked for.
    player.setParameterValue (0, 1.0f);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getParameters()[1]->getValue(), 1.0f);
    player.setParameterValue (1, 0.0f);
    EXPECT_TRUE (player.isPlaying()) << "\"Playing\" only reports";
    player.setParameterValue (0, 0.0f);
    EXPECT_FALSE (player.isPlaying());
}

// Gives each test a folder of its own for the files it writes, and wraps the two calls they
// repeat: loading a lane from a file and processing one block.
struct PlayerOnFiles : ::testing::Test
{
    // TemporaryFile only picks an unused name and creates nothing, so the folder must be made
    // before a file can be written into it.
    PlayerOnFiles() { folder.getFile().createDirectory(); }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    /** Writes a stereo WAV file of constant samples (0.5 is exact in 16 bits). */
    juce::File constantFile (const juce::String& name, int frames, double rate = 48000.0, float value = 0.5f)
    {
        juce::AudioBuffer<float> samples (2, frames);
        samples.clear();
        juce::FloatVectorOperations::fill (samples.getWritePointer (0), value, frames);
        juce::FloatVectorOperations::fill (samples.getWritePointer (1), value, frames);
        const auto target = file (name);
        target.replaceWithData (wavImage (samples, rate).getData(), wavImage (samples, rate).getSize());
        return target;
    }

    // Processes one block of 256 frames, so each call moves the playback on. The buffer is not
    // cleared first: tests that expect silence rely on processBlock to write each of the eight
    // channels.
    static juce::AudioBuffer<float> play (AudioFilePlayerAudioProcessor& player)
    {
        juce::AudioBuffer<float> buffer (8, 256);
        juce::MidiBuffer midi;
        player.processBlock (buffer, midi);
        return buffer;
    }

    static bool load (AudioFilePlayerAudioProcessor& player, int lane, const juce::File& f)
    {
        return player.loadLaneFile (lane, f.getFullPathName(), f.getFullPathName());
    }

    juce::TemporaryFile folder;
};

TEST_F (PlayerOnFiles, ALaneGoesToItsOutputAtItsVolume)
{
    AudioFilePlayerAudioProcessor player (false);
    player.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (load (player, 0, constantFile ("half.wav", 48000)));
    // Lane 0 is read at once: its frames and channels are known when loadLaneFile returns, before
    // any block is processed.
    EXPECT_EQ (player.getLaneInfo (0).frames, 48000);
    EXPECT_EQ (player.getLaneInfo (0).channels, 2);
    EXPECT_TRUE (player.getLaneInfo (0).error.isEmpty());

    // Output 1 is the pair 1/2, output 7 is output 3 alone; parameter 25 is lane 1's volume.
    const struct { int choice; float volume; std::vector<float> expected; } cases[] = {
        { 1, 1.0f, { 0.5f, 0.5f, 0, 0, 0, 0, 0, 0 } },
        { 7, 1.0f, { 0, 0, 0.5f, 0, 0, 0, 0, 0 } },
        { 1, 0.5f, { 0.25f, 0.25f, 0, 0, 0, 0, 0, 0 } },
        { 0, 1.0f, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };

    // Both channels of the file hold 0.5, so the single output of choice 7 also gets 0.5, and a
    // volume of 0.5 on the pair gives 0.25.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("choice " + juce::String (c.choice) + ", volume " + juce::String (c.volume));
        player.setLaneOutput (0, c.choice);
        player.setParameterValue (25, c.volume);
        // Stopping before starting rewinds, so each case begins at the file's first frame.
        player.stopPlayback();
        player.startPlayback();
        const auto buffer = play (player);

        for (int channel = 0; channel < 8; ++channel)
            EXPECT_NEAR (buffer.getSample (channel, 100), c.expected[(size_t) channel], 1.0e-4f) << "output " << channel + 1;
    }
}

TEST_F (PlayerOnFiles, PlaysUntilItEndsAndStopPlaybackRewinds)
{
    juce::AudioBuffer<float> samples (2, 480);
    juce::FloatVectorOperations::fill (samples.getWritePointer (0), 0.5f, 480);
    juce::FloatVectorOperations::fill (samples.getWritePointer (1), 0.5f, 480);

    AudioFilePlayerAudioProcessor player (true);
    player.prepareToPlay (48000.0, 256);
    player.setLaneOutput (0, 5);
    // The stream is told to keep its own copy (true), because the block wavImage returns is gone
    // at the end of this statement. The sound goes to lane 0, whose output was chosen above.
    ASSERT_TRUE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (wavImage (samples, 48000.0), true)));

    EXPECT_EQ (play (player).getMagnitude (0, 256), 0.0f) << "silent until started";

    player.startPlayback();
    auto buffer = play (player);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 1.0e-3f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f) << "only output 1 (choice 5)";
    EXPECT_TRUE (player.isPlaying());

    // Two blocks are 512 frames and the sound has 480, so it ends within the second one.
    play (player);
    EXPECT_FALSE (player.isPlaying()) << "480 frames are over within two blocks";

    player.startPlayback();
    play (player);
    EXPECT_GT (player.getPlayPositionSeconds(), 0.0);
    player.stopPlayback();
    EXPECT_EQ (player.getPlayPositionSeconds(), 0.0);
    player.startPlayback();
    // After one block of 256 the second holds the remaining 224 frames, so index 223 is the last
    // one heard. Without the rewind the sound would have been over in the first of these blocks.
    play (player);
    buffer = play (player);
    EXPECT_NEAR (buffer.getSample (0, 223), 0.5f, 1.0e-3f) << "started from the beginning again";
    EXPECT_EQ (buffer.getSample (0, 224), 0.0f);
}

TEST_F (PlayerOnFiles, WhatItCannotReadLeavesTheLaneSilentAndSaysSo)
{
    AudioFilePlayerAudioProcessor player (false);
    player.prepareToPlay (48000.0, 256);
    player.setLaneOutput (0, 1);

    auto garbage = file ("garbage.wav");
    garbage.replaceWithText ("not audio at all");
    auto cut = file ("cut.wav");
    const auto whole = constantFile ("whole.wav", 1000);
    juce::MemoryBlock wholeData;
    ASSERT_TRUE (whole.loadFileAsData (wholeData));
    // Twenty bytes end within the headers, long before any samples.
    cut.replaceWithData (wholeData.getData(), 20);

    // A header claiming 64257 channels of 13056 bits each (found by fuzzing: the reader
    // trusted it and wrote past its buffer).
    const unsigned char absurdFormat[] = { 'R', 'I', 'F', 'F', 0xe4, 0x03, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           0x10, 0, 0, 0, 0x01, 0, 0x01, 0xfb, 0x80, 0xbb, 0, 0, 0x80, 0xbb, 0, 0,
                                           0x01, 0, 0, 0x33, 'd', 'a', 't', 'a', 0xc0, 0x03, 0, 0, 0x80, 0xff, 0 };
    auto absurd = file ("absurd.wav");
    absurd.replaceWithData (absurdFormat, sizeof (absurdFormat));

    // The last two need no contents: one file does not exist and the other is the folder itself.
    for (const auto& bad : { garbage, cut, absurd, file ("missing.wav"), folder.getFile() })
    {
        SCOPED_TRACE (bad.getFileName());
        // A good file goes in before each bad one, so the silence below also shows that a failed
        // load drops the sound that was there.
        ASSERT_TRUE (load (player, 0, whole));
        // Made after the good load, so what it catches comes from the refused one.
        test::LogCapture log;
        EXPECT_FALSE (load (player, 0, bad));

        const auto& info = player.getLaneInfo (0);
        EXPECT_EQ (info.file, bad.getFullPathName()) << "the name stays, so a saved show keeps it";
        EXPECT_TRUE (info.error.isNotEmpty());
        EXPECT_EQ (info.frames, 0);
        EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("Audio file player: ")) << "said in the log";

        player.startPlayback();
        // One block is run first and the next one measured, so the silence does not rest on the
        // first block after the start alone.
        play (player);
        EXPECT_EQ (play (player).getMagnitude (0, 256), 0.0f) << "silent";
        player.stopPlayback();
    }

    // Lanes are counted from 0, so 7 is the last and 8 must be refused even with a file that can
    // be read.
    EXPECT_FALSE (load (player, 8, whole)) << "there is no lane 9";
    EXPECT_FALSE (player.loadWavFromMemory (nullptr));
}

TEST_F (PlayerOnFiles, AFolderOrANamedPipeIsRefusedWithoutWaiting)
{
    // Each entry pairs a path with the text the log must hold when that path is refused.
    const auto refused = test::makeFolderAndPipe (folder.getFile(), ".wav");
    AudioFilePlayerAudioProcessor player (true);

    for (const auto& [target, expected] : refused)
    {
        test::LogCapture log;
        const auto path = target.getFullPathName();
        // Opening a named pipe for reading normally waits until someone writes to it, so the load
        // runs inside a helper that notices when it does not return. The helper is given the pipe
        // as well.
        EXPECT_FALSE (test::returnsWithoutBlocking<bool> ([&] { return player.loadLaneFile (0, path, path); }, test::pipeOf (refused)));
        EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains (expected)) << log.getLines().joinIntoString ("\n");
    }
}

/** A mono 16-bit AIFF file of ten frames at 44.1 kHz, with the given chunks after its sound. */
static juce::MemoryBlock aiffImage (const juce::MemoryBlock& moreChunks)
{
    // The sound and its chunks are built first because the FORM header in front of them states
    // their total size.
    juce::MemoryOutputStream body;
    body.write ("AIFF", 4);
    body.write ("COMM", 4);
    // 18 bytes follow: 2 for the channels, 4 for the frame count, 2 for the bits per sample and 10
    // for the rate.
    body.writeIntBigEndian (18);
    body.writeShortBigEndian (1);
    body.writeIntBigEndian (10);
    body.writeShortBigEndian (16);
    const unsigned char rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    body.write (rate44100, sizeof (rate44100));
    body.write ("SSND", 4);
    // The size covers the two 4-byte fields that follow, both zero here, and ten samples of two
    // bytes.
    body.writeIntBigEndian (8 + 20);
    body.writeIntBigEndian (0);
    body.writeIntBigEndian (0);

    for (int i = 0; i < 10; ++i)
        body.writeShortBigEndian (0x4000);

    body << moreChunks;

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    // The size counts the "AIFF" tag and all chunks but not the eight bytes of the FORM header
    // itself.
    file.writeIntBigEndian ((int) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** A marker chunk that claims `count` markers and holds the bytes of `held` one-letter ones. */
static juce::MemoryBlock markerChunk (int count, int held)
{
    juce::MemoryOutputStream chunk;
    chunk.write ("MARK", 4);
    // The chunk's size follows the markers really written, whatever is claimed: 2 bytes for the
    // count and 8 for each marker (2 id, 4 position, 1 length, 1 letter). With count 4 and held 3
    // it says 26 bytes, too few for four markers.
    chunk.writeIntBigEndian (2 + held * 8);
    // 65535 does not fit a signed short, but the cast keeps its 16 bits, so the file holds 0xFFFF.
    chunk.writeShortBigEndian ((short) count);

    for (int i = 0; i < held; ++i)
    {
        chunk.writeShortBigEndian ((short) (i + 1));
        chunk.writeIntBigEndian (i);
        chunk.writeByte (1);
        chunk.writeByte ('A');
    }

    return chunk.getMemoryBlock();
}

TEST_F (PlayerOnFiles, AnAiffFileClaimingMoreMarkersThanItHoldsIsRefusedAtOnce)
{
    // Found by fuzzing: 613 bytes that claimed 65535 markers in each of a few chunks took the
    // class library's reader seconds to open.
    juce::MemoryBlock absurd, honest;

    // Each of these chunks is only ten bytes long, so the claim is out of all proportion to the
    // file.
    for (int i = 0; i < 4; ++i)
        absurd.append (markerChunk (65535, 0).getData(), markerChunk (65535, 0).getSize());

    honest.append (markerChunk (3, 3).getData(), markerChunk (3, 3).getSize());

    // "short.aiff" is the narrow case: one marker more than the chunk holds is enough for a
    // refusal, while a count that matches loads.
    const struct { const char* name; juce::MemoryBlock chunks; bool loads; } cases[] = {
        { "plain.aiff",   {},       true },
        { "markers.aiff", honest,   true },
        { "absurd.aiff",  absurd,   false },
        { "short.aiff",   markerChunk (4, 3), false },
    };

    AudioFilePlayerAudioProcessor player (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = file (c.name);
        const auto image = aiffImage (c.chunks);
        ASSERT_TRUE (target.replaceWithData (image.getData(), image.getSize()));

        test::LogCapture log;
        EXPECT_EQ (load (player, 0, target), c.loads);
        // All cases use lane 0, so the 0 after a refusal also shows that the ten frames of the
        // file loaded before are gone.
        EXPECT_EQ (player.getLaneInfo (0).frames, c.loads ? 10 : 0);

        if (! c.loads)
            EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("markers or comments claim more than the file holds"))
                << log.getLines().joinIntoString ("\n");
    }
}

TEST_F (PlayerOnFiles, AHeaderClaimingMoreSamplesThanTheFileHoldsGetsOnlyThoseThereAre)
{
    juce::AudioBuffer<float> samples (2, 1000);
    samples.clear();
    auto image = wavImage (samples, 48000.0);

    // The data chunk's size says about 500 MB.
    const auto* bytes = static_cast<const char*> (image.getData());
    const char tag[] = "data";
    // std::search returns the end when it finds nothing, which makes the offset equal to the
    // image's size and fails the assertion below. Only four bytes of the tag are compared, leaving
    // out its closing zero.
    const auto dataChunk = std::search (bytes, bytes + image.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (dataChunk, (long) image.getSize());
    // The size follows the tag with its lowest byte first: 00 00 00 20 is 0x20000000, or 536870912
    // bytes.
    image[(size_t) dataChunk + 4] = 0x00;
    image[(size_t) dataChunk + 5] = 0x00;
    image[(size_t) dataChunk + 6] = 0x00;
    image[(size_t) dataChunk + 7] = 0x20;

    AudioFilePlayerAudioProcessor player (true);
    // The stream reads the image in place (false), which works because the image outlives both the
    // stream and the player.
    ASSERT_TRUE (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (image, false)));
    // A stereo frame of 16-bit samples takes four bytes, so the whole image, headers included, is
    // an upper limit for the frames it can hold.
    EXPECT_LE (player.getLaneInfo (0).frames, (juce::int64) image.getSize() / 4);
}

TEST_F (PlayerOnFiles, ItsStateKeepsLaneFilesOutputsVolumesAndLoop)
{
    const auto one = constantFile ("one.wav", 4800);
    const auto two = constantFile ("two.wav", 9600, 44100.0);
    const auto gone = constantFile ("gone.wav", 100);

    AudioFilePlayerAudioProcessor player (false);
    ASSERT_TRUE (load (player, 0, one));
    ASSERT_TRUE (load (player, 5, two));
    ASSERT_TRUE (load (player, 7, gone));
    player.setGlobalLoop (true);
    player.setLaneOutput (0, 1);
    player.setLaneOutput (5, 7);
    // Parameter 30 is 25 + 5, the volume of lane index 5.
    player.setParameterValue (30, 0.25f);

    juce::MemoryBlock state;
    player.getStateInformation (state);
    // Deleted only after it was loaded and the state was taken, so the state names a file that the
    // restoring player cannot find.
    ASSERT_TRUE (gone.deleteFile());

    AudioFilePlayerAudioProcessor restored (false);
    restored.prepareToPlay (48000.0, 256);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored.getGlobalLoop());
    EXPECT_EQ (restored.getLaneOutput (0), 1);
    EXPECT_EQ (restored.getLaneOutput (5), 7);
    EXPECT_FLOAT_EQ (restored.getLanes().getVolume (5), 0.25f);
    EXPECT_FLOAT_EQ (restored.getLanes().getVolume (0), 1.0f);
    EXPECT_EQ (restored.getLaneInfo (0).file, one.getFullPathName());
    EXPECT_EQ (restored.getLaneInfo (0).frames, 4800);
    // Frames and rate are the file's own: 9600 at 44.1 kHz, not converted to the 48 kHz the player
    // was prepared with.
    EXPECT_EQ (restored.getLaneInfo (5).frames, 9600);
    EXPECT_EQ (restored.getLaneInfo (5).sampleRate, 44100.0);
    EXPECT_TRUE (restored.getLaneInfo (3).file.isEmpty());

    // A file gone since: silent, said so, and still named when the show is saved again.
    EXPECT_EQ (restored.getLaneInfo (7).file, gone.getFullPathName());
    EXPECT_TRUE (restored.getLaneInfo (7).error.isNotEmpty());
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // The bytes must match, so loading and saving a show loses nothing even while a file is
    // missing.
    EXPECT_EQ (again, state);

    restored.startPlayback();
    // Choice 7 is output 3, index 2. Both channels hold 0.5, so half their sum is 0.5, and the
    // volume of 0.25 makes it 0.125. Lane 1 plays on outputs 1 and 2 and adds nothing here.
    EXPECT_NEAR (play (restored).getSample (2, 10), 0.25f * 0.5f * 2.0f * 0.5f, 1.0e-4f) << "lane 6 on output 3 at 0.25";

    restored.setStateInformation ("junk", 4);
    EXPECT_TRUE (restored.getGlobalLoop()) << "a damaged state changes nothing";
    EXPECT_EQ (restored.getLaneInfo (0).frames, 4800);
}

TEST_F (PlayerOnFiles, AStateNamingARelativePathOrTooManyLanesLoadsWhatIsValid)
{
    const auto one = constantFile ("one.wav", 4800);
    juce::XmlElement state ("PLUGINSTATE");
    state.setAttribute ("globalloop", 1);

    // Twelve lanes are written where the player has eight, and lanes 1, 2 and 3 each carry one bad
    // value: a relative path, an output beyond 12 and a volume above 1.
    for (int lane = 0; lane < 12; ++lane)
    {
        auto* element = state.createNewChildElement ("LANE");
        element->setAttribute ("file", lane == 1 ? juce::String ("../../one.wav") : one.getFullPathName());
        element->setAttribute ("output", lane == 2 ? 400 : lane);
        element->setAttribute ("volume", lane == 3 ? 7.0 : 0.5);
    }

    juce::MemoryBlock data;
    // Packs the XML into the binary form that JUCE plug-ins use for their state, so the player
    // gets past the outer layer and reads the lanes.
    juce::AudioProcessor::copyXmlToBinary (state, data);
    AudioFilePlayerAudioProcessor player (false);
    player.setStateInformation (data.getData(), (int) data.getSize());

    EXPECT_EQ (player.getLaneInfo (0).frames, 4800);
    EXPECT_EQ (player.getLaneInfo (1).frames, 0) << "a relative path is not read";
    EXPECT_EQ (player.getLaneInfo (1).file, "../../one.wav");
    EXPECT_EQ (player.getLaneOutput (2), 12) << "clamped";
    // A volume of 7.0 is held to full volume.
    EXPECT_FLOAT_EQ (player.getLanes().getVolume (3), 1.0f);
    // The last valid lane is loaded, so neither the bad values before it nor the four surplus
    // lanes after it keep the good ones out.
    EXPECT_EQ (player.getLaneInfo (7).frames, 4800);
}

} // namespace
} // namespace vux
