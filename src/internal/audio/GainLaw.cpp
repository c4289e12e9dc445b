/*
 * Converts between gains, 0..1 parameter values and display text, and scales audio channels by
 * gains that move in limited steps. A caller gets its step from stepForBlockSize, moves its gain
 * with stepTowards once per block and hands the old and new gain to applyRamp. Nothing is kept
 * here between calls, so the caller holds the current gain.
 */
#include "internal/audio/GainLaw.h"

#include <cmath>

namespace vux
{

float GainLaw::gainToParameter (float gain) noexcept
{
    const auto ratio = gain / maxGain;

    // A negative base would make pow return NaN.
    if (ratio < 0.0f)
        return 0.0f;

    return juce::jmin (1.0f, std::pow (ratio, exponent));
}

float GainLaw::parameterToGain (float value) noexcept
{
    if (value >= 1.0f)
        return maxGain;

    if (! (value > 0.0f))
        return 0.0f; // also a value that is not a number: silence, never NaN

    return maxGain * std::exp (std::log (value) / exponent);
}

juce::String GainLaw::gainToText (float gain)
{
    if (gain == 0.0f)
        return juce::String::fromUTF8 ("-\xe2\x88\x9e");

    // Negative gains never reach log10. A gain of 0.5 gives -6.02 dB, rounded to -60 tenths and
    // shown as -6.
    const auto decibels = gain < 0.0f ? -100.0f : juce::jmax (20.0f * std::log10 (gain), -100.0f);
    return juce::String (std::floor (decibels * 10.0f + 0.5f) / 10.0f) + "dB";
}

juce::String GainLaw::balanceToText (float balance)
{
    // The 0.05 only lifts values that float arithmetic left just under a whole hundredth; this is
    // no rounding to nearest: 0.758 gives 25.85 and shows +0.25.
    const auto offset = std::floor ((balance - 0.5f) * 100.0f + 0.05f) / 100.0f;
    return offset > 0.0f ? "+" + juce::String (offset) : juce::String (offset);
}

float GainLaw::stepForBlockSize (int maximumBlockSize) noexcept
{
    // 512 samples give 0.2, so moving from 0 to unity takes about 2560 samples whatever the block
    // size.
    return (float) maximumBlockSize * 0.00390625f * 0.1f;
}

float GainLaw::stepTowards (float current, float target, float step) noexcept
{
    if (target - current > step)
        return current + step;

    if (target - current < -step)
        return current - step;

    // Returning target itself lets callers test with == whether the move is over.
    return target;
}

void GainLaw::applyRamp (juce::AudioBuffer<float>& buffer, int channel, float startGain, float endGain) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    if (startGain != endGain)
        buffer.applyGainRamp (channel, 0, buffer.getNumSamples(), startGain, endGain);
    else if (startGain == 0.0f)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
    else if (startGain != 1.0f)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), startGain, buffer.getNumSamples());
}

float GainLaw::peakOf (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    return buffer.hasBeenCleared() ? 0.0f : buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

} // namespace vux
