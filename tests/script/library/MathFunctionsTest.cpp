/*
 * Runs short scripts that store a result in a global and compares that global's text with the
 * expected one. The first two tests hand tables of such cases to expectCases. The last one works
 * in C++ instead: it registers the system functions twice on one engine and compares the
 * std::rand() values that follow, which needs both registrations to fall in the same second.
 */
#include "LibraryTestSupport.h"

// Rounding, scaling and conversions of the Math functions, with the values that cannot be
// Integers; random numbers in their ranges.

namespace vux::test
{
namespace
{

TEST (MathFunctions, RoundAndScaleWithTheirLimitsAndUnrepresentableValues)
{
    // Results no Integer can hold, such as Round(Exp(1000)) or a ScaleInt source range of zero
    // width, come out as -2147483648. Round takes halves away from zero, while ScaleInt truncates:
    // 5 of 0..10 onto 0..3 is 1.5 and gives 1. ScaleRange and MidiToParam limit their input, but
    // Scale and MidiToParamEx extrapolate, so 127 of 0..100 is 1.27.
    const ScriptCase cases[] = {
        { "var r : Integer", "r = Round(2.5)", "r", "3" },
        { "var r : Integer", "r = Round(-2.5)", "r", "-3" },
        { "var r : Integer", "r = Round(1000000000000.0)", "r", "-2147483648" },
        { "var r : Integer", "r = Round(Exp(1000))", "r", "-2147483648" },
        { "var r : Integer", "r = Round(Sqrt(-1))", "r", "-2147483648" },
        { "var r : Integer", "r = Ceiling(-0.5)", "r", "0" },
        { "var r : Integer", "r = Floor(-0.5)", "r", "-1" },
        { "var r : Integer", "r = Floor(-3000000000.0)", "r", "-2147483648" },
        { "var r : Integer", "r = ScaleInt(5, 0, 10, 0, 3)", "r", "1" },
        { "var r : Integer", "r = ScaleInt(-5, 0, 10, 0, 3)", "r", "-1" },
        { "var r : Integer", "r = ScaleInt(5, 3, 3, 0, 10)", "r", "-2147483648" },
        { "var x : Double", "x = Scale(15, 0, 10, 0, 100)", "x", "150" },
        { "var r : Integer", "r = ScaleRange(0.5, 0, 127)", "r", "64" },
        { "var r : Integer", "r = ScaleRange(2.0, 0, 127)", "r", "127" },
        { "var r : Integer", "r = ScaleRange(-1.0, 10, 20)", "r", "10" },
        { "var r : Integer", "r = ScaleRangeEx(5.0, 0.0, 1.0, 0, 100)", "r", "100" },
        { "var r : Integer", "r = ParamToMidi(0.5)", "r", "64" },
        { "var x : Double", "x = MidiToParam(200)", "x", "1" },
        { "var x : Double", "x = MidiToParam(-3)", "x", "0" },
        { "var x : Double", "x = MidiToParamEx(127, 0, 100, 0.0, 1.0)", "x", "1.27" },
        { "var r : Integer", "r = ParamToMidiEx(0.5, 0.0, 0.5, 0, 10)", "r", "10" },
        { "var r : Integer", "r = ParamToMidiEx(2.0, 0.0, 2.0, 0, 10)", "r", "5" },
        { "var r : Integer", "r = Sign(Sqrt(-1))", "r", "0" },
        { "var r : Integer", "r = Sign(-0.0)", "r", "0" },
        { "var r : Integer", "r = Sign(0.001)", "r", "1" },
    };

    expectCases (cases);
}

TEST (MathFunctions, RandomValuesStayInTheirRanges)
{
    // The loops count stray draws in bad, so a single one out of 2000 fails the case.
    // RandomRange(10, 0) shows that reversed bounds are accepted.
    const ScriptCase cases[] = {
        { "var bad : Integer\nvar x : Double\nvar i : Integer",
          "bad = 0 For i = 0; i < 2000; i = i + 1 Do x = Random() If x < 0.0 Or x > 1.0 Then bad = bad + 1 End End", "bad", "0" },
        { "var bad : Integer\nvar r : Integer\nvar i : Integer",
          "bad = 0 For i = 0; i < 2000; i = i + 1 Do r = RandomRange(10, 0) If r < 0 Or r > 10 Then bad = bad + 1 End End", "bad", "0" },
        { "var r : Integer", "r = RandomRange(3, 3)", "r", "3" },
        // The span wraps in 32 bits; the result is still a defined value.
        { "var r : Integer", "r = RandomRange(-2147483647 - 1, 2147483647)", "r", "-2147483648" },
    };

    expectCases (cases);
}

TEST (MathFunctions, EveryRegistrationRestartsTheRandomSequenceOfItsSecond)
{
    RuntimeEngine engine;

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Read before the first registration and compared again after the second draw: if the
        // second is unchanged, both registrations saw the same one. Otherwise the attempt proves
        // nothing and is repeated.
        const auto second = std::time (nullptr);
        SystemFunctionRegistry::registerSystemFunctions (engine);
        const int first = std::rand();
        // Without a restart, this draw would be the next number of the running sequence instead of
        // its first.
        SystemFunctionRegistry::registerSystemFunctions (engine);
        const int again = std::rand();

        if (std::time (nullptr) == second)
        {
            EXPECT_EQ (first, again);
            return;
        }
    }

    // Reached when five attempts in a row crossed a second; the test then fails rather than pass
    // without having compared anything.
    FAIL() << "the clock's second kept changing";
}

} // namespace
} // namespace vux::test
