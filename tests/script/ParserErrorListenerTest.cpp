// The compile step's syntax error listener: the first report of lexer or parser ends the
// parse with a message that counts lines from the user's own text.
#include "ScriptParseHelpers.h"

#include <gtest/gtest.h>

namespace vux::script::test
{
namespace
{

const std::string preamble = "Builtin NoteTracker\nBuiltin Other\nFunction Abs(x : Double) Returns Double System\n";
constexpr int preambleLines = 3;

// Lines count from 1 and columns from 0, while the message shows both from 1. Column 4 therefore
// appears as "Col 5".
struct ListenerCase
{
    const char* script;
    int line;
    int column;
    const char* message;
};

// Names each table row in test listings after its script text.
void PrintTo (const ListenerCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString (std::string (c.script));
}

class SyntaxErrorMessages : public ::testing::TestWithParam<ListenerCase> {};

TEST_P (SyntaxErrorMessages, NameThePositionInTheUsersText)
{
    const auto& c = GetParam();
    const auto outcome = parseWithThrowingListener (preamble + c.script, preambleLines);

    // Stops here if the script was accepted, since there would be no error position or message to
    // compare.
    ASSERT_FALSE (outcome.parsed);
    EXPECT_EQ (outcome.line, c.line);
    EXPECT_EQ (outcome.column, c.column);
    EXPECT_EQ (outcome.message, c.message);
}

// The first and last rows fail in the parser, which can name the offending token. The middle two
// fail in the lexer, where no token exists yet, so the name stays blank and the raw characters
// follow. In "& " the lexer had already read on to the space when it gave up.
const ListenerCase listenerCases[] = {
    { "Var x : Int\nInitialization\n< End",
      3, 0, "Syntax Error: Line 3, Col 1: Unexpected or unrecognized token: '<'\n"
            "Extraneous input '<' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "Var x : Int\n    $",
      2, 4, "Syntax Error: Line 2, Col 5: Unexpected or unrecognized token: \n"
            "Token recognition error at: '$'" },
    { "Initialization x := 1 End\nInitialization x := & End",
      2, 20, "Syntax Error: Line 2, Col 21: Unexpected or unrecognized token: \n"
             "Token recognition error at: '& '" },
    { "Var C4 : Int",
      1, 4, "Syntax Error: Line 1, Col 5: Unexpected or unrecognized token: 'C4'\n"
            "Mismatched input 'C4' expecting Identifier" },
};

INSTANTIATE_TEST_SUITE_P (Table, SyntaxErrorMessages, ::testing::ValuesIn (listenerCases));

TEST (ParserErrorListener, AFaultInThePreambleIsMarkedAsAnInternalIssue)
{
    const auto outcome = parseWithThrowingListener ("Builtin\nBuiltin Other\n" "Var x : Int", 2);

    ASSERT_FALSE (outcome.parsed);
    EXPECT_EQ (outcome.line, 0);
    EXPECT_EQ (outcome.message,
               "Syntax Error: Line 0, Col 1: Unexpected or unrecognized token: 'Builtin'\n"
               "Extraneous input 'Builtin' expecting Identifier"
               "\n   Internal compilation issue: Please report this error to Vuxstage support! ");
}

TEST (ParserErrorListener, OnlyTheFirstErrorIsReported)
{
    ParserErrorListener listener;
    // Holds one fault for the parser and one for the lexer. The exception thrown at the first
    // report ends the parse, so the count cannot reach 2.
    ScriptParser parse ("Initialization x := 1 y End\nInitialization $ End");
    parse.addErrorListener (listener);

    EXPECT_THROW (parse.parseProgram(), VXSyntaxError);
    EXPECT_EQ (listener.getErrorCount(), 1);
}

TEST (ParserErrorListener, WithoutAThrowingListenerTheRuntimeRecoversAndReturnsATree)
{
    RecordingErrorListener listener;
    // The stray x := 1 between the two declarations is the only fault. Because the listener
    // returns instead of throwing, the parser skips past it, and both Var blocks are in the tree.
    ScriptParser parse ("Var x : Int x := 1\nVar y : Double");
    parse.addErrorListener (listener);

    auto* root = parse.parseProgram();

    ASSERT_NE (root, nullptr);
    EXPECT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (parse.getParser().getNumberOfSyntaxErrors(), 1u);
    EXPECT_EQ (root->block().size(), 2u);
}

TEST (ParserErrorListener, PredictionReportsAreWrittenOutAndDoNotStopTheParse)
{
    ::testing::internal::CaptureStdout();
    // After x := y, the text (z > 1) could be the arguments of a call or the next condition of the
    // Select. Only the Do behind it decides, which forces the longer prediction that gets
    // reported.
    const auto outcome = parseWithThrowingListener ("Initialization Select a == 1 Do x := y (z > 1) Do w := 2 End End");
    // Ends the capture before any check runs, so that failure messages reach the real output.
    const auto printed = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE (outcome.parsed) << outcome.message;
    EXPECT_NE (printed.find ("reportAttemptingFullContext\n"), std::string::npos) << printed;
}

TEST (ParserErrorListener, LongMessagesAreCutAtACharacterBoundary)
{
    // The text allows 1023 bytes before the terminator, and é takes the bytes with index 1022 and
    // 1023. Cutting at 1023 would leave half a character, so the whole é goes and 1022 bytes
    // remain.
    const std::string text = std::string (1022, 'a') + "\xC3\xA9" "tail"; // é straddles the last byte
    const VXSyntaxError error (text, 7, 3);

    EXPECT_EQ (std::string (error.what()), std::string (1022, 'a'));
    EXPECT_EQ (error.getLine(), 7);
    EXPECT_EQ (error.getColumn(), 3);

    const VXSyntaxError shortError ("fits", 1, 0);
    EXPECT_STREQ (shortError.what(), "fits");
}

} // namespace
} // namespace vux::script::test
