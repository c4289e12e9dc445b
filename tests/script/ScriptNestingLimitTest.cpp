// A script nested far too deeply (a damaged or hostile file in a loaded show) must give a
// syntax error with its position, never a stack overflow or a stalled compile.
#include "ScriptParseHelpers.h"

#include "script/parser/NestingLimitExceeded.h"

#include <gtest/gtest.h>

namespace vux::script::test
{
namespace
{

const std::string head = "Var x : Int\nInitialization\n";

struct DeepCase
{
    // Also steers a test: a name that starts with "unclosed" marks a script that may not parse
    // even at a small depth.
    const char* name;
    std::string script;
    // Only the beginning of the expected text, so an entry can leave out the number of levels that
    // follows it.
    const char* sentence;
};

// Each entry repeats one construct depth times. With depth 2, "parentheses" gives "x := ((1)) End"
// and "arguments" gives "f(a, a, a) End". Long lists and operator chains are here too, because
// their length alone also reaches a limit.
std::vector<DeepCase> deepCases (int depth)
{
    return {
        { "parentheses", head + "x := " + repeat ("(", depth) + "1" + repeat (")", depth) + " End", "Nesting" },
        { "unary minus", head + "x := " + repeat ("-", depth) + "1 End", "Nesting" },
        { "not", head + "x := " + repeat ("Not ", depth) + "1 End", "Nesting" },
        { "if statements", head + repeat ("If x Then ", depth) + repeat ("End ", depth) + "End", "Nesting" },
        { "select statements", head + repeat ("Select x Do ", depth) + repeat ("End ", depth) + "End", "Nesting" },
        { "conditional values", head + "x := " + repeat ("If x Then ", depth) + "1" + repeat (" Else 2 End", depth) + " End", "Nesting" },
        { "arguments", head + "f(" + repeat ("a, ", depth) + "a) End", "Nesting" },
        { "calls", head + "x := " + repeat ("f(", depth) + "1" + repeat (")", depth) + " End", "Nesting" },
        { "array values", head + "x := " + repeat ("[", depth) + "1" + repeat ("]", depth) + " End", "Nesting" },
        { "parameters", "Function f(" + repeat ("a : Int, ", depth) + "a : Int) End", "Nesting" },
        { "unclosed brackets", head + "x := " + repeat ("(", depth), "Nesting" },
        { "block comments", head + repeat ("/* ", depth) + repeat ("*/ ", depth) + "End", "Block comments nested deeper" },
        { "unclosed leading comments", repeat ("/*", depth) + head + "End", "Block comments nested deeper" },
        { "operator chain", head + "x := " + repeat ("a + ", depth) + "1 End", "Script too deeply nested" },
    };
}

TEST (ScriptNestingLimit, HundredThousandLevelsGiveASyntaxErrorWithItsPosition)
{
    for (const auto& c : deepCases (100000))
    {
        // The listener throws at the first report, so outcome holds the message and position of
        // that first error.
        const auto outcome = parseWithThrowingListener (c.script);

        ASSERT_FALSE (outcome.parsed) << c.name;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the sentence begins with the expected text.
        EXPECT_EQ (runtimeSentence (outcome.message).rfind (c.sentence, 0), 0u) << c.name << ": " << outcome.message;
        EXPECT_GE (outcome.line, 1) << c.name;
        // Columns count from 0 here, lines from 1, hence the different lower bounds.
        EXPECT_GE (outcome.column, 0) << c.name;
    }
}

TEST (ScriptNestingLimit, TheErrorPointsAtTheTokenThatWentTooDeep)
{
    const auto depth = ScriptParser::maxNestingDepth;
    // One bracket more than allowed. "x := " fills columns 0 to 4, so the first bracket is at
    // column 5 and the one over the limit at 5 + depth. With a limit of 3, the fourth bracket
    // would be at column 8.
    const auto outcome = parseWithThrowingListener (head + "x := " + repeat ("(", depth + 1) + "1" + repeat (")", depth + 1) + " End");

    ASSERT_FALSE (outcome.parsed);
    EXPECT_EQ (outcome.line, 3);
    EXPECT_EQ (outcome.column, 5 + depth);
    // The text counts columns from 1 while outcome.column counts from 0, so the same token appears
    // here as 6 + depth.
    EXPECT_EQ (outcome.message, "Syntax Error: Line 3, Col " + std::to_string (6 + depth)
                                  + ": Unexpected or unrecognized token: '('\nNesting deeper than "
                                  + std::to_string (depth) + " levels");
}

TEST (ScriptNestingLimit, NestingWithinTheLimitsParses)
{
    // Every construct at a depth that real scripts never reach but the limits allow.
    for (const auto& c : deepCases (48))
    {
        const auto outcome = parseWithThrowingListener (c.script);
        // True for every case but the two "unclosed" ones, whose missing closers are an error at
        // any depth.
        const bool expectedToParse = std::string (c.name).rfind ("unclosed", 0) != 0;

        EXPECT_EQ (outcome.parsed, expectedToParse) << c.name << ": " << outcome.message;
    }

    EXPECT_TRUE (parseWithThrowingListener (head + "x := " + repeat ("(", 250) + "1" + repeat (")", 250) + " End").parsed);
    // Chains and lists may be far longer than brackets may be deep: 3000 operators and 5000
    // elements must pass, though 100000 repeats fail above.
    EXPECT_TRUE (parseWithThrowingListener (head + "x := " + repeat ("a + ", 3000) + "1 End").parsed);
    EXPECT_TRUE (parseWithThrowingListener (head + "x := [" + repeat ("1, ", 5000) + "1] End").parsed);
    // Each statement closes before the next one opens, so 5000 in a row add no depth.
    EXPECT_TRUE (parseWithThrowingListener (head + repeat ("If x Then End ", 5000) + "End").parsed);
}

TEST (ScriptNestingLimit, WithoutAThrowingListenerTheParseStillEnds)
{
    // This listener only stores what it is told and returns, so the parser itself has to stop the
    // parse by throwing NestingLimitExceeded.
    RecordingErrorListener listener;
    ScriptParser parse (head + "x := " + repeat ("-", 100000) + "1 End");
    parse.addErrorListener (listener);

    try
    {
        parse.parseProgram();
        FAIL() << "a parse nested this deep must not finish";
    }
    catch (const NestingLimitExceeded& e)
    {
        EXPECT_EQ (e.getLine(), 3u);
        // The minus signs start at column 5, so the first one past the limit is maxNestingDepth
        // columns further on.
        EXPECT_EQ (e.getColumn(), static_cast<size_t> (5 + ScriptParser::maxNestingDepth));
    }

    // The listener must have heard of the error as well, once and not again for each level that is
    // left.
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (listener.reports[0].line, 3u);
}

} // namespace
} // namespace vux::script::test
