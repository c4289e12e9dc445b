// The audio input and output blocks on their own: gain parameters and their curves, the
// smoothing of a gain jump, the fade, muting and the saved state. How they carry audio
// between the device and a graph is tested with the rackspace.
#include "app/Globals.h"
#include "internal/audio/GainLaw.h"
#include "internal/audio/IOAudioProcessor.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// At 48 kHz this gives 187.5 blocks per second, which the fade lengths below are worked out from.
constexpr int blockSize = 256;

/** Blocks with two channels each: without an audio device the channel count is the
    number of virtual channels. */
struct TwoChannelBlocks : ::testing::Test
{
    TwoChannelBlocks()
    {
        // Has to come before the blocks are made, as they take their channel count from these
        // globals.
        Globals::getInstance().setVirtualChannels (2, 2, false);
        input = std::make_unique<IOAudioProcessor> (IOAudioProcessor::inputBlock, nullptr, Globals::getInstance());
        output = std::make_unique<IOAudioProcessor> (IOAudioProcessor::outputBlock, nullptr, Globals::getInstance());
        for (auto* block : { input.get(), output.get() })
        {
            // prepareToPlay() alone does not store the rate and block size that a
            // juce::AudioProcessor reports, so they are set first, as a host would do.
            block->setRateAndBufferSizeDetails (48000.0, blockSize);
            block->prepareToPlay (48000.0, blockSize);
        }
    }

    // The globals outlive the test, so the count goes back to 0 for whatever runs next. Both
    // blocks still exist at this point: members are destroyed after the destructor's body.
    ~TwoChannelBlocks() override { Globals::getInstance().setVirtualChannels (0, 0, false); }

    /** One block of constant 1.0 through the output block; the last sample of channel 0. */
    float runOutput()
    {
        // A new buffer for each call, since processBlock() overwrites it with the output.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);

        output->processBlock (buffer, midi);
        return buffer.getSample (0, blockSize - 1);
    }

    std::unique_ptr<IOAudioProcessor> input, output;
};

TEST_F (TwoChannelBlocks, ParametersAreLaidOutPerChannel)
{
    ASSERT_EQ (output->getNumChannels(), 2);
    // Three per channel (gain, level, mute) and two for the block (channel count, overall level):
    // 3 * 2 + 2 = 8.
    ASSERT_EQ (output->getParameters().size(), 3 * 2 + 2);

    // With N channels, index 0 is the count, 1 to N the gains, N + 1 to 2N the levels, 2N + 1 the
    // overall level, and the mutes start at 2N + 2. For N = 2 the mutes are 6 and 7.
    const char* inputNames[] = { "Number of channels", "Input Gain (Channel 1)", "Input Gain (Channel 2)",
                                 "Input Level (Channel 1)", "Input Level (Channel 2)", "Overall Input Level",
                                 "Channel 1 Muting", "Channel 2 Muting" };
    const char* outputNames[] = { "Number of channels", "Output Volume (Channel 1)", "Output Volume (Channel 2)",
                                  "Output Level (Channel 1)", "Output Level (Channel 2)", "Overall Output Level",
                                  "Channel 1 Muting", "Channel 2 Muting" };

    for (int index = 0; index < 8; ++index)
    {
        EXPECT_EQ (input->getParameterNameOf (index), inputNames[index]);
        EXPECT_EQ (output->getParameterNameOf (index), outputNames[index]);
    }

    // One past the last index gives an empty name.
    EXPECT_EQ (output->getParameterNameOf (8), "");
    EXPECT_EQ (output->getParameterValue (0), 2.0f) << "the channel count, not normalised";
}

