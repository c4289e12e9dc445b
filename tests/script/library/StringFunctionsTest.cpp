/*
 * Most rows run a one-statement script and compare one of its variables with an expected text, or
 * with the error that ended the run. Number formatting is also called directly from C++, so that
 * infinities, subnormals and huge digit counts can be passed in. The last test builds a loop that
 * grows a string until the engine stops it, then reads back what the script had stored before the
 * error.
 */
#include "LibraryTestSupport.h"

#include "script/library/StringFunctions.h"

// The String functions, counted in characters: cuts at occurrences, copies, searches,
// replacements, trimming, and the number formats of DoubleToString up to their extremes.

namespace vux::test
{
namespace
{

// Shared declarations for the table rows. Each C++ name equals the script variable it declares, so
// a row starts with s and names "s" again in its third field as the variable to read.
const char* const s = "var s : String";
const char* const r = "var r : Integer";

// Positions and counts outside the text are cut to it: copying 10 characters from position 4 of a
// six-character text gives the last two, and replacing at -4 with count -1 inserts at the front. A
// choice list differs, since an empty one or a value that is not a number ends the run with an
// index error.
TEST (StringFunctions, CutSearchReplaceAndMeasureByCharacters)
{
    // The fields are declarations, statement, variable to read and expected text or error. An é is
    // one character in two UTF-8 bytes, so the x after two of them is found at 2, not 4. When the
    // separator does not occur, StringAfterFirstOccurence gives an empty string, but
    // StringAfterLastOccurence and both StringUpTo functions give the whole text.
    const ScriptCase cases[] = {
        { s, "s = MapValueToDiscreteString(0.0, [\"a\", \"b\", \"c\"])", "s", "a" },
        { s, "s = MapValueToDiscreteString(0.34, [\"a\", \"b\", \"c\"])", "s", "b" },
        { s, "s = MapValueToDiscreteString(0.999, [\"a\", \"b\", \"c\"])", "s", "c" },
        { s, "s = MapValueToDiscreteString(5.0, [\"a\", \"b\", \"c\"])", "s", "c" },
        { s, "s = MapValueToDiscreteString(-1.0, [\"a\", \"b\", \"c\"])", "s", "a" },
        { "var s : String\nvar none : String Array", "s = MapValueToDiscreteString(0.5, none)", "s", "Array index out of bounds" },
        { s, "s = MapValueToDiscreteString(Sqrt(-1), [\"a\"])", "s", "Array index out of bounds" },
        { s, "s = BoolToString(0) + BoolToString(-1) + BoolToString(1)", "s", "falsefalsetrue" },
        { s, "s = StringAfterFirstOccurence(\"a=b=c\", \"=\", True, False)", "s", "=b=c" },
        { s, "s = StringAfterFirstOccurence(\"a=b=c\", \"x\", False, False)", "s", "" },
        { s, "s = StringAfterFirstOccurence(\"aXb\", \"x\", False, True)", "s", "b" },
        { s, "s = StringAfterFirstOccurence(\"abc\", \"\", False, False)", "s", "abc" },
        { s, "s = StringUpToFirstOccurence(\"a=b=c\", \"=\", False, False)", "s", "a" },
        { s, "s = StringUpToFirstOccurence(\"a=b=c\", \"x\", False, False)", "s", "a=b=c" },
        { s, "s = StringUpToFirstOccurence(\"abc\", \"\", False, False)", "s", "" },
        { s, "s = StringUpToLastOccurence(\"a=b=c\", \"x\", False, False)", "s", "a=b=c" },
        { s, "s = StringUpToLastOccurence(\"a=b=c\", \"=\", True, False)", "s", "a=b=" },
        { s, "s = StringAfterLastOccurence(\"a=b=c\", \"x\", False, False)", "s", "a=b=c" },
        { s, "s = StringAfterLastOccurence(\"\xc3\xa9=\xc3\xa9\", \"=\", True, False)", "s", "=\xc3\xa9" },
        { s, "s = CopySubstring(\"abcdef\", 4, 10)", "s", "ef" },
        { s, "s = CopySubstring(\"abcdef\", 2, 0)", "s", "" },
        { s, "s = CopySubstring(\"abcdef\", 9, 2)", "s", "" },
        { s, "s = CopySubstring(\"abcdef\", 2147483647, 2147483647)", "s", "" },
        { s, "s = CopySubstring(\"\xc3\xa9t\xc3\xa9\", 1, 2)", "s", "t\xc3\xa9" },
        { r, "r = IndexOfSubstring(\"Hello\", \"LL\", True)", "r", "-1" },
        { r, "r = IndexOfSubstring(\"Hello\", \"\", True)", "r", "0" },
        { r, "r = IndexOfSubstring(\"\xc3\xa9\xc3\xa9x\", \"x\", True)", "r", "2" },
        { s, "s = ReplaceString(\"aAa\", \"a\", \"b\", False)", "s", "bbb" },
        { s, "s = ReplaceString(\"aa\", \"a\", \"aa\", True)", "s", "aaaa" },
        { s, "s = ReplaceString(\"abc\", \"\", \"x\", True)", "s", "abc" },
        { s, "s = ReplaceString(\"\xc3\xa9-\xc3\xa9\", \"\xc3\xa9\", \"e\", True)", "s", "e-e" },
        { s, "s = ReplaceStringSection(\"abc\", 10, 1, \"X\")", "s", "abcX" },
        { s, "s = ReplaceStringSection(\"abc\", 0, 3, \"Z\")", "s", "Z" },
        { s, "s = ReplaceStringSection(\"abc\", -4, -1, \"Z\")", "s", "Zabc" },
        { s, "s = TrimString(\"\t x y \x0b\x0c\")", "s", "x y" },
        { s, "s = TrimString(\"\xc2\xa0x\")", "s", "\xc2\xa0x" },
        { r, "r = Length(\"\xc3\xa9\")", "r", "1" },
        { s, "s = IntToString(-2147483647 - 1)", "s", "-2147483648" },
    };

    expectCases (cases);
}

// Zero or fewer places round to a whole number, halves going away from zero. A small positive
// count gives fixed decimals padded with zeros. Very large values or counts give significant
// digits without padding, with an exponent where needed.
TEST (StringFunctions, DoubleToStringKeepsItsThreeFormsAndTheirLimits)
{
    struct Case { double value; int places; const char* text; };
    // The whole-number form is bound to the 64-bit range: -9.0e18 still fits, while 1.0e300,
    // infinity and NaN all give the lowest 64-bit value. With decimals asked for, 1.0e19 is still
    // written out in full and 1.0e20 takes an exponent.
    const Case cases[] = {
        { 2.5, 0, "3" },
        { -2.5, 0, "-3" },
        { 3.14159, 2, "3.14" },
        { -0.001, 2, "-0.00" },
        { 0.5, 1, "0.5" },
        { 2.0, 3, "2.000" },
        { 0.05, 6, "0.050000" },
        { 1.0e300, 0, "-9223372036854775808" },
        { std::numeric_limits<double>::infinity(), -4, "-9223372036854775808" },
        { std::numeric_limits<double>::quiet_NaN(), 0, "-9223372036854775808" },
        { -9.0e18, 0, "-9000000000000000000" },
        { 1.0e19, 6, "10000000000000000000.000000" },
        { 1.0e20, 2, "1e+20" },
        { 1.0 / 3.0, 8, "0.33333333" },
        { std::numeric_limits<double>::quiet_NaN(), 2, "nan" },
        { 2.5, 2147483647, "2.5" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StringFunctions::formatDouble (c.value, c.places), c.text) << c.value << " " << c.places;

    // The smallest subnormal needs all 767 significant digits; asking for more changes nothing.
    const auto tiny = StringFunctions::formatDouble (std::numeric_limits<double>::denorm_min(), 2147483647);
    EXPECT_EQ (tiny, StringFunctions::formatDouble (std::numeric_limits<double>::denorm_min(), 767));
    // The equality above would also hold if both calls were wrong in the same way, so the leading
    // digits are checked against the true value, 2 to the power -1074.
    EXPECT_TRUE (tiny.startsWith ("4.940656458412465441765687928682213723650598026143247644255856825006755")) << tiny;

    // The Integer literal 3 reaches a Double parameter here, so this row covers the conversion in
    // the script call as well as the format.
    const ScriptCase scripted[] = { { s, "s = DoubleToString(3, 2)", "s", "3.00" } };
    expectCases (scripted);
}

// The text starts at 16 bytes, so 22 doublings reach 64 MB and the next one must fail, well within
// the 40 turns. In the array case 21 doublings reach 32 MB, after which the slots fill until the
// total is too large.
TEST (StringFunctions, AStringThatWouldGrowPastItsBoundStopsTheRunAndLengthStaysTrue)
{
    // Doubling a text forty times would ask for a thousand gigabytes.
    const struct { const char* statement; const char* error; } cases[] = {
        { "s = s + s",                       "bytes is longer than the 64 MB a script's string may be" },
        { "t = s + s s = t",                 "bytes is longer than the 64 MB a script's string may be" },
        { "s = s + s + \"x\"",               "bytes is longer than the 64 MB a script's string may be" },
        { "a[i % 8] = s s = s + s",          "bytes is longer than the 64 MB a script's string may be" },
        // Eight copies of 32 MB each, kept in an array: under the bound one by one, not together.
        { "If Length(s) < 33554432 Then s = s + s Else a[i % 8] = s + \"x\" End",
          "The script's strings would hold more than 256 MB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statement);
        // The array gets its eight elements first, because i % 8 would otherwise index an empty
        // array and stop the run with a different error. The length is stored after the tested
        // statement in each turn.
        LibraryScript script (juce::String ("var s, t : String\nvar a : String Array\nvar n, i : Integer\n"
                                            "Function main()\n"
                                            "a = [\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"]\n"
                                            "s = \"0123456789abcdef\"\n"
                                            "For i = 0; i < 40; i = i + 1 Do ")
                              + c.statement + " n = Length(s) End\nEnd\n");
        ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

        const auto error = script.callCatching ("main");
        EXPECT_TRUE (error.contains (c.error)) << error;
        // The error ends the run before that turn's assignment, so n still holds the length from
        // the last turn that completed.
        EXPECT_GT (script.valueOf ("n").getIntValue(), 0) << "Length never negative";
        // The text is plain ASCII, so its length in characters can be compared with a limit in
        // bytes.
        EXPECT_LE (script.valueOf ("n").getLargeIntValue(), (juce::int64) RuntimeEngine::maxStringBytes);
    }
}

} // namespace
} // namespace vux::test
