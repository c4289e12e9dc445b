#include "script/runtime/ScriptNumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vux
{
namespace ScriptNumberFormat
{

namespace
{
    /** Formats values below 1e5 from their scaled integer. Rounding of the scaled product can only
        differ from exact decimal rounding when its fraction is within the product's rounding error
        (below 1e-4) of one half; those values, and all others, take the library's formatter. */
    bool formatSmallValue (double value, char* text, int& length)
    {
        const double magnitude = std::abs (value);

        if (! (magnitude < 1.0e5))
            return false;

        const double scaled = magnitude * 1.0e7;
        const double whole = std::floor (scaled);
        const double fraction = scaled - whole;

        if (std::abs (fraction - 0.5) < 1.0e-3)
            return false;

        auto n = static_cast<int64_t> (whole) + (fraction > 0.5 ? 1 : 0);
        auto integerPart = n / 10000000;
        auto decimals = n % 10000000;

        length = 0;

        if (std::signbit (value))
            text[length++] = '-';

        char reversed[24];
        int count = 0;

        do
        {
            reversed[count++] = static_cast<char> ('0' + integerPart % 10);
            integerPart /= 10;
        } while (integerPart > 0);

        while (count > 0)
            text[length++] = reversed[--count];

        text[length++] = '.';

        char digits[7];

        for (int i = 6; i >= 0; --i)
        {
            digits[i] = static_cast<char> ('0' + decimals % 10);
            decimals /= 10;
        }

        int kept = 7;

        while (kept > 1 && digits[kept - 1] == '0')
            --kept;

        std::memcpy (text + length, digits, static_cast<size_t> (kept));
        length += kept;
        return true;
    }
} // namespace

int formatDouble (double value, char* text) noexcept
{
    int length = 0;

    if (formatSmallValue (value, text, length))
        return length;

    constexpr int maxCharacters = 48;
    const int written = std::snprintf (text, maxCharacters + 1, "%.7f", value);
    length = juce::jlimit (0, maxCharacters, written);

    if (const char* point = std::strchr (text, '.'); point != nullptr && point - text < length)
    {
        const int firstDecimal = static_cast<int> (point - text) + 1;

        while (length > firstDecimal + 1 && text[length - 1] == '0')
            --length;
    }

    return length;
}

juce::String doubleToString (double value)
{
    char text[64];
    const int length = formatDouble (value, text);
    return juce::String (text, static_cast<size_t> (length));
}

int32_t toIntSaturated (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();

    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();

    return static_cast<int32_t> (value);
}

int32_t truncateToInt32 (double value) noexcept
{
    // Both bounds are exact in a double; NaN fails every comparison.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int32_t> (value);

    return std::numeric_limits<int32_t>::min();
}

int64_t truncateToInt64 (double value) noexcept
{
    // -2^63 and 2^63 are exact in a double; the largest double below 2^63 still fits.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<int64_t> (value);

    return std::numeric_limits<int64_t>::min();
}

} // namespace ScriptNumberFormat
} // namespace vux