TEST_F (TwoChannelBlocks, GainCurvesOfTheTwoDirections)
{
    // Parameter 1 is the gain of channel 0: getGain() and setGain() count channels from 0, while
    // index 0 of the parameters is the channel count.
    output->setParameterValue (1, 1.0f);
    EXPECT_EQ (output->getGain (0), GainLaw::maxGain) << "exactly +6 dB";
    EXPECT_EQ (output->getParameterValueText (1), "6dB");
    EXPECT_EQ (output->getGain (1), 1.0f) << "the other channel keeps its gain";

    output->setParameterValue (2, 0.0f);
    EXPECT_EQ (output->getParameterValueText (2), juce::String::fromUTF8 ("-\xe2\x88\x9e"));

    // 0.04 * 1.995 is about 0.08, which lies below the 0.1 limit. Setting 0.5 afterwards gives
    // 0.998, so the silence does not stick.
    input->setParameterValue (1, 0.04f);
    EXPECT_EQ (input->getGain (0), 0.0f) << "input gains below 0.1 are silence";
    input->setParameterValue (1, 0.5f);
    EXPECT_FLOAT_EQ (input->getGain (0), GainLaw::maxGain * 0.5f) << "input gains are linear";
    EXPECT_FLOAT_EQ (input->getParameterValue (1), 0.5f);
}

TEST_F (TwoChannelBlocks, OutputGainJumpMovesOneStepPerBlockAndEndsExactly)
{
    // With -1 the gain goes to the block as a whole and not to one channel.
    output->setGain (-1, 0.0f);
    float previous = 1.0f;

    // From 1.0 to 0.0 takes ten steps of 0.1. Each block has to end lower than the last, so a ramp
    // that stalls fails as much as one that jumps.
    for (int block = 0; block < 10; ++block)
    {
        const auto last = runOutput();
        EXPECT_LT (last, previous) << block;
        EXPECT_GT (last, previous - 0.1f - 1.0e-4f) << "at most one step (0.1 per 256 samples) per block";
        previous = last;
    }

    EXPECT_EQ (runOutput(), 0.0f);

    // The smoothed peak lags behind the output, so it needs further silent blocks before it is
    // near zero.
    for (int block = 0; block < 10; ++block)
        runOutput();

    EXPECT_LT (output->getSmoothedOutputPeak(), 0.001f) << "the smoothed peak dies away once the output is silent";
}

TEST_F (TwoChannelBlocks, ChannelPeaksAreHeldUntilTakenAndMutedOutputsShowNothing)
{
    output->setGain (0, 0.5f);
    // Mutes count channels from 1, gains and peaks from 0: this mutes the channel that
    // takeChannelPeak (1) reads below.
    output->setChannelMuted (2, true);

    // The gain reaches 0.5 after five blocks; the rest run at a steady 0.5, yet the held peak is
    // still the 1.0 from the start of the ramp.
    for (int block = 0; block < 12; ++block)
        runOutput();

    EXPECT_NEAR (output->takeChannelPeak (0), 1.0f, 1.0e-4f) << "the highest since the last look: before the gain fell";
    // Taking the peak cleared it, so a new block has to run before there is anything to read.
    runOutput();
    EXPECT_NEAR (output->takeChannelPeak (0), 0.5f, 1.0e-4f) << "after the gain";
    EXPECT_EQ (output->takeChannelPeak (0), 0.0f) << "taking it clears it";
    EXPECT_EQ (output->takeChannelPeak (1), 0.0f) << "a muted channel sends nothing";
    EXPECT_EQ (output->takeChannelPeak (2), 0.0f) << "no such channel";
    EXPECT_EQ (output->takeChannelPeak (-1), 0.0f);
}

TEST_F (TwoChannelBlocks, FadeSteps)
{
    // No length means no blocks to divide the fade into, so the gain step takes the place of the
    // quotient.
    output->startFadeOut (0.0f);
    EXPECT_TRUE (output->isFading());
    EXPECT_FLOAT_EQ (output->getFadeStep(), 0.1f) << "a fade of no length steps by the gain step";

    // Starting again replaces the step, and the level is still 1.0 as no block has run since the
    // first start. 187.5 * 2.5 = 468.75 blocks is cut to 468, a step of about 0.0021.
    output->startFadeOut (2.5f);
    EXPECT_FLOAT_EQ (output->getFadeStep(), 1.0f / (int) (48000.0 / blockSize * 2.5));

    for (int block = 0; block < 3; ++block)
        runOutput();

    EXPECT_NEAR (output->getFadeLevel(), 1.0f - 3 * output->getFadeStep(), 1.0e-5f);

    // Cancelling takes the level straight back to 1.0, with no block needed in between.
    output->cancelFadeOut();
    EXPECT_FALSE (output->isFading());
    EXPECT_EQ (output->getFadeLevel(), 1.0f);
}

