#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** The gain curve, texts and smoothing shared by the built-in blocks that scale audio.

    A parameter value v in 0..1 maps to the gain maxGain * v^(1/exponent): +6 dB at the
    top and unity at about 0.70737.
*/
struct GainLaw
{
    /** The gain of +6 dB. */
    static constexpr float maxGain = 1.9952624f;

    /** 1 / maxGain, the curve's exponent. */
    static constexpr float exponent = 0.5011872f;

    /** The parameter value (0..1) that shows a gain. */
    static float gainToParameter (float gain) noexcept;

    /** The gain a parameter value stands for; exactly maxGain at 1, 0 at or below 0
        and for a value that is not a number. */
    static float parameterToGain (float value) noexcept;

    /** "-∞" for silence, else decibels to one decimal followed by "dB" (at least -100). */
    static juce::String gainToText (float gain);

    /** A balance (0..1, centre 0.5) as an offset from the centre in hundredths: "-0.5",
        "0", "+0.25". */
    static juce::String balanceToText (float balance);

    /** Largest gain change per block for a block size: 0.1 per 256 samples. */
    static float stepForBlockSize (int maximumBlockSize) noexcept;

    /** Moves current towards target by at most step, and returns the new value. */
    static float stepTowards (float current, float target, float step) noexcept;

    /** Scales a channel by a linear ramp from startGain to endGain over the buffer; a flat
        gain of 0 clears the channel and a flat 1 leaves it alone. A buffer marked clear is
        left as it is. */
    static void applyRamp (juce::AudioBuffer<float>& buffer, int channel, float startGain, float endGain) noexcept;

    /** The largest absolute sample of a channel, 0 for a buffer marked clear. */
    static float peakOf (const juce::AudioBuffer<float>& buffer, int channel) noexcept;
};

} // namespace vux
