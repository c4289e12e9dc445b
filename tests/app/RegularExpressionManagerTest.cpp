/*
 * Pins down how text is searched with, and tested against, regular expressions. The static calls
 * take text and pattern together, while an instance keeps the pattern it was last given and uses
 * it for later searches. A search gives the first match followed by its groups, or an empty list
 * when nothing is found; a match has to cover the whole text. A malformed pattern throws
 * std::regex_error.
 */
#include "app/RegularExpressionManager.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
constexpr const char* notePattern = "([A-G])(b|#)?(-)?([0-8])";

TEST (RegularExpressionManager, FindMatchesGivesTheFirstMatchAndItsGroups)
{
    EXPECT_EQ (RegularExpressionManager::findMatches ("C#-1", notePattern), juce::StringArray ({ "C#-1", "C", "#", "-", "1" }));
    // Groups that took no part in the match still hold their place as empty strings, so the octave
    // is at index 4 whether or not there is an accidental. The later D5 is not reported.
    EXPECT_EQ (RegularExpressionManager::findMatches ("play C4 then D5", notePattern), juce::StringArray ({ "C4", "C", "", "", "4" }));
    EXPECT_TRUE (RegularExpressionManager::findMatches ("no note here", notePattern).isEmpty());

    const auto umlauts = juce::String::fromUTF8 ("\xc3\xbc\xc3\x9f");
    EXPECT_EQ (RegularExpressionManager::findMatches ("Gr" + umlauts + "e", "r(.+)e").joinIntoString ("|").toStdString(),
               ("r" + umlauts + "e|" + umlauts).toStdString());
}

TEST (RegularExpressionManager, MatchIsAnchoredAtBothEnds)
{
    // The note pattern has no anchors of its own: a search would find C4 inside "C4x", but match
    // refuses it for the x left over.
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "/a/b", "^(/[a-zA-Z0-9]+)+$", true },
        { "x/a/b", "^(/[a-zA-Z0-9]+)+$", false },
        { "C4x", notePattern, false },
        { "Bb3", notePattern, true },
        { "bb3", notePattern, false },
    };

    for (const auto& [text, pattern, expected] : cases)
        EXPECT_EQ (RegularExpressionManager::match (text, pattern), expected) << text << " ~ " << pattern;
}

TEST (RegularExpressionManager, PatternCanBeReplacedAndBadPatternsThrow)
{
    RegularExpressionManager manager;
    manager.setPattern ("a(b)");
    EXPECT_EQ (manager.getMatches ("cab"), juce::StringArray ({ "ab", "b" }));

    manager.setPattern ("x+");
    EXPECT_EQ (manager.getMatches ("cab"), juce::StringArray());

    EXPECT_THROW (manager.setPattern ("(unclosed"), std::regex_error);
    // A failed setPattern also drops the earlier "x+", so the manager is left with no pattern at
    // all.
    EXPECT_FALSE (manager.hasPattern());
    EXPECT_THROW (RegularExpressionManager::match ("a", "[z-a]"), std::regex_error);
}

} // namespace
} // namespace vux
