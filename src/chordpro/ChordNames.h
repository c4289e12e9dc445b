#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vux
{

/** The twelve pitch classes from C, and the root of a chord name read by hand.

    A root is a letter A to G with an optional "b" or "#", after any leading white space.
    Every spelling of that form has a pitch class: those of the sharp and flat tables, and
    the enharmonic spellings Cb, Fb, E# and B#, so a transposed chord never loses its root.
*/
struct ChordNames
{
    using CodePoint = juce::juce_wchar;

    static const std::array<const char*, 12> sharpNames;
    static const std::array<const char*, 12> flatNames;

    /** A root found at the start of a chord text. */
    struct Root
    {
        int pitchClass = 0;            // 0 = C ... 11 = B
        const CodePoint* rest = nullptr; // first character after the root
    };

    /** Reads the root at the start of [begin, end). False when there is none (a lower-case
        letter, "N.C.", an empty text). */
    static bool findRoot (const CodePoint* begin, const CodePoint* end, Root& root) noexcept;

    /** The pitch class moved by any number of semitones, always within 0..11. */
    static int transposePitchClass (int pitchClass, int semitones) noexcept;

    /** The name of a pitch class 0..11 from the sharp or the flat table. */
    static const char* getName (int pitchClass, bool useSharps) noexcept;

    /** The characters C regular expressions call white space: space, tab, LF, VT, FF, CR. */
    static bool isSpace (CodePoint c) noexcept;

    ChordNames() = delete;
};

} // namespace vux
