#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The one way the program reads a number written as text in a file: show and rackspace
    attributes, song files, block states, settings values.

    The class library's readers overflow a signed integer on text such as "1e9999999999"
    (its exponent) or "-2147483648" (negating the value read), which is undefined
    behaviour. These readers never overflow: they take the number at the start of the text
    as the class library does (leading white space, then the longest number found, text
    without one reads as 0), and a number that does not fit the type asked for, or that is
    not finite, reads as the fallback. Nothing here allocates.
*/
struct NumberText
{
    /** The integer at the start of `text` (white space, an optional sign, digits; anything
        after them, such as a fraction, is ignored), or `fallback` when it does not fit. */
    static int readInt (juce::StringRef text, int fallback = 0) noexcept;

    /** As readInt(), for 64-bit integers. */
    static juce::int64 readInt64 (juce::StringRef text, juce::int64 fallback = 0) noexcept;

    /** The decimal number at the start of `text` (sign, digits, fraction, exponent), or
        `fallback` when it is beyond a double's range or is not finite ("inf", "nan"). A
        number too small to tell from zero reads as zero. */
    static double readDouble (juce::StringRef text, double fallback = 0.0) noexcept;

    /** An element's attribute read with readInt(); `fallback` when it is missing. */
    static int intAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback = 0);

    /** An element's attribute read with readDouble(); `fallback` when it is missing. */
    static double doubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback = 0.0);
};

} // namespace vux
