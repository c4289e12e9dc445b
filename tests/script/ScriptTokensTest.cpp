// How script text is cut into tokens: keyword spellings, note names, numbers, strings,
// comments, system-exclusive constants and the recovery after unreadable text.
#include "ScriptParseHelpers.h"

#include <gtest/gtest.h>

namespace vux::script::test
{
namespace
{

// One table row: a script text, the tokens it must give and the error messages expected in the
// order of their reporting.
struct LexCase
{
    const char* input;
    const char* tokens; // "Name:text" for each token before end of input, space separated
    std::vector<std::string> errors;
};

// Names each table row in test listings after its script text.
void PrintTo (const LexCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString (std::string (c.input));
}

// Has the same form as the expectations of a table row, so both parts can be compared directly.
struct LexResult
{
    std::string tokens;
    std::vector<std::string> errors;
};

// Cuts a text into tokens without parsing it. The recording listener does not throw, so lexing
// carries on after an error and one run yields both the surviving tokens and all the messages.
LexResult lex (const std::string& text)
{
    RecordingErrorListener listener;
    ScriptParser parse (text);
    parse.addErrorListener (listener);

    LexResult result;
    const auto& vocabulary = parse.getLexer().getVocabulary();

    for (auto* token : parse.readAllTokens())
    {
        // The end-of-input token closes the list and is left out, so an empty text gives an empty
        // string.
        if (token->getType() == antlr4::Token::EOF)
            break;

        if (! result.tokens.empty())
            result.tokens += ' ';

        // Token text goes in as it was written, so a string constant with blanks in it also puts
        // blanks into this joined form; the result is meant for comparison, not for splitting.
        result.tokens += vocabulary.getSymbolicName (token->getType()) + ":" + token->getText();
    }

    for (const auto& report : listener.reports)
        result.errors.push_back (report.message);

    return result;
}

// The table rows are the parameters, so each row runs and fails as a test of its own.
class ScriptTokens : public ::testing::TestWithParam<LexCase> {};

TEST_P (ScriptTokens, CutsTheTextAsTheLanguageSays)
{
    const auto& c = GetParam();
    const auto result = lex (c.input);

    // Both checks are non-fatal, so a row with wrong tokens still shows its error messages.
    EXPECT_EQ (result.tokens, c.tokens) << "input: " << c.input;
    EXPECT_EQ (result.errors, c.errors) << "input: " << c.input;
}

// An error message quotes all the text that is dropped, including the character at which the match
// broke. In "#F0 80 F7" the 8 is too large for a first digit, so "#F0 8" is lost and lexing
// resumes at "0", which becomes an Integer; F7 then reads as a note name. Line feeds and tabs
// appear in messages as a backslash and a letter, while a form feed appears as itself. Where a row
// splits a literal after a hex escape, the split keeps the following letter from being taken as
// another hex digit.
const LexCase lexCases[] = {
    // Keywords: first letter in either case, the rest exact; equal length favours the keyword.
    { "var Var VAR vAR Variable Variation", "Var:var Var:Var Identifier:VAR Identifier:vAR Identifier:Variable Variation:Variation", {} },
    { "In Int integer Into INT", "In:In Int:Int Int:integer Identifier:Into Identifier:INT", {} },
    { "Double double Float float", "Float:Double Float:double Identifier:Float Identifier:float", {} },
    { "adsr ADSR Adsr lfo LFO Lfo", "ADSRGenerator:adsr ADSRGenerator:ADSR Identifier:Adsr LFOGenerator:lfo LFOGenerator:LFO Identifier:Lfo", {} },
    { "oscMessageReceived OsCMessageReceived OSCMessageReceived OSCmessageReceived",
      "OSCMessageReceived:oscMessageReceived OSCMessageReceived:OsCMessageReceived OSCMessageReceived:OSCMessageReceived Identifier:OSCmessageReceived", {} },
    { "AfterTouchEvent afterTouchEvent AftertouchEvent PolyTouchEvent",
      "AftertouchEvent:AfterTouchEvent AftertouchEvent:afterTouchEvent Identifier:AftertouchEvent PolytouchEvent:PolyTouchEvent", {} },
    { "not Not ! and && or || != <>", "Not:not Not:Not Not:! And:and And:&& Or:or Or:|| NEQ:!= NEQ:<>", {} },
    { "Ramp SquareWave Builtin System Autotype", "RampGenerator:Ramp SquareWaveGenerator:SquareWave Builtin:Builtin System:System Autotype:Autotype", {} },

    // Note names win over identifiers, also where a subtraction was meant.
    { "C4 F#3 Bb0 C-1 Db-1 G8", "MidiNoteName:C4 MidiNoteName:F#3 MidiNoteName:Bb0 MidiNoteName:C-1 MidiNoteName:Db-1 MidiNoteName:G8", {} },
    { "A-1", "MidiNoteName:A-1", {} },
    { "A - 1", "Identifier:A Minus:- Integer:1", {} },
    { "c4 H2 C9 Cb C44", "Identifier:c4 Identifier:H2 Identifier:C9 Identifier:Cb Identifier:C44", {} },

    // Numbers: small "0x" only, no exponent, no leading or trailing point.
    { "0x1F", "Integer:0x1F", {} },
    { "0X1F", "Integer:0 Identifier:X1F", {} },
    { "12 1.5 1. .5", "Integer:12 Floating:1.5 Integer:1 Period:. Period:. Integer:5", {} },
    { "1..5 1e5", "Integer:1 DoubleDot:.. Integer:5 Integer:1 Identifier:e5", {} },

    // Punctuation.
    { "<= < == > >= .. ' , : = := . ( ) [ ] + - * / % ;",
      "LE:<= LT:< EQ:== GT:> GE:>= DoubleDot:.. Quote:' Comma:, Colon:: Equals:= Assign::= Period:. LeftParen:( "
      "RightParen:) LeftSquare:[ RightSquare:] Plus:+ Minus:- Multiply:* Divide:/ Modulo:% Semicolon:;", {} },

    // Strings keep their delimiters; only \" and \\ escape.
    { R"("a\"b" "c\\")", R"(StringConstant:"a\"b" StringConstant:"c\\")", {} },
    { "<<<a>>>>", "StringConstant:<<<a>>> GT:>", {} },
    { "<<<say \"hi\"\n>>> <<<>>>", "StringConstant:<<<say \"hi\"\n>>> StringConstant:<<<>>>", {} },
    { "<<< x", "LT:< LT:< LT:< Identifier:x", {} },
    { R"("a\n" x)", "", { R"(token recognition error at: '"a\n')", R"(token recognition error at: '" x')" } },
    { "\"abc\ndef", "Identifier:def", { "token recognition error at: '\"abc\\n'" } },

    // Comments and white space are dropped; block comments nest.
    { "/* a /* b */ c */ x", "Identifier:x", {} },
    { "/* a */ */", "Multiply:* Divide:/", {} },
    { "/* x", "Divide:/ Multiply:* Identifier:x", {} },
    { "// note\nx // more", "Identifier:x", {} },
    { "a\xC2\xA0" "b", "Identifier:a Identifier:b", {} },

    // System-exclusive constants: data bytes 00 to 7F, closed by the first F7.
    { "#F0 43 10 4C 00 00 7E 00 F7", "SysexConstant:#F0 43 10 4C 00 00 7E 00 F7", {} },
    { "#f0 7f f7", "SysexConstant:#f0 7f f7", {} },
    { "# F0 F7", "SysexConstant:# F0 F7", {} },
    { "#F04310F7", "SysexConstant:#F04310F7", {} },
    { "#F0 80 F7", "Integer:0 MidiNoteName:F7", { "token recognition error at: '#F0 8'" } },
    { "#F0 4 3 F7", "Integer:3 MidiNoteName:F7", { "token recognition error at: '#F0 4 '" } },
    { "#\tF0 F7", "MidiNoteName:F0 MidiNoteName:F7", { "token recognition error at: '#\\t'" } },

    // Unreadable characters are reported and dropped; lexing goes on behind them.
    { "& x", "Identifier:x", { "token recognition error at: '& '" } },
    { "$x", "Identifier:x", { "token recognition error at: '$'" } },
    { "a\fb", "Identifier:a Identifier:b", { "token recognition error at: '\f'" } },
    { "| ? {", "", { "token recognition error at: '| '", "token recognition error at: '?'", "token recognition error at: '{'" } },
};

// The values are copied from the array when the suite is set up; a new row needs no other change.
INSTANTIATE_TEST_SUITE_P (Table, ScriptTokens, ::testing::ValuesIn (lexCases));

TEST (ScriptTokenPositions, LinesAndColumnsFollowTheText)
{
    RecordingErrorListener listener;
    // The literal is split because "\xA0d" would be read as a single hex escape.
    ScriptParser parse ("a\n  /* one\ntwo */ b\r\n\tc\xC2\xA0" "d");
    parse.addErrorListener (listener);

    struct Expected { const char* text; size_t line; size_t column; };
    const Expected expected[] = { { "a", 1, 0 }, { "b", 3, 7 }, { "c", 4, 1 }, { "d", 4, 3 } };

    const auto tokens = parse.readAllTokens();
    // One more than the table for the end-of-input token. This check is fatal because the loop
    // below indexes the tokens by the table's size.
    ASSERT_EQ (tokens.size(), std::size (expected) + 1);

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (tokens[i]->getText(), expected[i].text);
        EXPECT_EQ (tokens[i]->getLine(), expected[i].line) << expected[i].text;
        EXPECT_EQ (tokens[i]->getCharPositionInLine(), expected[i].column) << expected[i].text;
        // Comments and white space yield no tokens at all here, so what remains is on the default
        // channel.
        EXPECT_EQ (tokens[i]->getChannel(), antlr4::Token::DEFAULT_CHANNEL);
    }

