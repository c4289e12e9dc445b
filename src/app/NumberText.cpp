/*
 * Reads numbers from the start of a text independently of the locale, ignoring what follows them.
 * Integers go through readWholeNumber into readInteger; doubles are first rewritten by DecimalText
 * and then converted with std::from_chars. A text without digits gives 0, while the fallback
 * stands for a value too large for the type and, in the attribute readers, also for a missing
 * attribute.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vux
{
namespace
{
using Text = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** Reads an optional sign and digits, saturating far beyond any 64-bit value. Returns
    false when no digit follows. */
bool readWholeNumber (Text& text, bool& negative, juce::uint64& magnitude, bool& tooLarge) noexcept
{
    text = text.findEndOfWhitespace();
    negative = *text == '-';

    if (*text == '-' || *text == '+')
        ++text;

    if (! isDigit (*text))
        return false;

    magnitude = 0;
    tooLarge = false;
    // Up to this limit, ten times the value plus 9 still fits 64 bits. Numbers refused here start
    // near 1.8e19, past the signed 64-bit maximum of about 9.2e18.
    constexpr auto limit = std::numeric_limits<juce::uint64>::max() / 10 - 9;

    for (; isDigit (*text); ++text)
    {
        if (magnitude > limit)
            tooLarge = true;
        else
            magnitude = magnitude * 10 + (juce::uint64) (*text - '0');
    }

    return true;
}

template <typename IntType>
IntType readInteger (juce::StringRef source, IntType fallback) noexcept
{
    auto text = source.text;
    bool negative = false, tooLarge = false;
    juce::uint64 magnitude = 0;

    if (! readWholeNumber (text, negative, magnitude, tooLarge))
        return 0;

    const auto largest = (juce::uint64) std::numeric_limits<IntType>::max();

    // The negative side reaches one further: for int, -2147483648 is accepted but 2147483648 gives
    // the fallback.
    if (tooLarge || magnitude > largest + (negative ? 1u : 0u))
        return fallback;

    if (negative)
        return magnitude == largest + 1 ? std::numeric_limits<IntType>::min() : (IntType) - (IntType) magnitude;

    return (IntType) magnitude;
}

/** Digits beyond these change no bit of a double; the count keeps the buffer small. */
constexpr int maxSignificantDigits = 40;

/** An exponent far beyond a double's range, where reading further digits changes nothing. */
constexpr int maxExponent = 100000;

/** The decimal number at the start of a text, rewritten as "[-]digits e exponent" for a
    conversion that does not depend on the locale. */
struct DecimalText
{
    char buffer[maxSignificantDigits + 16] {};
    int length = 0;
    bool negative = false;
    bool hasDigits = false;
    int significantDigits = 0;
    juce::int64 exponent = 0; // of the last digit kept

    void addDigit (juce::juce_wchar c, bool afterPoint) noexcept
    {
        hasDigits = true;

        // Leading zeros take no room but still count as places after the point: 0.05 becomes 5
        // with exponent -2, and 12.5 becomes 125 with exponent -1.
        if (significantDigits == 0 && c == '0')
        {
            if (afterPoint)
                --exponent;
            return;
        }

        if (significantDigits < maxSignificantDigits)
        {
            buffer[length++] = (char) c;
            ++significantDigits;

            if (afterPoint)
                --exponent;
        }
        else if (! afterPoint)
        {
            // A digit dropped before the point still makes the number ten times larger; one after
            // the point can simply go.
            ++exponent;
        }
    }

    void read (Text text) noexcept
    {
        text = text.findEndOfWhitespace();
        negative = *text == '-';

        if (*text == '-' || *text == '+')
            ++text;

        for (; isDigit (*text); ++text)
            addDigit (*text, false);

        if (*text == '.')
            for (++text; isDigit (*text); ++text)
                addDigit (*text, true);

        if (hasDigits && (*text == 'e' || *text == 'E'))
            exponent += readExponent (++text);
    }

    static juce::int64 readExponent (Text text) noexcept
    {
        const auto negativeExponent = *text == '-';

        if (*text == '-' || *text == '+')
            ++text;

        juce::int64 value = 0;

        // Capping at each step keeps a long run of digits from overflowing.
        for (; isDigit (*text); ++text)
            value = juce::jmin ((juce::int64) maxExponent, value * 10 + (*text - '0'));

        return negativeExponent ? -value : value;
    }
};
} // namespace

int NumberText::readInt (juce::StringRef text, int fallback) noexcept
{
    return readInteger<int> (text, fallback);
}

juce::int64 NumberText::readInt64 (juce::StringRef text, juce::int64 fallback) noexcept
{
    return readInteger<juce::int64> (text, fallback);
}

double NumberText::readDouble (juce::StringRef source, double fallback) noexcept
{
    DecimalText number;
    number.read (source.text);

    if (! number.hasDigits)
        return 0.0;

    const auto sign = number.negative ? -1.0 : 1.0;

    // Zero is settled before the range checks, so 0e999 is not taken for too large. The sign
    // survives as -0.0.
    if (number.significantDigits == 0)
        return sign * 0.0;

    // Both bounds lie far outside a double's range, whatever the digits.
    const auto magnitude = number.exponent + number.significantDigits;

    // The value lies below 10^magnitude and not below a tenth of that: 125 with exponent -1 gives
    // 2, for 12.5.
    if (magnitude > 400)
        return fallback;

    if (magnitude < -400)
        return sign * 0.0;

    auto* end = number.buffer + number.length;
    *end++ = 'e';
    // The exponent now lies between -440 and 399, so it fits the spare bytes after the digits.
    end = std::to_chars (end, std::end (number.buffer), number.exponent).ptr;

    double value = 0.0;
    const auto result = std::from_chars (number.buffer, end, value);

    // One error code stands for both too large and too small. With at most 40 digits, overflow
    // needs an exponent of 269 or more, so a negative one means too small.
    if (result.ec == std::errc::result_out_of_range)
        return number.exponent < 0 ? sign * 0.0 : fallback;

    if (result.ec != std::errc() || ! std::isfinite (value))
        return fallback;

    return sign * value;
}

int NumberText::intAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    // An attribute that is present but holds no number gives 0, not the fallback.
    if (element.hasAttribute (name))
        return readInt (element.getStringAttribute (name), fallback);

    return fallback;
}

double NumberText::doubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    if (element.hasAttribute (name))
        return readDouble (element.getStringAttribute (name), fallback);

    return fallback;
}

} // namespace vux
