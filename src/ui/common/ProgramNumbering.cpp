/*
 * Computes program-change keys and item orders from plain numbers and names, without touching any
 * document. Positions count 128 programs to a bank, whereas keys step by 256, so the two must not
 * be mixed.
 */
#include "ui/common/ProgramNumbering.h"

#include <algorithm>
#include <numeric>

namespace vux
{

int ProgramNumbering::startPosition (int typed, bool zeroBased) noexcept
{
    // Counting from 1, a typed 1 gives position 0 and 129 gives 128; zero and negative input give
    // 0 either way.
    return typed > 0 && ! zeroBased ? typed - 1 : juce::jmax (0, typed);
}

std::vector<int> ProgramNumbering::consecutiveKeys (int position, int numTargets)
{
    std::vector<int> keys ((size_t) juce::jmax (0, numTargets), -1);
    // Position 130 becomes program 2 of bank 1, which is key 258. The position must not be
    // negative, as startPosition() ensures.
    auto program = position % 128, bank = position / 128;

    for (auto& key : keys)
    {
        if (bank > maxBank)
            break;

        key = makeKey (program, bank);

        if (program < 127)
        {
            ++program;
        }
        else
        {
            ++bank;   // past the last bank nothing more is handed out
            program = 0;
        }
    }

    return keys;
}

std::vector<std::vector<int>> ProgramNumbering::bankPerItemKeys (int firstBank, const std::vector<int>& partCounts)
{
    std::vector<std::vector<int>> keys;
    auto bank = firstBank;

    for (auto count : partCounts)
    {
        // Every part starts at -1, so parts past the 128th and items with a bank out of range need
        // no further handling.
        auto& item = keys.emplace_back ((size_t) juce::jmax (0, count), -1);

        if (bank >= 0 && bank <= maxBank)
            for (int part = 0; part < juce::jmin (count, 128); ++part)
                item[(size_t) part] = makeKey (part, bank);

        ++bank;
    }

    return keys;
}

int ProgramNumbering::nextFreeKey (int highestKey) noexcept
{
    if (highestKey < 0)
        return 0;

    // Program 127 of bank 0 is key 127, but the next key is 256, not 128, hence the separate step
    // to a new bank.
    if (programOf (highestKey) < 127)
        return highestKey + 1;

    return bankOf (highestKey) < maxBank ? makeKey (0, bankOf (highestKey) + 1) : -1;
}

std::vector<int> ProgramNumbering::orderByLowestKey (const std::vector<int>& lowestKeys)
{
    std::vector<int> order (lowestKeys.size());
    std::iota (order.begin(), order.end(), 0);

    std::stable_sort (order.begin(), order.end(), [&lowestKeys] (int a, int b)
    {
        const auto ka = lowestKeys[(size_t) a], kb = lowestKeys[(size_t) b];

        // A keyless item never sorts before another one, so two of them compare as equal and the
        // stable sort keeps their order.
        if (ka < 0 || kb < 0)
            return ka >= 0 && kb < 0;

        return ka < kb;
    });

    return order;
}

std::vector<int> ProgramNumbering::orderByName (const juce::StringArray& names)
{
    std::vector<int> order ((size_t) names.size());
    std::iota (order.begin(), order.end(), 0);

    std::stable_sort (order.begin(), order.end(), [&names] (int a, int b)
    {
        return names[a].compare (names[b]) < 0;
    });

    return order;
}

} // namespace vux
