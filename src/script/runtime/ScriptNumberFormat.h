#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vux
{

/** Number conversions of the script language that must not depend on the class library's
    version or on undefined behaviour. */
namespace ScriptNumberFormat
{
    /** Fixed-point text with 7 decimals, at most 48 characters, trailing zeros removed but one
        digit kept after the point: 3 gives "3.0", 1.0 / 3.0 gives "0.3333333", NaN "nan". */
    juce::String doubleToString (double value);

    /** The same text written into a buffer of at least 49 bytes; returns its length. */
    int formatDouble (double value, char* text) noexcept;

    /** The integer nearest to the value's truncation, clamped to the 32-bit range; NaN gives 0.
        Built-in functions use it wherever a double becomes an integer. */
    int32_t toIntSaturated (double value) noexcept;

    /** The value with its fraction dropped (toward zero) as a 32-bit integer; a value outside
        the 32-bit range, an infinity or NaN gives the smallest integer, -2147483648, as the
        processor's own conversion does, without the undefined behaviour of a C++ cast. */
    int32_t truncateToInt32 (double value) noexcept;

    /** The same for 64 bits: out of range, infinite or NaN gives -9223372036854775808. */
    int64_t truncateToInt64 (double value) noexcept;
}

} // namespace vux
