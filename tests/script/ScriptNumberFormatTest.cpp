/*
 * Checks how script numbers become text and integers. The text of a double is compared with a slow
 * but exact reference built on snprintf, over random values of many sizes and over values that sit
 * next to a rounding boundary. The integer conversion is checked against a table of values in and
 * out of range.
 */
#include "script/runtime/ScriptNumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace vux::test
{
namespace
{

// The reference: fixed-point with 7 decimals, trailing zeros dropped but one decimal kept.
juce::String reference (double value)
{
    // Large enough for the values compared here, which stay within about 1e9. The 1e300 check does
    // not pass through this function.
    char text[64];
    std::snprintf (text, sizeof (text), "%.7f", value);
    juce::String s (text);

    // Stops when one digit is left after the point: "2.5000000" becomes "2.5" and "3.0000000"
    // becomes "3.0".
    while (s.endsWithChar ('0') && s.fromLastOccurrenceOf (".", false, false).length() > 1)
        s = s.dropLastCharacters (1);

    return s;
}

TEST (ScriptNumberFormatTest, DoubleTextMatchesExactDecimalRounding)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    juce::Random random (99);
    const double scales[] = { 1e-9, 1e-7, 1e-3, 1.0, 1e3, 9.9e4, 1e5, 1e9 };

    for (auto scale : scales)
    {
        for (int i = 0; i < 2000; ++i)
        {
            // Spreads the values evenly over both signs, from -scale up to scale.
            const double value = (random.nextDouble() * 2.0 - 1.0) * scale;
            ASSERT_EQ (ScriptNumberFormat::doubleToString (value), reference (value)) << value;
        }
    }

    // Exact halves at the seventh decimal and neighbours of them.
    for (const double value : { 0.00000005, 0.00000015, 2.50000005, -0.00000005, 0.12345675, 99999.99999995 })
    {
        EXPECT_EQ (ScriptNumberFormat::doubleToString (value), reference (value)) << value;
        // The closest double on either side may round to another last digit, so a shortcut that
        // loses the lowest bits would show up here.
        EXPECT_EQ (ScriptNumberFormat::doubleToString (std::nextafter (value, 0.0)), reference (std::nextafter (value, 0.0)));
        EXPECT_EQ (ScriptNumberFormat::doubleToString (std::nextafter (value, 1e9)), reference (std::nextafter (value, 1e9)));
    }

    // Values with more than 40 digits before the point are cut at 48 characters.
    EXPECT_EQ (ScriptNumberFormat::doubleToString (1e300).length(), 48);
}

TEST (ScriptNumberFormatTest, SaturatingIntegerConversion)
{
    // NaN becomes 0, values out of range stop at the nearest limit, and the rest lose their
    // fraction towards zero, so -3.7 gives -3 and not -4.
    const std::pair<double, int32_t> cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1e300, std::numeric_limits<int32_t>::max() },
        { -1e300, std::numeric_limits<int32_t>::min() },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max() },
        { 2147483647.5, std::numeric_limits<int32_t>::max() },
        { -2147483648.9, std::numeric_limits<int32_t>::min() },
        { -3.7, -3 },
        { 3.7, 3 },
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (ScriptNumberFormat::toIntSaturated (value), expected) << value;
}

} // namespace
} // namespace vux::test
