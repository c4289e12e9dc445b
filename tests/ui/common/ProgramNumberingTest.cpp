// The arithmetic of the program-change numbering commands: start numbers as the user counts,
// consecutive keys across banks up to the last key, a bank per item, the next free key of a
// duplicate, and the orders the sorts reach.
#include "ui/common/ProgramNumbering.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using namespace ProgramNumbering;

// The result is a position counted from zero: a one-based number loses one, and nothing goes below
// zero, so a typed 0 gives 0 in both modes instead of -1. Positions are not limited to one bank:
// 999 zero-based stays 999, which is program 103 of bank 7 (7 * 128 + 103).
TEST (ProgramNumbering, TheTypedNumberCountsAsTheUserSeesNumbers)
{
    struct Case { int typed; bool zeroBased; int first; };
    const Case cases[] = { { 1, false, 0 }, { 1, true, 1 }, { 0, false, 0 }, { 0, true, 0 }, { 128, false, 127 }, { 999, true, 999 } };

    for (const auto& c : cases)
        EXPECT_EQ (startPosition (c.typed, c.zeroBased), c.first) << c.typed << (c.zeroBased ? " zero-based" : "");
}

TEST (ProgramNumbering, ConsecutiveKeysRollIntoTheNextBankAndStopAfterTheLastKey)
{
    // A typed 128 is position 127, the last program of bank 0, so the second key has to move on to
    // program 0 of bank 1.
    EXPECT_EQ (consecutiveKeys (startPosition (128, false), 2), (std::vector<int> { makeKey (127, 0), makeKey (0, 1) }));

    // A position is bank * 128 + program. Starting one before the end and asking for four keys
    // leaves two real ones; the result keeps the requested length and fills up with -1.
    const auto lastPosition = maxBank * 128 + 127;
    const auto keys = consecutiveKeys (lastPosition - 1, 4);
    EXPECT_EQ (keys, (std::vector<int> { makeKey (126, maxBank), makeKey (127, maxBank), -1, -1 }))
        << "nothing is handed out past bank 16383 program 127";

    EXPECT_TRUE (consecutiveKeys (0, 0).empty());
}

TEST (ProgramNumbering, ABankPerItemNumbersUpTo128PartsAndStopsAtTheLastBank)
{
    // Item i takes bank 5 + i whatever its size, so these four items stand on banks 5, 6, 7 and 8.
    const auto keys = bankPerItemKeys (5, { 2, 130, 0, 1 });
    ASSERT_EQ (keys.size(), 4u);
    EXPECT_EQ (keys[0], (std::vector<int> { makeKey (0, 5), makeKey (1, 5) }));

    ASSERT_EQ (keys[1].size(), 130u);
    EXPECT_EQ (keys[1][127], makeKey (127, 6));
    EXPECT_EQ (keys[1][128], -1) << "the 129th part gets no number";
    EXPECT_EQ (keys[1][129], -1);
    EXPECT_TRUE (keys[2].empty());
    EXPECT_EQ (keys[3], (std::vector<int> { makeKey (0, 8) })) << "a song without parts still uses up its bank";

    const auto last = bankPerItemKeys (maxBank, { 1, 1 });
    EXPECT_EQ (last[0][0], makeKey (0, maxBank));
    EXPECT_EQ (last[1][0], -1) << "no bank past 16383";
}

TEST (ProgramNumbering, TheNextFreeKeyFollowsTheHighest)
{
    struct Case { int highest; int next; };
    // A highest key of -1 means that no key is taken yet; as a result, -1 means that none is left.
    const Case cases[] = { { -1, makeKey (0, 0) }, { makeKey (5, 0), makeKey (6, 0) }, { makeKey (127, 0), makeKey (0, 1) },
                           { makeKey (126, maxBank), makeKey (127, maxBank) }, { makeKey (127, maxBank), -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (nextFreeKey (c.highest), c.next) << c.highest;
}

// The result lists indices into the input, not keys.
TEST (ProgramNumbering, OrdersByLowestKeyWithKeylessItemsAfterInTheirOrder)
{
    // Item 2 on key 3, item 0 on key 7, the others without.
    EXPECT_EQ (orderByLowestKey ({ 7, -1, 3, -1, -1 }), (std::vector<int> { 2, 0, 1, 3, 4 }));
    EXPECT_EQ (orderByLowestKey ({ -1, -1 }), (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (orderByLowestKey ({}).empty());
}

TEST (ProgramNumbering, OrdersByNameByCharacterCodeKeepingEqualNamesInOrder)
{
    // By character code "A" (65) comes before "a" (97) and "b" (98), so the indices come out as 1,
    // 2, 0.
    EXPECT_EQ (orderByName ({ "b", "A", "a" }), (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (orderByName ({ "Organ", "Bass", "Bass" }), (std::vector<int> { 1, 2, 0 }));
    const juce::StringArray accented { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), "z" };
    EXPECT_EQ (orderByName (accented).front(), 1) << "a character above ASCII sorts after z";
}

} // namespace
} // namespace vux
