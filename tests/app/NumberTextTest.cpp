// Numbers read from files: what the class library reads for ordinary text, and for text that
// overflowed its reader (an exponent or a value beyond the type) the fallback, never
// undefined behaviour (the sanitized build stops on it).
#include "app/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace vux
{
namespace
{
// The fallback here is -99, a number that no text in the table spells, so a row expecting -99 can
// only pass through the overflow path.
TEST (NumberText, IntegersReadAsTheClassLibraryDoesAndOverflowGivesTheFallback)
{
    struct Case
    {
        const char* text;
        int expected;
    };

    // Text without digits, such as "abc" or a lone "-", reads as 0 and not as the fallback, and
    // reading stops at the first character that does not fit: "1.9" gives 1. The rows around
    // 2147483647 sit one step either side of the int limits. The long run of zeros before 13 shows
    // that overflow is judged by value, not by the number of digits.
    const Case cases[] = {
        { "42", 42 }, { "  -7", -7 }, { "+5", 5 }, { "1.9", 1 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "-", 0 }, { "2147483647", 2147483647 }, { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", -99 }, { "-2147483649", -99 }, { "99999999999999999999999999", -99 },
        { "-99999999999999999999999999999999999", -99 }, { "0000000000000000000000000000013", 13 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NumberText::readInt (c.text, -99), c.expected) << c.text;

    EXPECT_EQ (NumberText::readInt64 ("-9223372036854775808", 1), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (NumberText::readInt64 ("9223372036854775808", 1), 1);
    EXPECT_EQ (NumberText::readInt64 ("9223372036854775807", 1), std::numeric_limits<juce::int64>::max());
}

TEST (NumberText, DecimalsReadExactlyAndOutOfRangeGivesTheFallback)
{
    struct Case
    {
        const char* text;
        double expected;
    };

    // Only values too large for a double give the fallback of -1.0; values too small, such as
    // "1e-400", become 0. An exponent sign without digits is ignored, so "1e" is 1.
    const Case cases[] = {
        { "0.5", 0.5 }, { " -120.25", -120.25 }, { "1e3", 1000.0 }, { "2.5E-2", 0.025 }, { ".5", 0.5 },
        { "7.", 7.0 }, { "3x", 3.0 }, { "abc", 0.0 }, { "", 0.0 }, { "1e", 1.0 }, { "0.1", 0.1 },
        { "0.30000000000000004", 0.30000000000000004 }, { "1.7976931348623157e308", 1.7976931348623157e308 },
        { "1e9999999999", -1.0 }, { "-1e9999999999", -1.0 }, { "1e99999999999999999999999999", -1.0 },
        { "1e309", -1.0 }, { "1e-9999999999", 0.0 }, { "1e-400", 0.0 }, { "inf", 0.0 }, { "nan", 0.0 },
        { "000000000000000000000000000000000000000000000000000000000000.25", 0.25 },
        { "123456789012345678901234567890123456789012345678901234567890", 1.2345678901234568e59 },
        { "0.000000000000000000000000000000000000000000000000000000000001", 1e-60 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NumberText::readDouble (c.text, -1.0), c.expected) << c.text;

    // A number the class library writes reads back to the same bits.
    for (const auto value : { 0.1, 1.0 / 3.0, 123456.789, -2.5e-300, 6.02214076e23 })
    {
        char text[40];
        // Seventeen significant digits are enough to identify a double exactly, so equality is the
        // right check here. The longest such text has 24 characters and fits the buffer.
        std::snprintf (text, sizeof (text), "%.17g", value);
        EXPECT_EQ (NumberText::readDouble (text), value) << text;
        // The class library may write fewer digits than that, so the yardstick is its own reading
        // of the same text, not the original value.
        EXPECT_EQ (NumberText::readDouble (juce::String (value)), juce::String (value).getDoubleValue()) << value;
    }
}

TEST (NumberText, AttributesFallBackOnlyWhenMissingOrOutOfRange)
{
    // The value of "big" is 2 to the power of 32: cut down to 32 bits it would turn into a
    // believable 0, where the test wants the fallback. "id" is present but holds no number, which
    // gives 0 because only a missing or overflowing attribute falls back.
    const auto element = juce::parseXML (R"(<WIDGET type="3" min="1e9999999999" max="0.75" id="x" big="4294967296"/>)");
    ASSERT_NE (element, nullptr);

    EXPECT_EQ (NumberText::intAttribute (*element, "type", -1), 3);
    EXPECT_EQ (NumberText::intAttribute (*element, "id", -1), 0);
    EXPECT_EQ (NumberText::intAttribute (*element, "big", -1), -1);
    EXPECT_EQ (NumberText::intAttribute (*element, "missing", -1), -1);
    EXPECT_EQ (NumberText::doubleAttribute (*element, "min", 0.25), 0.25);
    EXPECT_EQ (NumberText::doubleAttribute (*element, "max", 0.25), 0.75);
    EXPECT_EQ (NumberText::doubleAttribute (*element, "missing", 0.25), 0.25);
}
} // namespace
} // namespace vux
