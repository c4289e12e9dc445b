/*
 * Turns the root of a chord name into a number from 0 to 11 and back into a name. findRoot() reads
 * it, transposePitchClass() keeps it in range, and getName() spells it from one of two tables that
 * share the same index.
 */
#include "chordpro/ChordNames.h"

namespace vux
{

const std::array<const char*, 12> ChordNames::sharpNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const std::array<const char*, 12> ChordNames::flatNames  { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

namespace
{
int naturalPitchClass (ChordNames::CodePoint letter) noexcept
{
    switch (letter)
    {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default:  return -1;
    }
}
} // namespace

bool ChordNames::isSpace (CodePoint c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool ChordNames::findRoot (const CodePoint* begin, const CodePoint* end, Root& root) noexcept
{
    auto* p = begin;

    while (p != end && isSpace (*p))
        ++p;

    if (p == end)
        return false;

    const auto natural = naturalPitchClass (*p++);

    if (natural < 0)
        return false;

    // An accidental is part of the root whatever follows, so "Cb" is C flat (B) and
    // "E#" is E sharp (F): the sum below covers the enharmonic spellings too.
    auto offset = 0;

    if (p != end && (*p == 'b' || *p == '#'))
        offset = (*p++ == '#') ? 1 : -1;

    // "Cb" gives 0 - 1, wrapped to 11, and "B#" gives 11 + 1, wrapped to 0. The result is written
    // only on success, so a failed read leaves root untouched.
    root.pitchClass = transposePitchClass (natural, offset);
    root.rest = p;
    return true;
}

int ChordNames::transposePitchClass (int pitchClass, int semitones) noexcept
{
    // Reducing semitones first keeps the sum from overflowing. The remainder keeps its sign in
    // C++: 0 moved by -13 gives -1, which the next line lifts to 11.
    const auto sum = (pitchClass + semitones % 12) % 12;
    return sum < 0 ? sum + 12 : sum;
}

const char* ChordNames::getName (int pitchClass, bool useSharps) noexcept
{
    // Moving by 0 wraps an out-of-range value into the table, so -1 reads as B.
    const auto index = (size_t) transposePitchClass (pitchClass, 0);
    return useSharps ? sharpNames[index] : flatNames[index];
}

} // namespace vux