TEST_F (TwoChannelBlocks, WhileFadingTheSmoothedPeakIsWhatTheRackspaceStillPlays)
{
    // What a fading rackspace's plug-ins still play decides when it may stop, not what the
    // fade lets through: a plug-in that goes on sounding keeps it fading.
    output->setGain (-1, 0.5f);

    // Lets the gain settle: from 1.0 to 0.5 takes five of these ten blocks.
    for (int block = 0; block < 10; ++block)
        runOutput();

    // 0.1 s is 18.75 blocks, cut to 18, so the 40 blocks below run well past the end of the fade.
    output->startFadeOut (0.1f);

    for (int block = 0; block < 40; ++block)
        runOutput();

    EXPECT_EQ (output->getFadeLevel(), 0.0f);
    EXPECT_EQ (runOutput(), 0.0f) << "nothing is heard";
    EXPECT_NEAR (output->getSmoothedOutputPeak(), 0.5f, 1.0e-3f) << "after the gain, before the fade";

    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        silence.clear();
        output->processBlock (silence, midi);
    }

    EXPECT_LT (output->getSmoothedOutputPeak(), 0.001f) << "once the plug-ins are quiet";

    // One block at 0.5 after silence brings the smoothed peak halfway, from 0 to 0.25.
    output->cancelFadeOut();
    runOutput();
    EXPECT_NEAR (output->getSmoothedOutputPeak(), 0.25f, 1.0e-3f) << "what is heard again, smoothed over the last blocks";
}

TEST_F (TwoChannelBlocks, MutingByParameterAndSetter)
{
    // 2 * 2 + 2 = 6 is the first mute parameter, which belongs to channel 1.
    output->setParameterValue (2 * 2 + 2, 1.0f);
    EXPECT_TRUE (output->isChannelMuted (1));
    EXPECT_FALSE (output->isChannelMuted (2));

    // With two channels the valid numbers are 1 and 2; 3 and 0 are the nearest ones outside on
    // either side.
    output->setChannelMuted (3, true);
    output->setChannelMuted (0, true);
    EXPECT_FALSE (output->isChannelMuted (2)) << "channels outside 1..N are ignored";

    output->setAllChannelsMuted (true);
    EXPECT_EQ (output->getParameterValue (2 * 2 + 3), 1.0f);
}

TEST_F (TwoChannelBlocks, StateKeepsGainsAndMutesPerChannel)
{
    output->setGain (0, 0.5f);
    output->setGain (1, 1.5f);
    output->setChannelMuted (2, true);

    juce::MemoryBlock state;
    output->getStateInformation (state);

    // Made while the virtual channel count is still 2, so it has both channels to restore. The
    // gains can be read back without preparing it or running a block.
    IOAudioProcessor copy (IOAudioProcessor::outputBlock, nullptr, Globals::getInstance());
    copy.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (copy.getGain (0), 0.5f);
    EXPECT_EQ (copy.getGain (1), 1.5f);
    EXPECT_TRUE (copy.isChannelMuted (2));

    juce::MemoryBlock partial;
    // The attributes count channels from 0. ch_5 names a channel this block does not have and must
    // do no harm, and as no mute is given, channel 2 stays muted.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PLUGINSTATE ch_0=\"0.25\" ch_5=\"0.1\"/>"), partial);
    copy.setStateInformation (partial.getData(), (int) partial.getSize());
    EXPECT_EQ (copy.getGain (0), 0.25f);
    EXPECT_EQ (copy.getGain (1), 1.5f) << "a channel the state does not name keeps its gain";
    EXPECT_TRUE (copy.isChannelMuted (2));

    // The root tag does not match, so ch_0 is not read and the gain stays at 0.25.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<SOMETHINGELSE ch_0=\"0.9\"/>"), foreign);
    copy.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (copy.getGain (0), 0.25f);
}

} // namespace
} // namespace vux
