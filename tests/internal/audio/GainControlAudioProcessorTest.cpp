// The gain and balance block: its gain curve and texts, the per-block smoothing of gain
// and balance, the pan laws of its variants, and its saved state.
#include "app/Globals.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vux
{
namespace
{
// At 48 kHz and this block size getGainStep() is 0.1, the step per block that the tests below
// count in.
constexpr int blockSize = 256;

// A block that is ready to process. Its smoothing carries over from one run() to the next, so the
// number and order of the runs decide where a ramp stands.
struct PreparedGain
{
    explicit PreparedGain (int variant) : block (variant, Globals::getInstance().getActionBroadcaster())
    {
        block.prepareToPlay (48000.0, blockSize);
    }

    /** Runs one block of constant input (1.0 on every channel); returns the last sample of
        each output channel. */
    std::pair<float, float> run (float input = 1.0f)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // A fresh buffer is filled on each run because processBlock() works in place; reusing the
        // old one would apply the gain twice.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, blockSize);

        block.processBlock (buffer, midi);
        // Kept because the return value holds last samples only, while the ramp tests also need
        // the first sample of the block.
        lastBuffer.makeCopyOf (buffer);
        return { buffer.getSample (0, blockSize - 1), buffer.getSample (1, blockSize - 1) };
    }

    GainControlAudioProcessor block;
    juce::AudioBuffer<float> lastBuffer;
};

TEST (GainControl, GainCurveEndsAtPlusSixDecibelsAndTextsFollowIt)
{
    GainControlAudioProcessor block (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());

    block.setParameterValue (GainControlAudioProcessor::gainParameter, 1.0f);
    // +6 dB as a factor is 10^(6/20) = 1.99526.
    EXPECT_EQ (GainLaw::parameterToGain (1.0f), 1.9952624f);
    EXPECT_EQ (block.getParameterValueText (0), "6dB");
    EXPECT_FLOAT_EQ (block.getParameterValue (0), 1.0f);

    block.setParameterValue (GainControlAudioProcessor::gainParameter, 0.0f);
    EXPECT_EQ (block.getParameterValueText (0), juce::String::fromUTF8 ("-\xe2\x88\x9e"));

    // The curve is not a straight line: that would give 0.7074 * 1.995 = 1.41 here, where the
    // curve is close to 1.0, which shows as 0 dB.
    block.setParameterValue (GainControlAudioProcessor::gainParameter, 0.7074f);
    EXPECT_NEAR (GainLaw::parameterToGain (0.7074f), 1.0f, 0.001f);
    EXPECT_EQ (block.getParameterValueText (0), "0dB");
}

TEST (GainControl, AGainJumpIsSpreadOverBlocksByAtMostOneStep)
{
    PreparedGain gain (GainControlAudioProcessor::mono);
    // The loop below relies on this step: from 1.0 down to 0.0 in steps of 0.1 takes exactly its
    // ten blocks.
    ASSERT_FLOAT_EQ (gain.block.getGainStep(), 0.1f);

    gain.block.setParameterValue (GainControlAudioProcessor::gainParameter, 0.0f);
    float previousGain = 1.0f;

    // The first block ramps from 1.0 to 0.9, the second from 0.9 to 0.8, and so on. A block that
    // began at its new gain instead would click at the boundary.
    for (int block = 0; block < 10; ++block)
    {
        const auto lastSample = gain.run().first;
        const auto applied = gain.block.getCurrentGain();
        EXPECT_NEAR (previousGain - applied, 0.1f, 1.0e-5f) << "block " << block;
        EXPECT_NEAR (gain.lastBuffer.getSample (0, 0), previousGain, 1.0e-5f) << "each block starts where the last ended";
        // The tolerance is one sample's share of the ramp, 0.1 / 256 = 0.0004, as the last sample
        // may lie one increment short of the new gain.
        EXPECT_NEAR (lastSample, applied, 0.1f / blockSize + 1.0e-5f) << "and ramps linearly towards the new gain";
        previousGain = applied;
    }

    // Compared exactly because taking 0.1f away ten times can leave a rounding remainder, and with
    // that a muted fader would never be quite silent.
    EXPECT_EQ (gain.block.getCurrentGain(), 0.0f) << "the last step lands exactly on the target";
    EXPECT_EQ (gain.run().first, 0.0f);
}

// The input is 1.0 on both channels, so the expected left and right levels are the channel gains
// themselves.
struct PanCase
{
    int variant;
    float balance;
    float left, right;
};

class GainControlPanLaw : public ::testing::TestWithParam<PanCase> {};

TEST_P (GainControlPanLaw, SettledBalanceScalesEachChannel)
{
    const auto c = GetParam();
    PreparedGain gain (c.variant);
    gain.block.setParameterValue (GainControlAudioProcessor::balanceParameter, c.balance);

    // The balance starts at 0.5 and moves 0.05 per block, so the farthest case needs 10 blocks; 30
    // leave room to spare.
    for (int block = 0; block < 30; ++block)
        gain.run();

    const auto [left, right] = gain.run();
    EXPECT_NEAR (left, c.left, 1.0e-5f);
    EXPECT_NEAR (right, c.right, 1.0e-5f);
}

// Two laws. The mono to stereo block keeps the power constant with left = sqrt (1 - balance) and
// right = sqrt (balance): 0.75 gives 0.5 and 0.866, whose squares add up to 1. The stereo block
// only turns down the side the balance moves away from: at 0.25 left stays at 1.0 and right
// becomes 0.25 / 0.5 = 0.5.
INSTANTIATE_TEST_SUITE_P (Variants, GainControlPanLaw, ::testing::Values (
    PanCase { GainControlAudioProcessor::monoToStereo, 0.5f, std::sqrt (0.5f), std::sqrt (0.5f) },
    PanCase { GainControlAudioProcessor::monoToStereo, 0.0f, 1.0f, 0.0f },
    PanCase { GainControlAudioProcessor::monoToStereo, 0.75f, std::sqrt (0.25f), std::sqrt (0.75f) },
    PanCase { GainControlAudioProcessor::stereo, 0.5f, 1.0f, 1.0f },
    PanCase { GainControlAudioProcessor::stereo, 1.0f, 0.0f, 1.0f },
    PanCase { GainControlAudioProcessor::stereo, 0.25f, 1.0f, 0.5f }),
    [] (const ::testing::TestParamInfo<PanCase>& info)
    {
        // GoogleTest needs unique names of letters, digits and underscores, so the balance becomes
        // a whole number, as in Pan75 or Balance25. Two cases of one law have to differ within the
        // first two decimals.
        return (info.param.variant == GainControlAudioProcessor::stereo ? std::string ("Balance") : std::string ("Pan"))
               + std::to_string ((int) (info.param.balance * 100));
    });

TEST (GainControl, ABalanceJumpIsRampedHalfAStepPerBlock)
{
    PreparedGain gain (GainControlAudioProcessor::stereo);
    gain.block.setParameterValue (GainControlAudioProcessor::balanceParameter, 1.0f);

    float previousLeft = 1.0f;

    for (int block = 1; block <= 10; ++block)
    {
        const auto left = gain.run().first;
        // Half the gain step, 0.05, per block: 0.55 after the first block and 1.0 after the tenth.
        EXPECT_NEAR (gain.block.getCurrentBalance(), 0.5f + 0.05f * (float) block, 1.0e-5f);
        EXPECT_NEAR (gain.lastBuffer.getSample (0, 0), previousLeft, 0.01f) << "ramped from the previous balance";
        previousLeft = left;
    }

    EXPECT_NEAR (previousLeft, 0.0f, 0.01f);
    // One more block, because the tenth was still ramping down; only this one is silent from end
    // to end.
    EXPECT_EQ (gain.run().first, 0.0f) << "settled at all right";
}

TEST (GainControl, BalanceAndMuteTexts)
{
    GainControlAudioProcessor stereo (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    // The text is the signed distance from the centre: 0.25 - 0.5 gives "-0.25", and the centre
    // itself has no sign.
    const std::pair<float, const char*> cases[] = { { 0.755f, "+0.25" }, { 0.25f, "-0.25" }, { 0.5f, "0" } };

    for (const auto& [balance, text] : cases)
    {
        stereo.setParameterValue (GainControlAudioProcessor::balanceParameter, balance);
        EXPECT_EQ (stereo.getParameterValueText (1), juce::String (text)) << balance;
    }

    GainControlAudioProcessor mono (GainControlAudioProcessor::mono, Globals::getInstance().getActionBroadcaster());
    mono.setParameterValue (GainControlAudioProcessor::mutedParameter, 1.0f);
    EXPECT_EQ (mono.getParameterValue (1), 1.0f) << "index 4 of the mono block is its mute switch, index 1";
    EXPECT_EQ (mono.getParameterValueText (1), "Muted");
}

TEST (GainControl, MutedBlockIsSilent)
{
    PreparedGain gain (GainControlAudioProcessor::stereo);
    gain.block.setParameterValue (GainControlAudioProcessor::mutedParameter, 1.0f);
    // A single run is enough: muting has reached zero by the end of the first block, where a gain
    // change from 1.0 would need ten.
    const auto [left, right] = gain.run();
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
    // The level reading follows the mute, not the input, which was at 1.0.
    EXPECT_EQ (gain.block.getParameterValue (GainControlAudioProcessor::magnitude1Parameter), 0.0f);
}

TEST (GainControl, StateRoundTripsAndCapsGainAtPlusSixDecibels)
{
    GainControlAudioProcessor source (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    // Indices 0, 1 and 4 are gain, balance and mute, set away from their starting values so that
    // one missing from the state would show in the copy.
    source.setParameterValue (0, 0.4f);
    source.setParameterValue (1, 0.3f);
    source.setParameterValue (4, 1.0f);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    GainControlAudioProcessor copy (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    copy.setStateInformation (state.getData(), (int) state.getSize());

    // Indices 2 and 3 were not set and have to agree too.
    for (int index = 0; index < 5; ++index)
        EXPECT_FLOAT_EQ (copy.getParameterValue (index), source.getParameterValue (index)) << index;

    // copyXmlToBinary() puts the XML into the binary form that JUCE's getXmlFromBinary() reads. A
    // stored gain above the range comes back as the top of it, not louder.
    juce::MemoryBlock loud;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PLUGINSTATE gain=\"5.0\"/>"), loud);
    copy.setStateInformation (loud.getData(), (int) loud.getSize());
    EXPECT_FLOAT_EQ (copy.getParameterValue (0), 1.0f);
    EXPECT_EQ (copy.getParameterValueText (0), "6dB");
    EXPECT_FLOAT_EQ (copy.getParameterValue (1), 0.3f) << "absent attributes keep their values";

    // The root tag decides: had the attribute been read from this one, the gain would have dropped
    // from 1.0 to 0.0.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<OTHER gain=\"0.0\"/>"), foreign);
    copy.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_FLOAT_EQ (copy.getParameterValue (0), 1.0f) << "another block's state changes nothing";
}

} // namespace
} // namespace vux
