/*
 * Checks the language by its results: each row of a table holds a small script, which is compiled,
 * run through main() and judged by the text of one global. The parameterised test makes a separate
 * script object for each row, so rows share no state and can be added or reordered freely. Two
 * further tests look at the compiled program instead of a run: where globals are placed in memory,
 * and that the name of an object type is kept among the string constants.
 */
#include "ScriptCompilerTestSupport.h"

// Scripts compiled and run in the virtual machine: each case calls main() and reads a global.

namespace vux::script::test
{
namespace
{

// One row of the table. The members point to string literals, which live as long as the program,
// so copying a row is cheap and leaves nothing dangling.
struct RunCase
{
    // Names the case in test output, through PrintTo and the failure message.
    const char* what;
    // Source text in UTF-8. It must define main without parameters, since the test calls it by
    // that name and passes nothing.
    const char* script;
    // The global to read after the run; it has to be declared in the script.
    const char* global;
    // Compared as text, in the form valueOf gives: a Boolean reads "1" or "0" and a Double of two
    // reads "2". Inside a script, joining a Boolean to a string gives "True" instead.
    const char* expected;
};

// Some rows fix behaviour that is easy to change by accident. In 7 % 3 + 10 / 0 - 2147483647 the
// remainder is 1 and the result must be 1 too, so 10 / 0 has to give 2147483647 rather than an
// error, and the sum has to wrap around in 32 bits. The note names add up to 60 + 0 + 127 = 187.
// Backslashes are doubled once more for C++: four of them here are two in the script.
const RunCase runCases[] = {
    { "string plus number", "var s : String\nFunction main() s = \"x\" + 5 End", "s", "x5" },
    { "string plus double and boolean", "var s : String\nFunction main() s = \"v\" + 1.5 + True End", "s", "v1.5True" },
    { "while sums", "var i, total : Integer\nFunction main() i = 0; total = 0\n While i < 5 Do total = total + i; i = i + 1 End End",
      "total", "10" },
    { "while never entered", "var total : Integer\nFunction main() total = 7 While False Do total = 1 End End", "total", "7" },
    { "for counts", "var i, total : Integer\nFunction main() total = 0 For i = 0; i < 4; i = i + 1 Do total = total + 3 End End",
      "total", "12" },
    { "for with a local counter",
      "var total : Integer\nFunction main() Var k : Integer\n total = 1 For k = 1; k <= 5; k = k + 1 Do total = total * k End End",
      "total", "120" },
    { "select takes the first true", "var i, r : Integer\nFunction main() i = 2\n Select i == 1 Do r = 10 i == 2 Do r = 20 True Do r = 30 End End",
      "r", "20" },
    { "select falls through", "var r : Integer\nFunction main() r = 5 Select r == 1 Do r = 10 r == 2 Do r = 20 End End", "r", "5" },
    { "if then", "var r : Integer\nFunction main() r = 1 If r == 1 Then r = 2 End End", "r", "2" },
    { "if else", "var r : Integer\nFunction main() r = 3 If r == 1 Then r = 2 Else r = 9 End End", "r", "9" },
    { "if elsif", "var r : Integer\nFunction main() r = 3 If r == 1 Then r = 2 Elsif r == 3 Then r = 4 Else r = 9 End End", "r", "4" },
    { "if elsif falls to else", "var r : Integer\nFunction main() r = 7 If r == 1 Then r = 2 Elsif r == 3 Then r = 4 Else r = 9 End End",
      "r", "9" },
    { "if elsif without else", "var r : Integer\nFunction main() r = 7 If r == 1 Then r = 2 Elsif r == 3 Then r = 4 End End", "r", "7" },
    { "conditional expression", "var r : Integer\nFunction main() r = If 2 > 1 Then 5 Else 6 End End", "r", "5" },
    { "integer widens to double", "var d : Double\nFunction main() d = 3 d = d / 2 End", "d", "1.5" },
    { "double plus integer", "var d : Double\nFunction main() d = 1.5 + 2 End", "d", "3.5" },
    { "unary minus", "var r : Integer\nFunction main() r = -5 + 2 End", "r", "-3" },
    { "not of a comparison", "var b : Boolean\nFunction main() b = Not (1 > 2) End", "b", "1" },
    { "not of false is true", "var b : Boolean\nFunction main() b = !False End", "b", "1" },
    { "minus of a truth value negates it", "var b : Boolean\nFunction main() b = -True End", "b", "0" },
    { "minus of false is true", "var b : Boolean\nFunction main() b = -(2 < 1) End", "b", "1" },
    { "not of an integer negates it", "var r : Integer\nFunction main() r = Not 5 End", "r", "-5" },
    { "not of a double negates it", "var d : Double\nFunction main() d = Not 1.5 + 4 End", "d", "2.5" },
    { "and or", "var b : Boolean\nFunction main() b = (1 < 2 And 2 < 1) Or 3 == 3 End", "b", "1" },
    { "range test", "var b : Boolean\nFunction main() b = 5 In [1 .. 10] End", "b", "1" },
    { "range test outside", "var b : Boolean\nFunction main() b = 11 In [1 .. 10] End", "b", "0" },
    { "note number in a range", "var n : NoteMessage\nvar b : Boolean\nFunction main() b = n In [C3 .. C3] End", "b", "1" },
    { "sysex equality", "var x, y : SysexMessage\nvar b : Boolean\nFunction main() x = #F0 01 F7 y = #F001F7 b = x == y End", "b", "1" },
    { "double range", "var b : Boolean\nFunction main() b = 0.5 In [0.0 .. 1.0] End", "b", "1" },
    { "modulo and division by zero", "var r : Integer\nFunction main() r = 7 % 3 + 10 / 0 - 2147483647 End", "r", "1" },
    { "hexadecimal constant", "var r : Integer\nFunction main() r = 0x10 End", "r", "16" },
    { "note names", "var r : Integer\nFunction main() r = C3 + C-2 + G8 End", "r", "187" },
    { "string comparison", "var b : Boolean\nFunction main() b = \"abc\" < \"abd\" End", "b", "1" },
    { "backslashes are dropped", "var s : String\nFunction main() s = \"a\\\\b\\\"c\" End", "s", "ab\"c" },
    { "raw strings keep backslashes", "var s : String\nFunction main() s = <<<a\\b>>> End", "s", "a\\b" },
    { "sysex constant", "var x : SysexMessage\nvar s : String\nFunction main() x = # f0 7e 01 F7 s = \"\" + x End", "s", "F07E01F7" },
    { "quoted name", "var s : String\nFunction main() s = 'main End", "s", "main" },
    { "fixed array", "var a : Integer[4]\nvar r : Integer\nFunction main() a[0] = 5 a[1] = a[0] * 2 r = a[1] End", "r", "10" },
    { "array literal into a dynamic array", "var d : Integer Array\nvar r : Integer\nFunction main() d = [1, 2, 3] r = d[2] + Size(d) End",
      "r", "6" },
    { "array literal widens integers", "var d : Double Array\nvar r : Double\nFunction main() d = [1.5, 2] r = d[1] End", "r", "2" },
    { "string array literal", "var d : String Array\nvar s : String\nFunction main() d = [\"a\", \"b\"] s = d[0] + d[1] End", "s", "ab" },
    { "array parameter reads the array",
      "var r : Integer\nFunction sum(a : Integer Array) Returns Integer Var i : Integer\n"
      " result = 0 For i = 0; i < Size(a); i = i + 1 Do result = result + a[i] End End\n"
      "Function main() r = sum([1, 2, 3]) End",
      "r", "6" },
    { "any-array parameter", "var r : Integer\nFunction count(a : Array) Autotype Returns Integer result = Size(a) End\n"
                             "Function main() r = count([True, False]) End", "r", "2" },
    { "function arguments widen", "var d : Double\nFunction add(a : Integer, b : Double) Returns Double result = b + a End\n"
                                  "Function main() d = add(2, 1) End", "d", "3" },
    { "recursion", "var r : Integer\nFunction fact(n : Integer) Returns Integer\n"
                   " If n <= 1 Then result = 1 Else result = n * fact(n - 1) End End\nFunction main() r = fact(5) End",
      "r", "120" },
    { "string result", "var s : String\nFunction greet(who : String) Returns String result = \"hi \" + who End\n"
                       "Function main() s = greet(\"you\") + \"!\" End", "s", "hi you!" },
    { "array result", "var r : Integer\nFunction three() Returns Integer Array result = [7, 8, 9] End\n"
                      "Function main() Var d : Integer Array\n d = three() r = d[1] End", "r", "8" },
    { "procedure and built-in calls", "var r : Integer\nFunction set(v : Integer) r = Twice(v) End\nFunction main() set(21) End",
      "r", "42" },
    { "method call form", "var r : Integer\nvar d : Integer Array\nFunction main() d = [4, 5] r = d.Size() End", "r", "2" },
    { "local string", "var s : String\nFunction main() Var t : String\n t = \"lo\" s = t + t End", "s", "lolo" },
    { "text built in a loop", "var s : String\nFunction main() Var i : Integer\n s = \"\" For i = 0; i < 12; i = i + 1 Do s = s + i End End",
      "s", "01234567891011" },
    { "text appended to itself", "var s : String\nFunction main() s = \"ab\" s = s + s s = s + s End", "s", "abababab" },
    { "text put in front", "var s, t : String\nFunction main() t = \"<\" s = \"x\" s = t + s s = s + t End", "s", "<x<" },
    { "a copy keeps its text when the original grows",
      "var s, t : String\nFunction main() s = \"a\" s = s + \"b\" t = s s = s + \"c\" s = t + \"|\" + s End", "s", "ab|abc" },
    { "text appended in a function's local",
      "var s : String\nFunction main() Var t : String\n t = \"\" t = t + \"\xc3\xa9\" t = t + \"!\" s = t End", "s", "\xc3\xa9!" },
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of RunCase; without
// it, a failing row would be shown as raw bytes.
void PrintTo (const RunCase& c, std::ostream* os) { *os << c.what; }

// Empty on purpose of the framework: it only ties the row type to the tests, and each test builds
// its own script.
class ScriptRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P (ScriptRuns, LeaveTheExpectedGlobalValue)
{
    const auto& c = GetParam();
    // The conversion is explicit because one row contains an accented letter as UTF-8 bytes, which
    // the plain constructor of juce::String does not accept.
    CompiledScript script (juce::String::fromUTF8 (c.script));
    // Ends the test at once, since there is no program to call when compiling failed; the message
    // says why.
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    script.call ("main");
    // The expected text is converted in the same way as the script, so that accented letters
    // compare equal.
    EXPECT_EQ (script.valueOf (c.global), juce::String::fromUTF8 (c.expected)) << c.what;
}

// The prefix makes this suite Table/ScriptRuns, which keeps its rows apart from the plain tests
// below that use the name ScriptRuns.
INSTANTIATE_TEST_SUITE_P (Table, ScriptRuns, ::testing::ValuesIn (runCases));

// Addresses are byte offsets into the global data, and each variable starts where the one before
// it ends.
TEST (ScriptRuns, GlobalsAreLaidOutInDeclarationOrder)
{
    CompiledScript script ("var i : Integer\nvar d : Double\nvar n : NoteMessage\nvar last : Boolean");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    EXPECT_EQ (script.global ("i")->address, 0);
    // The Double follows the four bytes of the Integer directly, with no padding up to a multiple
    // of eight.
    EXPECT_EQ (script.global ("d")->address, 4);
    EXPECT_EQ (script.global ("n")->address, 12);
    // The NoteMessage takes 24 bytes, from 12 up to 36.
    EXPECT_EQ (script.global ("last")->address, 36);
    // The Boolean fills four bytes like an Integer, so the total is 36 + 4 = 40.
    EXPECT_EQ (script.outcome.program.dataSize, 40);
}

// Joining t to a string also shows that the compiler accepts such an object as text, although
// nothing is executed.
TEST (ScriptRuns, NamedObjectTypesAreCreatedByTheirTypeName)
{
    // Not run: the objects' factories come with the host.
    const auto outcome = ScriptCompiler::compile (testPrelude(), "var t : NoteTracker\nvar s : String\nFunction main() s = \"\" + t End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    // The type name has to travel with the program as a string, because that is what the object is
    // created by when the program runs.
    const auto& constants = outcome.program.stringConstants;
    EXPECT_TRUE (constants.contains ("NoteTracker"));
}

} // namespace
} // namespace vux::script::test
