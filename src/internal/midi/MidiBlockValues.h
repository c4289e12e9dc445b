#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Conversions the MIDI blocks share between their parameters, texts and states. */
struct MidiBlockValues
{
    /** A parameter value from outside brought into 0..1 (NaN reads as 0). */
    static float clampedParameter (float value) noexcept;

    /** The nearest integer; a half goes to the even neighbour. */
    static int nearest (double value) noexcept;

    /** A note's name with flats and octave, middle C (60) as C3: "Db-2" for 1, "G8" for
        127; empty outside 0..127. */
    static juce::String noteName (int note);

    /** "+12 semitones", "0 semitones", "-7 semitones". */
    static juce::String transposeText (int semitones);
};

} // namespace vux
