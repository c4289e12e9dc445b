#include "script/runtime/ScriptNumberFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vux
{
namespace ScriptNumberFormat
{

juce::String doubleToString (double value)
{
    constexpr int maxCharacters = 48;
    char text[maxCharacters + 1] = {};
    const int written = std::snprintf (text, sizeof (text), "%.7f", value);
    int length = juce::jlimit (0, maxCharacters, written);

    if (const char* point = std::strchr (text, '.'); point != nullptr && point - text < length)
    {
        const int firstDecimal = static_cast<int> (point - text) + 1;

        while (length > firstDecimal + 1 && text[length - 1] == '0')
            --length;
    }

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

} // namespace ScriptNumberFormat
} // namespace vux
