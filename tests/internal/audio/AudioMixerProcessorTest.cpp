// The audio mixer block: its parameters and texts, routing, solo and mute, the pan laws of
// stereo and mono channels, smoothing, the saved state across sizes, channel names, and
// values from outside that must not push it out of its buffers.
#include "app/Globals.h"
#include "internal/audio/AudioMixerProcessor.h"

#include "engine/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vux
{
namespace
{
constexpr int blockSize = 256;
constexpr int volume = AudioMixerProcessor::volumeParameter;
constexpr int balance = AudioMixerProcessor::balanceParameter;
constexpr int solo = AudioMixerProcessor::soloParameter;
constexpr int mute = AudioMixerProcessor::muteParameter;
constexpr int output = AudioMixerProcessor::outputParameter;
constexpr int perChannel = AudioMixerProcessor::parametersPerChannel;

// Parameters lie channel after channel, seven to each, so channel 2's block begins at index 14.
// The channel is a stereo mixer channel counted from 0, not a single audio channel.
int param (int channel, int kind) { return channel * perChannel + kind; }

/** A prepared 8-channel mixer (4 stereo channels) fed with a different constant on every
    input channel, so that each output sample tells where it came from. */
struct Mixer
{
    explicit Mixer (int variant = AudioMixerProcessor::eightChannels) : block (variant, Globals::getInstance().getActionBroadcaster())
    {
        block.prepareToPlay (48000.0, blockSize);
    }

    /** Input channel c of the block carries the value inputs[c] (silence when not given):
        every channel starts on the first output, so a test feeds only the ones it hears. */
    juce::AudioBuffer<float> run (std::vector<float> inputs = {})
    {
        // processBlock reads its input from and writes its output to the same buffer, so the
        // buffer needs the larger of the two widths. With one mono input bus that is 7 channels in
        // but 8 out.
        const auto width = juce::jmax (block.getTotalNumInputChannels(), block.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (width, blockSize);
        buffer.clear();

        for (int ch = 0; ch < block.getTotalNumInputChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < (int) inputs.size() ? inputs[(size_t) ch] : 0.0f, blockSize);

        juce::MidiBuffer midi;
        block.processBlock (buffer, midi);
        return buffer;
    }

    void set (int channel, int kind, float value) { block.setParameterValue (param (channel, kind), value); }

    AudioMixerProcessor block;
};

// Gain and balance move in the course of a block, so the final sample is the one that shows the
// value the block arrived at.
float last (const juce::AudioBuffer<float>& buffer, int channel) { return buffer.getSample (channel, blockSize - 1); }

TEST (AudioMixer, ParametersAndTextsOfAFreshEightChannelMixer)
{
    Mixer mixer;
    auto& block = mixer.block;

    // Four stereo channels with seven parameters each.
    EXPECT_EQ (block.getNumParameters(), 28);
    EXPECT_EQ (block.getTotalNumInputChannels(), 8);
    EXPECT_EQ (block.getTotalNumOutputChannels(), 8);
    EXPECT_EQ (block.getName(), "Audio Mixer (8ch)");
    EXPECT_EQ (block.getParameterValueText (param (0, volume)), "0dB");
    // Unity gain is not at the top of the range: the value 1 means +6 dB, which leaves 0 dB at
    // about 0.707.
    EXPECT_NEAR (block.getParameterValue (param (0, volume)), 0.70737f, 1.0e-4f);
    EXPECT_EQ (block.getParameterValueText (param (0, balance)), "0");
    EXPECT_EQ (block.getParameterValueText (param (1, output)), "Output 1-2") << "every channel starts on the first bus";
    EXPECT_EQ (block.getParameterNameOf (param (1, volume)), "Channel 3-4 volume");
    EXPECT_EQ (block.getParameterNameOf (param (3, AudioMixerProcessor::rightMeterParameter)), "Channel 7-8 right meter");
    // Valid indices run from 0 to 27, so 28 is the first one outside. It must give an empty name
    // and the value 0 rather than read beyond the channels.
    EXPECT_EQ (block.getParameterNameOf (28), "") << "an index past the last channel has no name";
    EXPECT_EQ (block.getParameterValue (28), 0.0f);

    // What is read back can differ from what was set. Switches snap to 0 or 1, and an output snaps
    // to the nearest of four steps: 0.34 times 3 is 1.02, so output index 1, which reads back as
    // 1/3.
    struct Case { int kind; float value; const char* text; float readBack; };
    const Case cases[] = {
        { volume, 1.0f, "6dB", 1.0f },
        { volume, 0.0f, "-\xe2\x88\x9e", 0.0f },
        { volume, 0.5f, "-6dB", 0.5f },
        { balance, 0.0f, "-0.5", 0.0f },
        { balance, 0.75f, "+0.25", 0.75f },
        { solo, 1.0f, "Soloed", 1.0f },
        { solo, 0.4f, "Not soloed", 0.0f },
        { mute, 0.6f, "Muted", 1.0f },
        { output, 0.34f, "Output 3-4", 1.0f / 3.0f },
        { output, 1.0f, "Output 7-8", 1.0f },
    };

    for (const auto& c : cases)
    {
        // All rows act on channel 2 of the same mixer, so the settings of earlier rows stay in
        // force for the later ones.
        mixer.set (2, c.kind, c.value);
        EXPECT_EQ (block.getParameterValueText (param (2, c.kind)), juce::String::fromUTF8 (c.text)) << c.kind << " " << c.value;
        EXPECT_NEAR (block.getParameterValue (param (2, c.kind)), c.readBack, 1.0e-5f) << c.kind << " " << c.value;
    }

    // The table left this channel muted and at half volume; only with the mute lifted can the gain
    // settle at the volume's own value.
    mixer.set (2, mute, 0.0f);
    mixer.set (2, volume, 0.5f);

    // Twice the 20 blocks that the full gain range needs, so the smoothed gain has certainly
    // arrived.
    for (int i = 0; i < 40; ++i)
        mixer.run();

    EXPECT_NEAR (block.getCurrentGain (2), 0.50046f, 1.0e-4f);
    // Still the result of the table's last row, where the value 1 selected the last of the four
    // outputs.
    EXPECT_EQ (block.getOutputIndex (2), 3);
}

TEST (AudioMixer, ChannelsAreRoutedToTheirOutputAndSummedThere)
{
    Mixer mixer;
    // The output value is the bus index divided by 3, so 1/3 is output 3-4 and 1 is output 7-8.
    // Channel 0 stays on the first bus.
    mixer.set (1, output, 1.0f / 3.0f);
    mixer.set (2, output, 1.0f / 3.0f);
    mixer.set (3, output, 1.0f);

    // Each mixer channel has its own decimal place, so a sum reveals its parts: 0.011 on output 3
    // is 0.01 from channel 1 plus 0.001 from channel 2. The gain starts settled at unity, so a
    // single block is enough.
    const auto out = mixer.run ({ 0.1f, 0.2f, 0.01f, 0.02f, 0.001f, 0.002f, 0.0001f, 0.0002f });

    EXPECT_FLOAT_EQ (last (out, 0), 0.1f);
    EXPECT_FLOAT_EQ (last (out, 1), 0.2f);
    EXPECT_FLOAT_EQ (last (out, 2), 0.011f) << "channels 2 and 3 share output 3-4";
    EXPECT_FLOAT_EQ (last (out, 3), 0.022f);
    EXPECT_EQ (last (out, 4), 0.0f) << "no channel chose output 5-6";
    EXPECT_FLOAT_EQ (last (out, 6), 0.0001f);
    EXPECT_FLOAT_EQ (last (out, 7), 0.0002f);
}

TEST (AudioMixer, SoloAndMuteDecideWhichChannelsSound)
{
    // The settings of the first two channels, followed by whether each of them should be heard.
    struct Case { bool mute0, solo0, mute1, solo1; bool sounds0, sounds1; };
    const Case cases[] = {
        { false, false, false, false, true, true },
        { true, false, false, false, false, true },
        { false, true, false, false, true, false },   // a solo silences the others
        { true, true, false, false, true, false },    // a soloed channel sounds though muted
        { false, true, false, true, true, true },
        { false, false, true, true, false, true },
    };

    for (const auto& c : cases)
    {
        Mixer mixer;
        // Moves channel 1 to its own bus, so output 0 tells about channel 0 alone and output 2
        // about channel 1 alone.
        mixer.set (1, output, 1.0f / 3.0f);
        mixer.set (0, mute, c.mute0 ? 1.0f : 0.0f);
        mixer.set (0, solo, c.solo0 ? 1.0f : 0.0f);
        mixer.set (1, mute, c.mute1 ? 1.0f : 0.0f);
        mixer.set (1, solo, c.solo1 ? 1.0f : 0.0f);

        const auto out = mixer.run ({ 1.0f, 1.0f, 1.0f, 1.0f });
        // The pointer difference prints the row's index when a case fails. A single block is run,
        // so mute and solo have to take effect within it.
        EXPECT_EQ (last (out, 0) == 1.0f, c.sounds0) << &c - cases;
        EXPECT_EQ (last (out, 2) == 1.0f, c.sounds1) << &c - cases;
        EXPECT_EQ (mixer.block.getParameterValue (param (0, AudioMixerProcessor::leftMeterParameter)) > 0.0f, c.sounds0)
            << "a silent channel's meters read 0";
    }
}

TEST (AudioMixer, StereoBalanceFadesTheFarSideAndAMonoInputPansWithEqualPower)
{
    Mixer stereo;
    // A quarter is halfway from the centre to the left end. The left side keeps its full level and
    // the right falls to 2 × 0.25 = 0.5.
    stereo.set (0, balance, 0.25f);

    // The balance moves 0.05 a block, so the way from 0.5 to 0.25 takes five blocks; ten leave a
    // margin.
    for (int i = 0; i < 10; ++i)
        stereo.run ({ 1.0f, 1.0f });

    auto out = stereo.run ({ 1.0f, 1.0f });
    EXPECT_FLOAT_EQ (last (out, 0), 1.0f);
    EXPECT_FLOAT_EQ (last (out, 1), 0.5f);

    Mixer mono;
    // Narrowing the first bus to mono leaves 7 input channels and moves every later bus down by
    // one. Code that took channel times two as the input index would read the wrong signal.
    ASSERT_TRUE (mono.block.getBus (true, 0)->setCurrentLayout (juce::AudioChannelSet::mono()));
    ASSERT_EQ (mono.block.getTotalNumInputChannels(), 7);

    out = mono.run ({ 0.5f });
    // Equal power at the centre gives each side the cosine of 45 degrees, so 0.5 becomes about
    // 0.354.
    EXPECT_NEAR (last (out, 0), 0.5f * 0.70711f, 1.0e-5f) << "the mono signal reaches both sides at -3 dB";
    EXPECT_NEAR (last (out, 1), 0.5f * 0.70711f, 1.0e-5f);
    EXPECT_EQ (mono.block.getInputChannelName (0), "Input Channel 1-2 (mono)");
    EXPECT_EQ (mono.block.getInputChannelName (1), "Input Channel 3-4 (left)") << "the next bus starts one channel earlier";

    // A disabled bus has no channels at all. Its mixer channel gets an output of its own, so
    // anything picked up from a neighbouring bus would show there.
    ASSERT_TRUE (mono.block.getBus (true, 1)->enable (false));
    mono.set (1, output, 1.0f / 3.0f);
    out = mono.run ({ 0.5f });
    EXPECT_EQ (last (out, 2), 0.0f) << "a bus without channels is silent and reads nothing of its neighbours";
    EXPECT_EQ (last (out, 3), 0.0f);
}

TEST (AudioMixer, GainAndBalanceMoveByAStepPerBlock)
{
    Mixer mixer;
    // Brings the gain down to 0 first, so that the climb counted below covers the whole range. The
    // ten blocks are just enough from unity at about 0.1 a block.
    mixer.set (0, volume, 0.0f);

    for (int i = 0; i < 10; ++i)
        mixer.run();

    ASSERT_EQ (mixer.block.getCurrentGain (0), 0.0f);

    mixer.set (0, volume, 1.0f);
    int blocks = 0;

    // Stops at +6 dB, a gain of about 1.995. The limit of 100 keeps the test from hanging if the
    // gain never gets there.
    for (float previous = 0.0f; mixer.block.getCurrentGain (0) < 1.9952624f && blocks < 100; ++blocks)
    {
        const auto out = mixer.run ({ 1.0f, 1.0f });
        // The input is a constant 1, so the first sample equals the gain at the block's start. A
        // jump between blocks, heard as a click, would show here.
        EXPECT_NEAR (out.getSample (0, 0), previous, 1.0e-5f) << "each block starts where the last ended";
        previous = mixer.block.getCurrentGain (0);
    }

    // At about 0.1 a block, 19 blocks reach 1.9 and the twentieth covers the small rest up to
    // 1.995.
    EXPECT_EQ (blocks, 20) << "the whole range takes 20 blocks of 256";

    mixer.set (0, balance, 1.0f);
    auto out = mixer.run ({ 1.0f, 1.0f });
    // One block takes the balance from 0.5 to 0.55, which leaves the left side at 2 × (1 - 0.55) =
    // 0.9 of its level.
    EXPECT_NEAR (last (out, 0), 1.9952624f * 0.9f, 0.01f) << "the balance moves 0.05 a block";
}

TEST (AudioMixer, StateKeepsEveryChannelAndCarriesOverToOtherSizes)
{
    Mixer source;
    // Every kind of setting is changed on some channel, so a kind lost in saving cannot hide
    // behind its default.
    source.set (0, volume, 0.5f);
    source.set (1, balance, 0.2f);
    source.set (2, solo, 1.0f);
    source.set (3, mute, 1.0f);
    source.set (3, output, 1.0f);
    source.block.setChannelName (1, "Keys");

    juce::MemoryBlock state;
    source.block.getStateInformation (state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getDoubleAttribute ("balance0"), 0.5);
    EXPECT_EQ (xml->getDoubleAttribute ("solo2"), 1.0);
    // The output is saved as a bus index, not as the parameter's 0 to 1 value. The same value
    // would mean another bus on a mixer with a different number of outputs.
    EXPECT_EQ (xml->getStringAttribute ("output3"), "3");
    EXPECT_EQ (xml->getStringAttribute ("name1"), "Keys");

    Mixer same;
    same.block.setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    same.block.getStateInformation (again);
    const auto restored = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (restored, nullptr);
    // Six attributes for each of four channels: the five settings and the name. The two meter
    // parameters are not part of the state.
    ASSERT_EQ (restored->getNumAttributes(), 24);

    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        const auto name = xml->getAttributeName (i);
        // A channel name reads as the number 0 on both sides, so for names this loop only compares
        // whether they are empty. The text itself is checked after it.
        EXPECT_NEAR (restored->getDoubleAttribute (name), xml->getDoubleAttribute (name), 1.0e-6) << name;
        EXPECT_EQ (restored->getStringAttribute (name).isEmpty(), xml->getStringAttribute (name).isEmpty()) << name;
    }
    // Input 3 is the right side of mixer channel 1, which carries the restored name.
    EXPECT_EQ (same.block.getInputChannelName (3), "Input (3-4) Keys (right)");
    EXPECT_EQ (same.block.getParameterNameOf (param (1, mute)), "Keys mute");

    // A mixer of two stereo channels takes the first two from the state and has no use for the
    // rest.
    Mixer smaller (AudioMixerProcessor::fourChannels);
    smaller.block.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (smaller.block.getNumParameters(), 14);
    EXPECT_NEAR (smaller.block.getParameterValue (param (0, volume)), 0.5f, 1.0e-5f);
    EXPECT_EQ (smaller.block.getChannelName (1), "Keys");

    // Here the state covers only the first four of eight channels; the others fall back to what a
    // missing attribute gives.
    Mixer larger (AudioMixerProcessor::sixteenChannels);
    larger.block.setStateInformation (state.getData(), (int) state.getSize());
    // With eight outputs the index must still be 3. Had the value 1 been saved instead, it would
    // now select the last output, index 7.
    EXPECT_EQ (larger.block.getOutputIndex (3), 3);
    EXPECT_FLOAT_EQ (larger.block.getParameterValue (param (2, solo)), 1.0f);
    EXPECT_FLOAT_EQ (larger.block.getParameterValue (param (5, volume)), 1.0f) << "a missing volume reads as the top of the range";
    EXPECT_EQ (larger.block.getChannelName (5), "Channel 11-12");

    const char junk[] = "not a state";
    larger.block.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (larger.block.getOutputIndex (3), 3) << "a state that does not parse changes nothing";

    // Found by fuzzing: a state whose text is not UTF-8 made the class library's reader run
    // past the state's end. It is read without that and, not being a mixer state, changes nothing.
    juce::MemoryBlock notUtf8;
    ASSERT_TRUE (juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/block-state-not-utf8.bin").loadFileAsData (notUtf8));
    const auto* begin = static_cast<const char*> (notUtf8.getData());
    // A copy of exactly the state's size ends where its allocation ends, so a memory checker can
    // notice a read beyond it.
    const std::vector<char> exact (begin, begin + notUtf8.getSize());
    larger.block.setStateInformation (exact.data(), (int) exact.size());
    EXPECT_EQ (larger.block.getOutputIndex (3), 3);
    EXPECT_EQ (larger.block.getChannelName (5), "Channel 11-12");
}

TEST (AudioMixer, OutOfRangeValuesStayWithinTheBuffers)
{
    juce::XmlElement state ("PLUGINSTATE");
    // The indices of this mixer run from 0 to 3, so 9 is brought down to 3 and -4 up to 0. An
    // unlimited index would address channels outside the buffer.
    state.setAttribute ("output0", 9);
    state.setAttribute ("output1", -4);
    state.setAttribute ("gain2", "nan");
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);

    Mixer mixer;
    mixer.block.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (mixer.block.getOutputIndex (0), 3);
    EXPECT_EQ (mixer.block.getOutputIndex (1), 0);

    mixer.set (2, output, 7.5f);
    EXPECT_EQ (mixer.block.getOutputIndex (2), 3);
    mixer.set (3, volume, -0.5f);
    mixer.set (1, volume, std::numeric_limits<float>::quiet_NaN());
    mixer.set (0, balance, std::numeric_limits<float>::quiet_NaN());
    mixer.set (2, balance, 4.0f);

    // The input is silent, yet NaN times 0 is still NaN, so a bad gain or balance would reach the
    // output. Thirty blocks exceed the 20 of a full ramp, which gives it time to get through the
    // smoothing.
    for (int i = 0; i < 30; ++i)
    {
        const auto out = mixer.run();

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, s))) << "channel " << ch;
    }

    EXPECT_EQ (mixer.block.getParameterValue (param (1, volume)), 0.0f);
    EXPECT_EQ (mixer.block.getParameterValueText (param (3, volume)), juce::String::fromUTF8 ("-\xe2\x88\x9e"));
    EXPECT_EQ (mixer.block.getParameterValue (param (2, balance)), 1.0f);

    // No variant has the number 7. The result is a mixer without channels, which has to ignore a
    // set and answer a text request with an empty string.
    AudioMixerProcessor none (7, Globals::getInstance().getActionBroadcaster());
    EXPECT_EQ (none.getName(), "Audio Mixer");
    EXPECT_EQ (none.getNumParameters(), 0);
    none.setParameterValue (0, 1.0f);
    EXPECT_EQ (none.getParameterValueText (0), "");
}

