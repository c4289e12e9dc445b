/*
 * Runs short scripts that call the array functions and compares a variable, or the text of the
 * error that ended the run, with the expected text. Most tests are tables of declarations, body,
 * variable and result. Where a script alone cannot set up or show the state, the test reaches into
 * the array object itself, whose element count and storage are separate fields that must be kept
 * in step.
 */
#include "LibraryTestSupport.h"

#include "script/runtime/VXSDynamicArrayInstance.h"

// The Array functions on the script's own arrays: ties, stable sorts, the append limit, the
// search key, and the errors of empty arrays.

namespace vux::test
{
namespace
{

// The declarations shared by most rows: the array under test and an integer for the answer.
const char* const ints = "var a : Integer Array\nvar r : Integer";

TEST (ArrayFunctions, ExtremesSortsAndSearches)
{
    // iMin and iMax answer the index of the first of equal extremes, so [3, 1, 1] gives 1. The
    // search key is reduced to its remainder by 128 with the sign kept: 131 looks for 3 and -130
    // for -2. The row that appends after clearing ends with 0 * 10 + 9 = 9.
    const ScriptCase cases[] = {
        { ints, "a = [3, 1, 1] r = iMin(a)", "r", "1" },
        { ints, "a = [5, 2, 5] r = iMax(a)", "r", "0" },
        { ints, "a = [9] r = iMin(a) + iMax(a)", "r", "0" },
        { ints, "a = [0, 5] r = IndexOf(a, 128)", "r", "0" },
        { ints, "a = [3] r = IndexOf(a, 131)", "r", "0" },
        { ints, "a = [5, -2] r = IndexOf(a, -130)", "r", "1" },
        { ints, "a = [1] ClearArray(a) r = IndexOf(a, 7)", "r", "-1" },
        { "var a : Boolean Array", "a = [True, False, True, False] Sort(a, True)", "a", "0,0,1,1" },
        { ints, "a = [1, 3, 2] Sort(a, False)", "a", "3,2,1" },
        { "var a : String Array", "a = [\"b\", \"a\"] Reverse(a)", "a", "a,b" },
        { "var a : Double Array\nvar x : Double", "a = [2.5] x = SmallestDouble(a)", "x", "2.5" },
        { ints, "a = [3, 1] ClearArray(a) r = Size(a) AppendInteger(a, 9) r = r * 10 + a[0]", "r", "9" },
        { ints, "a = [4, 5] r = a.Size()", "r", "2" },
    };

    expectCases (cases);
}

TEST (ArrayFunctions, EmptyArraysEndTheRunAndStayAsTheyAre)
{
    for (const char* call : { "iMin(a)", "iMax(a)", "SmallestInt(a)", "LargestInt(a)" })
    {
        // The text must stay alive as long as the case, which holds only a pointer into it.
        const auto body = juce::String ("a = [1] RemoveLast(a) r = ") + call;
        const ScriptCase c { ints, body.toRawUTF8(), "r", "Array has no elements" };
        // When a run ends with an error, the error text takes the place of the variable's value.
        EXPECT_EQ (evaluate (c), c.expected) << call;
    }

    const ScriptCase more[] = {
        { ints, "ClearArray(a) RemoveLast(a)", "r", "Array has no elements" },
        { "var a : Double Array\nvar x : Double", "ClearArray(a) x = LargestDouble(a)", "x", "Array has no elements" },
        { "var a : Double Array\nvar x : Double", "ClearArray(a) x = SmallestDouble(a)", "x", "Array has no elements" },
    };

    expectCases (more);

    LibraryScript script ("var a : Integer Array\nFunction main() RemoveLast(a) End");
    // Empties the array from outside, so the script contains nothing but the call that must fail.
    script.object<VXSDynamicArrayInstance<int>> ("a").count = 0;
    EXPECT_EQ (script.callCatching ("main"), "Array has no elements");
    EXPECT_EQ (script.object<VXSDynamicArrayInstance<int>> ("a").count, 0);
    EXPECT_EQ (script.log.getLines(), juce::StringArray ("Array has no elements")) << "the bare text, shown once";
}

TEST (ArrayFunctions, AppendingStopsOneShortOfTheStorage)
{
    LibraryScript script ("var a : Integer Array\nvar s : String Array\nvar r : Integer\n"
                          "Function fill() Var i : Integer For i = 0; i < 130; i = i + 1 Do AppendInteger(a, i) End r = Size(a) End\n"
                          "Function last() a[127] = 99 r = Size(a) End\n"
                          "Function strings() Var t : String t = \"x\" AppendString(s, t) t = \"changed\" End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    // Of 130 appends only 127 take effect, so the last element is number 126; the surplus calls do
    // not end the run.
    script.call ("fill");
    EXPECT_EQ (script.valueOf ("r"), "127");
    EXPECT_EQ (script.object<VXSDynamicArrayInstance<int>> ("a").items[126], 126);

    // Assigning to index 127 directly still works and raises the size to 128, the one place that
    // appending leaves free.
    script.call ("last");
    EXPECT_EQ (script.valueOf ("r"), "128");

    script.call ("strings");
    EXPECT_EQ (script.valueOf ("s"), "x") << "the element keeps the text it was given";
}

TEST (ArrayFunctions, SortingMessagesOrdersByTimeStampAndKeepsEqualOnesInPlace)
{
    LibraryScript script ("var m : MidiMessage Array\nFunction main() Sort(m, True) End");
    auto& messages = script.object<VXSDynamicArrayInstance<juce::MidiMessage>> ("m");
    const double stamps[] = { 30.0, 10.0, 30.0, 10.0 };

    // Notes 60 to 63 are 3c to 3f in hexadecimal. The stamps 30, 10, 30, 10 must put 3d and 3f
    // first and then 3c and 3e, each pair in its old order.
    for (int i = 0; i < 4; ++i)
        messages.items[i] = juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100).withTimeStamp (stamps[i]);

    // Writing to the storage does not change the count, so without this the script would sort an
    // empty array.
    messages.count = 4;
    script.call ("main");
    EXPECT_EQ (script.valueOf ("m"), "90 3d 64,90 3f 64,90 3c 64,90 3e 64");
}

} // namespace
} // namespace vux::test