    EXPECT_EQ (tokens.back()->getType(), antlr4::Token::EOF);
    EXPECT_TRUE (listener.reports.empty());
}

TEST (ScriptTokenPositions, RecognitionErrorIsReportedAtTheStartOfTheFailedText)
{
    RecordingErrorListener listener;
    ScriptParser parse ("x\n  #F0 80 F7");
    parse.addErrorListener (listener);
    parse.readAllTokens();

    // Fatal, since the next checks read the first report.
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (listener.reports[0].line, 2u);
    EXPECT_EQ (listener.reports[0].column, 2u);
}

} // namespace
} // namespace vux::script::test

namespace vux::script::test
{
namespace
{

// Bytes that are not valid UTF-8 must not stop the text from being read. They matter only where
// the grammar has no place for them: inside a comment or a string the script still parses,
// elsewhere they give an ordinary syntax error with a position.
TEST (ScriptTextEncoding, MalformedUtf8IsReadAsReplacementCharacters)
{
    // The UTF-8 form of U+FFFD, the Unicode replacement character.
    const std::string replacement = "\xEF\xBF\xBD";

    // The position is compared only for scripts that must fail; the zeros in the other rows are
    // fillers.
    struct Case { std::string text; bool parses; int line; int column; };
    const Case cases[] = {
        { "Var x : Int\nInitialization x := \xFF End", false, 2, 20 },   // a Latin-1 byte
        { "Var x : Int \xC3", false, 1, 12 },                              // cut sequence at the end
        { "Var x : Int \xC0\xAF", false, 1, 12 },                          // overlong "/"
        { "Var x : Int // \xE9t\xE9\nVar y : Int", true, 0, 0 },           // Latin-1 in a comment
        { "Initialization x := \"\xED\xA0\x80\" End", true, 0, 0 },       // a surrogate in a string
        { "Var \xF0\x9F\x8E\xB9 : Int", false, 1, 4 },                    // valid, but no identifier
    };

    for (const auto& c : cases)
    {
        // The listener throws at the first error, so the outcome describes that one even if more
        // would follow.
        const auto outcome = parseWithThrowingListener (c.text);

        EXPECT_EQ (outcome.parsed, c.parses) << c.text << "\n" << outcome.message;

        if (! c.parses)
        {
            EXPECT_EQ (outcome.line, c.line) << c.text;
            EXPECT_EQ (outcome.column, c.column) << c.text;
            // A reverse search limited to position 0 is a test for a prefix. The rest of the
            // sentence quotes the failed text, which differs from row to row.
            EXPECT_EQ (runtimeSentence (outcome.message).rfind ("Token recognition error at: '", 0), 0u) << outcome.message;
        }
    }

    // One bad byte becomes exactly one replacement character in the quoted text.
    EXPECT_EQ (runtimeSentence (parseWithThrowingListener ("Var x : Int \xFF").message),
               "Token recognition error at: '" + replacement + "'");
}

} // namespace
} // namespace vux::script::test
