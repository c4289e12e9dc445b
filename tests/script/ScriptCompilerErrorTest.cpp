/*
 * Compiles faulty scripts and checks how the refusal is reported. Most faults are rows of
 * errorCases, which a parameterised test hands one by one to expectCompileError. The separate
 * tests cover what a row cannot express: errors without a position, faults in the prelude, syntax
 * errors, cut messages and a fresh compile after a failed one. Lines are counted from the start of
 * the user's script, not of the prelude placed before it. Columns count from 0 in the table but
 * from 1 in the message text, so a fault at column 16 reads "Col 17".
 */
#include "ScriptCompilerTestSupport.h"

// Scripts the compiler refuses, with the text, line and column the user is shown.

namespace vux::script::test
{
namespace
{

// Each row holds the script, the line, the column and the text. In "var NoteTracker : Integer" the
// name follows four characters, so its column is 4. The position is that of the part at fault: 5 +
// "x" is reported at the plus sign, column 22, while a refused assignment such as w1 = w2 is
// reported at its start, column 16. Sizes 129 and 0x81 are the same first value over the limit,
// and the twenty-digit size shows that a number too large for an int is still reported as too big.
// Changing the spacing of a script moves its expected column.
const CompileErrorCase errorCases[] = {
    { "var NoteTracker : Integer", 1, 4, "Identifier 'NoteTracker' already defined" },
    { "var s : String\nFunction main() s = 5 + \"x\" End", 2, 22, "Types are not compatible" },
    { "var a : Integer[129]", 1, 16, "Array too big (current limit is 128" },
    { "var a : Integer[0x81]", 1, 16, "Array too big (current limit is 128" },
    { "var a : Integer[99999999999999999999]", 1, 16, "Array too big (current limit is 128" },
    { "var a : Integer[0]", 1, 16, "Array size must be greater than 0" },
    { "Function f(a : Integer, b : Integer) End\nFunction main() f() End", 2, 16, "The function 'f' requires 2 argument(s)" },
    { "Function f(a : Integer, b : Integer) End\nFunction main() f(1) End", 2, 16, "Not enough actual arguments" },
    { "Function f(a : Integer) End\nFunction main() f(1, 2) End", 2, 21, "Too many actual parameters" },
    { "Function f(a : Integer) End\nFunction main() f(1.5) End", 2, 18, "Argument type mismatch" },
    { "var result : Integer\nFunction f() Returns Integer result = 1 End", 2, 0, "'result' is not allowed as a formal parameter name" },
    { "Function f(result : Integer) Returns Integer End", 1, 0, "'result' is not allowed as a formal parameter name" },
    { "Function f(a : Integer, a : Double) End", 1, 24, "Identifier already exists in formal parameter list" },
    // Not in front of a number negates the number: the value stays a number, never a truth value.
    { "var b : Boolean\nFunction main() b = Not 0 End", 2, 20, "Types are not compatible" },
    { "var s : String\nFunction main() s = -\"x\" End", 2, 20, "Cannot apply unary operator to this expression" },
    { "var r : Integer\nFunction main() r = G#8 End", 2, 20, "Note is outside the available MIDI range" },
    { "var r : Integer\nFunction main() r = Ab8 End", 2, 20, "Note is outside the available MIDI range" },
    { "var r : Integer\nFunction main() r = Cb-2 End", 2, 20, "Note is outside the available MIDI range" },
    { "var d : Integer Array\nFunction main() d.Size() End", 2, 16, "No assignment found for function that returns a value" },
    { "Function main() Twice(2) End", 1, 16, "No assignment found for function that returns a value" },
    { "Function main() q.Size() End", 1, 16, "Object not defined: q" },
    { "var w1, w2 : Widget\nFunction main() w1 = w2 End", 2, 16, "Variables of type ST_Widget cannot be assigned" },
    { "var t, u : NoteTracker\nFunction main() t = u End", 2, 16, "Variables of type ST_Dynamic cannot be assigned" },
    { "var n : NoteMessage[2]\nvar m : MidiMessage\nFunction main() m = n[0] End", 3, 20,
      "Elements of an array of type ST_A_Note cannot be read" },
    { "var n : Block Array", 1, 8, "Declarations of this type are not allowed" },
    { "var n : NoteMessage[2]\nvar m : NoteMessage\nFunction main() n[0] = m End", 3, 16,
      "Elements of an array of type ST_A_Note cannot be assigned" },
    { "var g, h : ADSR Array\nFunction main() h = [g] End", 2, 21, "Type ST_A_ADSR not allowed here" },
    { "Function f(g : Generator) Returns Integer result = Size([g]) End", 1, 57, "Type ST_Generator not allowed here" },
    { "var d : Integer Array\nFunction main() d = [1, \"a\"] End", 2, 24, "Array expression cannot have mixed types" },
    { "var d : Integer Array\nFunction main() d = [Twice(1), 2.5] End", 2, 31, "Array expression cannot have mixed types" },
    { "Function main() Write(1) End", 1, 16, "Write is not supported: use a built-in function to print" },
    { "Function main() x = 1 y = 2 End", 1, 16, "Variable not found: x" },
    { "Function main() main = 1 End", 1, 16, "Identifier is not a variable" },
    { "var r : Integer\nFunction main() r = main End", 2, 20, "Wrong kind of identifier: main" },
    { "var r : Integer\nFunction main() r = zz End", 2, 20, "Identifier not declared: zz" },
    { "var s : String\nFunction main() s = 'zz End", 2, 21, "Identifier not declared: zz" },
    { "var r : Integer\nFunction main() r = Twice End", 2, 20, "Wrong kind of identifier: Twice" },
    { "Function main() zz() End", 1, 16, "Unknown identifer: zz" },
    { "var r : Integer\nFunction main() r() End", 2, 16, "Identifier is not a function: r" },
    { "Function main() Var w : Widget\n End", 1, 24, "Local declarations of this type are not allowed" },
    { "var l : LFO", 1, 8, "LFOs are not yet implemented" },
    { "Function main() While 1 Do End End", 1, 22, "Test expression must be boolean" },
    { "var r : Integer\nFunction main() r = If 1 Then 2 Else 3 End End", 2, 23, "Expression must be boolean" },
    { "var r : Integer\nFunction main() r = If True Then 2 Else 3.0 End End", 2, 40, "Expression types must match" },
    { "var r : Integer\nFunction main() r = 1.5 End", 2, 20, "Types are not compatible" },
    { "var m : MidiMessage\nvar n : NoteMessage\nFunction main() n = m End", 3, 20, "Types are not compatible" },
    { "var w : Widget\nvar s : String\nFunction main() s = w End", 3, 20, "Incompatible types" },
    { "var a : Integer[2]\nvar r : Integer\nFunction main() r = a[1.5] End", 3, 22, "Expected ST_Integer type" },
    { "var r : Integer\nFunction main() r = r[0] End", 2, 21, "Identifier is not an array type" },
    { "var a, b : Integer[2]\nFunction main() a = b End", 2, 20, "Cannot assign to non-dynamic array" },
    { "var t : Whatever", 1, 8, "Type not found: Whatever" },
    { "var r : Integer\nvar t : r", 2, 8, "Type not found: r" },
    { "var t : NoteTracker[2]", 1, 8, "The type ST_Dynamic is not allowed here" },
    { "var t : Array", 1, 8, "The type ST_AnyArray is not allowed here" },
    { "var x, x : Integer", 1, 11, "Identifier already declared: x" },
    { "var p : Parameter", 1, 4, "Allowed in scriptor plugin only. Plugin parameter declarations" },
    { "Builtin NoteTracker", 1, 8, "Identifier already exists: NoteTracker" },
    { "Function f(x : Whatever) End", 1, 15, "Unknown type: Whatever" },
    { "var r : Integer\nFunction f(x : r) End", 2, 15, "Identifier is not a type: r" },
    { "Function f(x : Parameter) End", 1, 15, "Allowed in scriptor plugin only. " },
    { "Function f() Returns Widget End", 1, 21, "The type ST_Widget is not allowed here" },
    { "Function f() Returns Whatever End", 1, 21, "Unknown function return type" },
    { "Function f() End\nFunction f() End", 2, 9, "Identifier already declared" },
    { "Function Twice(x : Integer) system", 1, 9, "Function 'Twice'already declared" },
    { "Function Twice(x : Integer) Returns Integer result = x End", 1, 9, "Identifier already declared" },
    { "var b : Boolean\nvar n : NoteMessage\nFunction main() b = n In [1.0 .. 2.0] End", 3, 20, "Type mismatch" },
    { "var b : Boolean\nFunction main() b = \"a\" In [\"a\" .. \"b\"] End", 2, 20, "This type not supported for ranges" },
    { "var b : Boolean\nFunction main() b = 1 In [1 .. 2.0] End", 2, 31, "Range expression types must match" },
};

// The fixture holds no state; it only gives the tests their CompileErrorCase parameter.
class ScriptErrors : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P (ScriptErrors, NameTheFaultAndItsPositionInTheUsersText)
{
    expectCompileError (GetParam());
}

// GoogleTest names these tests with the prefix Table/ and the row's index, which keeps them apart
// from the plain ScriptErrors tests below. A row added in the middle renumbers those after it, so
// new rows at the end keep existing test filters valid.
INSTANTIATE_TEST_SUITE_P (Table, ScriptErrors, ::testing::ValuesIn (errorCases));

// Operators without an instruction for their operand types: the compile ends without a position.
TEST (ScriptErrors, OperatorsWithoutAnInstructionEndTheCompileWithoutAPosition)
{
    // Compare 5 + "x" in the table, which is refused with a position. The message here is compared
    // whole: it has no "Line, Col" prefix and ends with a line break. True + False is refused as
    // well, although True is pushed as the integer 1.
    const char* const scripts[] = {
        "var s : String\nFunction main() s = \"a\" - \"b\" End",
        "var d : Double\nFunction main() d = 7.0 % 2 End",
        "var w1, w2 : Widget\nvar b : Boolean\nFunction main() b = w1 < w2 End",
        "var g1, g2 : Ramp\nvar b : Boolean\nFunction main() b = g1 == g2 End",
        "var m1, m2 : MidiMessage\nvar b : Boolean\nFunction main() b = m1 == m2 End",
        "var b : Boolean\nFunction main() b = True + False End",
        "var r : Integer\nFunction f() End\nFunction main() r = f() + f() End",
    };

    for (auto* script : scripts)
    {
        // All scripts share one test, so each check prints its script to show which one failed.
        const auto outcome = ScriptCompiler::compile (testPrelude(), script);
        EXPECT_FALSE (outcome.compiled) << script;
        EXPECT_EQ (outcome.message, "Operator cannot be applied to these types\n") << script;
        EXPECT_FALSE (outcome.hasPosition) << script;
    }
}

TEST (ScriptErrors, AFaultInThePreludeIsMarkedAsAnInternalIssue)
{
    const auto prelude = testPrelude() + "function Twice(x : Integer) system\n";
    const auto outcome = ScriptCompiler::compile (prelude, "var x : Integer");

    ASSERT_FALSE (outcome.compiled);
    EXPECT_EQ (outcome.line, 0);
    EXPECT_TRUE (outcome.message.startsWith ("Semantic error: Line 0, Col 10: Function 'Twice'already declared"));
    EXPECT_TRUE (outcome.message.endsWith ("\n   Internal compilation issue: Please report this error to Vuxstage support! "));
}

TEST (ScriptErrors, SyntaxErrorsCountLinesAfterThePrelude)
{
    // The lexer cannot make a token of the @, so nothing follows the colon in the message. In the
    // parser case below, End is a valid token in the wrong place and is quoted.
    const auto lexerFault = ScriptCompiler::compile (testPrelude(), "var x : Integer\n@");
    ASSERT_FALSE (lexerFault.compiled);
    EXPECT_TRUE (lexerFault.message.startsWith ("Syntax Error: Line 2, Col 1: Unexpected or unrecognized token: \n"))
        << lexerFault.message;

    const auto parserFault = ScriptCompiler::compile (testPrelude(), "var x : Integer\n\nEnd");
    ASSERT_FALSE (parserFault.compiled);
    EXPECT_TRUE (parserFault.message.startsWith ("Syntax Error: Line 3, Col 1: Unexpected or unrecognized token: 'End'\n"))
        << parserFault.message;
    EXPECT_EQ (parserFault.line, 3);
}

TEST (ScriptErrors, LongMessagesAreCutToTheMessageBuffer)
{
    // The name alone is far longer than the limit, so the message must be cut. 1023 bytes are
    // left, one less than 1024, as the terminating zero is not counted. The end is what gets lost:
    // the position and the start of the text survive. The name is plain ASCII, so the cut cannot
    // split a character.
    const auto name = juce::String::repeatedString ("q", 3000);
    const auto outcome = ScriptCompiler::compile (testPrelude(), "Function main() " + name + " = 1 End");

    ASSERT_FALSE (outcome.compiled);
    EXPECT_EQ (outcome.message.getNumBytesAsUTF8(), 1023u);
    EXPECT_TRUE (outcome.message.startsWith ("Semantic error: Line 1, Col 17: Variable not found: qqq"));
}

TEST (ScriptErrors, AGeneratorIsDiscardedAfterAnErrorButTheNextCompileStartsClean)
{
    // Both scripts assign to x, and only the second declares it. The first outcome is still alive
    // during the second compile, so an error count or symbol shared between the two would show up
    // in the checks below.
    const auto failed = ScriptCompiler::compile (testPrelude(), "Function main() x = 1 End");
    ASSERT_FALSE (failed.compiled);

    const auto fine = ScriptCompiler::compile (testPrelude(), "var x : Integer\nFunction main() x = 1 End");
    ASSERT_TRUE (fine.compiled) << fine.message;
    EXPECT_EQ (fine.generator->getErrorCount(), 0);
}

} // namespace
} // namespace vux::script::test
