#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vux
{

/** The arithmetic of the program-change numbering commands. A key is bank x 256 + program
    (program 0 to 127, bank 0 to 16383); a negative key stands for none. */
namespace ProgramNumbering
{
    constexpr int maxBank = 16383;

    /** The start of a consecutive numbering from the number the user typed, which counts
        from 1 unless program numbers are shown counting from 0: a position among all keys
        (program + 128 x bank). */
    int startPosition (int typed, bool zeroBased) noexcept;

    /** The keys of `numTargets` targets numbered one after the other from the position; once
        bank 16383 program 127 is handed out, the rest get -1. */
    std::vector<int> consecutiveKeys (int startPosition, int numTargets);

    /** The keys of a bank-per-item numbering: item i (with partCounts[i] parts) takes bank
        firstBank + i, its first 128 parts programs 0, 1, ...; parts beyond and items whose
        bank would pass 16383 get -1. */
    std::vector<std::vector<int>> bankPerItemKeys (int firstBank, const std::vector<int>& partCounts);

    /** The key after the highest in use (-1: none in use, giving program 0 of bank 0); -1
        when the highest is bank 16383 program 127. */
    int nextFreeKey (int highestKey) noexcept;

    /** The new order (old indexes by new position) of items by their lowest key: items with
        a key first, ascending; keyless items (-1) after, in their order. */
    std::vector<int> orderByLowestKey (const std::vector<int>& lowestKeys);

    /** The new order of items by name, comparing character codes (case counts); equal names
        keep their order. */
    std::vector<int> orderByName (const juce::StringArray& names);

    inline int makeKey (int program, int bank) noexcept   { return bank * 256 + program; }
    inline int programOf (int key) noexcept               { return key & 255; }
    inline int bankOf (int key) noexcept                  { return key >> 8; }
}

} // namespace vux
