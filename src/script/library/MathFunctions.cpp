/*
 * Implements the numeric built-ins of the script language. Each function pops its arguments from
 * the engine's stack, last declared first, computes one result and pushes it. The five-argument
 * scaling functions share popScaleArguments and linear; they differ in how they clamp x and in
 * whether an Integer result is rounded or truncated. Functions of one Double that return a Double
 * mostly go through the unary template. Nothing is stored between calls here, but the random
 * functions draw on the C library's shared generator.
 */
#include "script/library/MathFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/ScriptNumberFormat.h"

#include <cmath>
#include <cstdlib>

namespace vux
{

namespace
{
    using ScriptNumberFormat::truncateToInt32;

    // Expects low not to be above high. NaN fails both comparisons and is returned unchanged, so
    // it reaches the caller's arithmetic.
    double clampTo (double value, double low, double high) noexcept
    {
        return value < low ? low : (high < value ? high : value);
    }

    // 2.5 gives 3 and -2.5 gives -3. std::round already yields a whole number, so the truncation
    // only changes the type.
    int32_t roundToInt32 (double value) noexcept
    {
        return truncateToInt32 (std::round (value)); // halves away from zero
    }

    // The straight line through (xMin, yMin) and (xMax, yMax), extended beyond both ends: with
    // 0..10 mapped to 100..200, 5 gives 5 * 100 / 10 + 100 = 150 and 15 gives 250. Callers that
    // want limits clamp x first. When xMin equals xMax the division is by zero and the result is
    // an infinity or NaN.
    double linear (double x, double xMin, double xMax, double yMin, double yMax) noexcept
    {
        return (x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin;
    }

    /** The next value of the C library's generator as a fraction, 0.0 and 1.0 included. */
    double nextRandomFraction() noexcept
    {
        return static_cast<double> (std::rand()) / 2147483647.0;
    }

    // Pops the five arguments of the scaling functions, which all lie in declaration order.
    struct ScaleArguments
    {
        // A double holds every 32-bit integer exactly, so Integer arguments lose nothing here.
        double x, xMin, xMax, yMin, yMax;
    };

    // XType is the declared type of x, xMin and xMax, and YType that of yMin and yMax. Both must
    // match the declaration in getTable, since they decide between popInt and popDouble.
    template <typename XType, typename YType>
    ScaleArguments popScaleArguments (RuntimeEngine& engine)
    {
        auto pop = [&engine] (auto tag) -> double
        {
            // The tag's value is unused; its type alone picks the branch at compile time.
            if constexpr (std::is_same_v<decltype (tag), int>)
                return engine.popInt();
            else
                return engine.popDouble();
        };

        ScaleArguments a {};
        // yMax is on top of the stack and comes off first. The pops are separate statements to fix
        // this order; a braced initialiser would run them from x to yMax and reverse the
        // arguments.
        a.yMax = pop (YType {});
        a.yMin = pop (YType {});
        a.xMax = pop (XType {});
        a.xMin = pop (XType {});
        a.x = pop (XType {});
        return a;
    }

    void round (RuntimeEngine& engine)      { engine.pushInt (roundToInt32 (engine.popDouble())); }
    void intToFloat (RuntimeEngine& engine) { engine.pushDouble (engine.popInt()); }

    void scale (RuntimeEngine& engine)
    {
        const auto a = popScaleArguments<double, double> (engine);
        // x is not clamped: 15 on 0.0..10.0 mapped to 0.0..1.0 gives 1.5.
        engine.pushDouble (linear (a.x, a.xMin, a.xMax, a.yMin, a.yMax));
    }

    // Truncates toward zero where ScaleRangeEx rounds: 1 on 0..3 mapped to 0..2 is 0.67 and gives
    // 0. The arithmetic runs in double, so the product cannot overflow an Integer.
    void scaleInt (RuntimeEngine& engine)
    {
        const auto a = popScaleArguments<int, int> (engine);
        engine.pushInt (truncateToInt32 (linear (a.x, a.xMin, a.xMax, a.yMin, a.yMax)));
    }

    void scaleRangeEx (RuntimeEngine& engine)
    {
        const auto a = popScaleArguments<double, int> (engine);
        // Clamping x first keeps the result between yMin and yMax: 12 on 0..10 mapped to 0..127
        // gives 127. When xMin equals xMax the division is 0 / 0, and the NaN becomes -2147483648.
        engine.pushInt (roundToInt32 (linear (clampTo (a.x, a.xMin, a.xMax), a.xMin, a.xMax, a.yMin, a.yMax)));
    }

    void scaleRange (RuntimeEngine& engine)
    {
        // Held as doubles so that yMax - yMin cannot overflow an Integer.
        const double yMax = engine.popInt();
        const double yMin = engine.popInt();
        const double x = engine.popDouble();
        // With 10..20, an x of 0.25 gives 12.5 and so 13. yMin may be above yMax to invert the
        // direction: from 127 to 0, the same x gives 95.25 and so 95.
        engine.pushInt (roundToInt32 ((yMax - yMin) * clampTo (x, 0.0, 1.0) + yMin));
    }

    // -1.5 gives -1 here and -2 in floor. The value is whole before truncateToInt32 sees it, so
    // only the type changes.
    void ceiling (RuntimeEngine& engine) { engine.pushInt (truncateToInt32 (std::ceil (engine.popDouble()))); }
    void floor (RuntimeEngine& engine)   { engine.pushInt (truncateToInt32 (std::floor (engine.popDouble()))); }

    void sign (RuntimeEngine& engine)
    {
        const double x = engine.popDouble();
        // NaN and both zeros fail the two comparisons and give 0.
        engine.pushInt (x > 0.0 ? 1 : (x < 0.0 ? -1 : 0));
    }

    void random (RuntimeEngine& engine) { engine.pushDouble (nextRandomFraction()); }

    // Both limits can be returned. max may be below min: the span is then negative and the result
    // counts down from min.
    void randomRange (RuntimeEngine& engine)
    {
        const int32_t max = engine.popInt();
        const int32_t min = engine.popInt();

        // The span is taken in 32-bit arithmetic, wrapping as the processor does.
        const auto span = static_cast<int32_t> (static_cast<uint32_t> (max) - static_cast<uint32_t> (min));
        // With 1 and 4 the span is 3, and a fraction of 0.5 gives round (1.5) = 2 and so 3. min is
        // added in double, so this sum cannot wrap.
        engine.pushInt (truncateToInt32 (min + std::round (span * nextRandomFraction())));
    }

    // Turns a double-to-double function into a built-in. The function is a template argument
    // rather than a run-time one, so each instantiation has the signature the table needs.
    template <double (*function) (double)>
    void unary (RuntimeEngine& engine)
    {
        engine.pushDouble (function (engine.popDouble()));
    }

    void power (RuntimeEngine& engine)
    {
        // The exponent is declared last and so comes off first. With the pops swapped, Power(2,
        // 10) would give 100 instead of 1024.
        const double exponent = engine.popDouble();
        const double base = engine.popDouble();
        engine.pushDouble (std::pow (base, exponent));
    }

    // x is held to the MIDI range 0..127, not to xMin..xMax, so a narrower input range
    // extrapolates: 100 on 0..50 mapped to 0.0..1.0 gives 2.0.
    void midiToParamEx (RuntimeEngine& engine)
    {
        const auto a = popScaleArguments<int, double> (engine);
        engine.pushDouble (linear (clampTo (a.x, 0.0, 127.0), a.xMin, a.xMax, a.yMin, a.yMax));
    }

    void paramToMidi (RuntimeEngine& engine)
    {
        // 0.5 gives 63.5 and so 64. Because of the rounding, a value that came from MidiToParam
        // returns to the number it was made from.
        engine.pushInt (roundToInt32 (clampTo (engine.popDouble(), 0.0, 1.0) * 127.0));
    }

    void paramToMidiEx (RuntimeEngine& engine)
    {
        const auto a = popScaleArguments<double, int> (engine);
        // The limits on x are 0.0 and 1.0 whatever xMin and xMax are: on 0.0..0.5 mapped to
        // 0..100, an x of 0.75 gives 150.
        engine.pushInt (roundToInt32 (linear (clampTo (a.x, 0.0, 1.0), a.xMin, a.xMax, a.yMin, a.yMax)));
    }

    void midiToParam (RuntimeEngine& engine)
    {
        // The 127.0 keeps the division in floating point; an integer division would turn each
        // value below 127 into 0. 64 gives about 0.504.
        engine.pushDouble (juce::jlimit (0, 127, engine.popInt()) / 127.0);
    }

    // These wrappers are the template arguments for unary. The std functions are overloaded for
    // several types, and each wrapper fixes the double form. The trigonometric ones work in
    // radians.
    double absolute (double x) { return std::fabs (x); }
    double sine (double x) { return std::sin (x); }
    // Outside -1.0..1.0 the arc sine and the arc cosine are undefined and give NaN.
    double arcSine (double x) { return std::asin (x); }
    double cosine (double x) { return std::cos (x); }
    double arcCosine (double x) { return std::acos (x); }
    double tangent (double x) { return std::tan (x); }
    double arcTangent (double x) { return std::atan (x); }
    double exponential (double x) { return std::exp (x); }
    // Both logarithms give negative infinity for 0 and NaN for negative values; squareRoot also
    // gives NaN below zero.
    double naturalLog (double x) { return std::log (x); }
    double decimalLog (double x) { return std::log10 (x); }
    double squareRoot (double x) { return std::sqrt (x); }
} // namespace

const SystemFunctionTable& MathFunctions::getTable()
{
    // In the scaling entries, the Double and Integer parameters of the declaration must agree with
    // the types given to popScaleArguments. Bare names such as round and floor mean the functions
    // of the unnamed namespace above, which hide the C library's global ones.
    static const SystemFunctionTable table {
        { "Round", "function Round(x : Double) Autotype Returns Int system", "(<x : Double>)",
          "Rounds a floating point number to the nearest integer", round, "Math" },
        { "IntToFloat", "function IntToFloat(x : integer) Returns double system", "(<x : integer>)",
          "Converts an integer to its floating point equivalent", intToFloat, "Math" },
        { "Scale", "function Scale(x : Double, xMin : Double, xMax : Double, yMin : Double, yMax : Double) Autotype Returns Double system",
          "(<x : Double>, <xMin : Double>, <xMax : Double>, <yMin : Double>, <yMax : Double>)",
          "Maps a value between xMin and xMax into a value between yMin and yMax. Integers will be converted to doubles. See MidiToParam and ParamToMidi for slightly faster implementations",
          scale, "Math" },
        { "ScaleInt", "function ScaleInt(x : Integer, xMin : Integer, xMax : Integer, yMin : Integer, yMax : Integer) Autotype Returns Integer system",
          "(<x : Integer>, <xMin : Integer>, <xMax : Integer>, <yMin : Integer>, <yMax : Integer>)",
          "Maps a value between xMin and xMax into a value between yMin and yMax. Doubles will be truncated to integers. See MidiToParam and ParamToMidi for slightly faster implementations",
          scaleInt, "Math" },
        { "ScaleRangeEx", "function ScaleRangeEx(x : Double, xMin : Double, xMax : Double, yMin : Integer, yMax : Integer) Autotype Returns Integer system",
          "(<x : Double>, <xMin : Double>, <xMax : Double>, <yMin : Integer>, <yMax : Integer>)",
          "Maps a double value between xMin and xMax into a rounded integer value between yMin and yMax", scaleRangeEx, "Math" },
        { "ScaleRange", "function ScaleRange(x : Double, yMin : Integer, yMax : Integer) Autotype Returns Integer system",
          "(<x : Double>, <yMin : Integer>, <yMax : Integer>)",
          "Maps a double value between 0.0 and 1.0 into a rounded integer value between yMin and yMax", scaleRange, "Math" },
        { "Ceiling", "function Ceiling(x : double) autotype returns integer system", "(<x : double>)",
          "Rounds x upward returning the smallest integral value that is not less than x", ceiling, "Math" },
        { "Floor", "function Floor(x : double) autotype returns integer system", "(<x : double>)",
          "Rounds x downward returning the largest integral value that is not greater than x", floor, "Math" },
        { "Sign", "function Sign(x : double) autotype returns integer system", "(<x : double>)",
          "Returns 1 if x > 0 -1 if x < 0 0 if x = 0", sign, "Math" },
        { "Random", "function Random() returns double system", "()",
          "Returns a random value between 0.0 and 1.0", random, "Math" },
        { "RandomRange", "function RandomRange(min : integer, max : integer) returns integer system", "(<min : integer>, <max : integer>)",
          "Returns a random integer value between min and max", randomRange, "Math" },
        { "Abs", "function Abs(x : double) autotype returns double system", "(<x : double>)",
          "Returns the abolute value of x", unary<absolute>, "Math" },
        { "Sin", "function Sin(x : double) autotype returns double system", "(<x : double>)",
          "Returns the sin of x", unary<sine>, "Math" },
        { "ASin", "function ASin(x : double) autotype returns double system", "(<x : double>)",
          "Returns the inverse sin of x", unary<arcSine>, "Math" },
        { "Cos", "function Cos(x : double) autotype returns double system", "(<x : double>)",
          "Returns the cos of x", unary<cosine>, "Math" },
        { "ACos", "function ACos(x : double) autotype returns double system", "(<x : double>)",
          "Returns the inverse cos of x", unary<arcCosine>, "Math" },
        { "Tan", "function Tan(x : double) autotype returns double system", "(<x : double>)",
          "Returns the tan of x", unary<tangent>, "Math" },
        { "ATan", "function ATan(x : double) autotype returns double system", "(<x : double>)",
          "Returns the inverse tan of x", unary<arcTangent>, "Math" },
        { "Exp", "function Exp(x : double) autotype returns double system", "(<x : double>)",
          "Returns e to the power of x", unary<exponential>, "Math" },
        { "Ln", "function Ln(x : double) autotype returns double system", "(<x : double>)",
          "Returns the log (base e) of x", unary<naturalLog>, "Math" },
        { "Log", "function Log(x : double) autotype returns double system", "(<x : double>)",
          "Returns the log (base 10) of x", unary<decimalLog>, "Math" },
        { "Sqrt", "function Sqrt(x : double) autotype returns double system", "(<x : double>)",
          "Returns the square root of x", unary<squareRoot>, "Math" },
        { "Power", "function Power(base : double, exponent : double) autotype returns double system", "(<base : double>, <exponent : double>)",
          "Returns base raised to the power of exponent", power, "Math" },
        { "MidiToParamEx", "function MidiToParamEx(x : Int, xMin : Int, xMax : Int, yMin : Double, yMax : Double) Autotype Returns Double system",
          "(<x : Int>, <xMin : Int>, <xMax : Int>, <yMin : Double>, <yMax : Double>)",
          "Maps a value between xMin and xMax both with type integer into a value between yMin and yMax both with type double. Slightly faster than Scale if you can use the expected types so that no conversion is required",
          midiToParamEx, "Math" },
        { "ParamToMidi", "function ParamToMidi(m : Double) Returns Int system", "(<m : Double>)",
          "Maps an double value between 0.0 and 1.0 into an integer value between 0 and 127 and is a specialized (slightly) faster version of the generic Scale function",
          paramToMidi, "Math" },
        { "ParamToMidiEx", "function ParamToMidiEx(x : Double, xMin : Double, xMax : Double, yMin : Int, yMax : Int) Autotype Returns Int system",
          "(<x : Double>, <xMin : Double>, <xMax : Double>, <yMin : Int>, <yMax : Int>)",
          "Maps a double value between xMin and xMax - both between 0.0 and 1.0 - into a value between yMin and yMax both with type integer. Slightly faster than Scale if you can use the expected types so that no conversion is required",
          paramToMidiEx, "Math" },
        { "MidiToParam", "function MidiToParam(m : Int) Returns Double system", "(<m : Int>)",
          "Maps an integer value between 0 and 127 into a floating point value between 0.0 and 1.0 and is a specialized (slightly) faster version of the generic Scale function",
          midiToParam, "Math" },
    };

    return table;
}

} // namespace vux