TEST (AudioMixer, MixingNeverAllocates)
{
    // One mono bus among stereo ones, a moving gain, a moving balance and a solo take the mixing
    // through its different paths while allocations are counted.
    Mixer mixer (AudioMixerProcessor::sixteenChannels);
    ASSERT_TRUE (mixer.block.getBus (true, 2)->setCurrentLayout (juce::AudioChannelSet::mono()));
    mixer.set (0, volume, 0.2f);
    mixer.set (1, balance, 0.9f);
    mixer.set (4, output, 1.0f);
    mixer.set (5, solo, 1.0f);

    // Both buffers are made before counting starts. Alternating 64 and 256 samples would reveal
    // scratch memory that is resized with the block length.
    juce::AudioBuffer<float> shortBlock (16, 64), fullBlock (16, blockSize);
    juce::MidiBuffer midi;
    const auto before = test::AllocationCounter::getCount();
    test::AllocationCounter::startCounting();

    // No expectation stands inside the counted stretch, since the test framework may itself
    // allocate.
    for (int i = 0; i < 50; ++i)
        mixer.block.processBlock (i % 2 == 0 ? shortBlock : fullBlock, midi);

    test::AllocationCounter::stopCounting();
    EXPECT_EQ (test::AllocationCounter::getCount(), before);
}

} // namespace
} // namespace vux
