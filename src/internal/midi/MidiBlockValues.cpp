/*
 * Small stateless conversions, each of which settles its edge cases itself: NaN, halves, notes
 * outside the range and the sign.
 */
#include "internal/midi/MidiBlockValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vux
{

float MidiBlockValues::clampedParameter (float value) noexcept
{
    // NaN is tested first because jlimit's comparisons are false for it and would let it through.
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

int MidiBlockValues::nearest (double value) noexcept
{
    return (int) std::nearbyint (value);
}

juce::String MidiBlockValues::noteName (int note)
{
    return juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getMidiNoteName (note, false, true, 3) : juce::String();
}

juce::String MidiBlockValues::transposeText (int semitones)
{
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " semitones";
}

} // namespace vux
