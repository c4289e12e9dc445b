/*
 * Checks typed network targets and OSC addresses by their form alone, without looking anything up.
 * Each public function passes the verdict of its check through acceptOrWarn, which can also show a
 * warning.
 */
#include "osc/OSCAddressValidation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

namespace
{
bool isDecimalWithin (const juce::String& text, int maximum)
{
    // At most five digits, so the number can neither overflow nor pass as another one.
    return text.isNotEmpty() && text.length() <= 5 && text.containsOnly ("0123456789") && text.getIntValue() <= maximum;
}

bool isIPAddressAndPort (const juce::String& text)
{
    const auto colon = text.indexOfChar (':');
    const auto address = colon < 0 ? text : text.substring (0, colon);

    // The port is optional, but a colon must be followed by one from 0 to 65535; a second colon
    // fails as a non-digit.
    if (colon >= 0 && ! isDecimalWithin (text.substring (colon + 1), 65535))
        return false;

    juce::StringArray octets;
    octets.addTokens (address, ".", {});

    // Empty parts count as tokens, so "1.2.3.4." has five and fails here, while "1..2.3" has four
    // and fails on its empty octet.
    if (octets.size() != 4)
        return false;

    for (const auto& octet : octets)
        if (! isDecimalWithin (octet, 255))
            return false;

    return true;
}

bool isOSCAddress (const juce::String& address)
{
    // No part between slashes may be empty. "/mixer/ch1" passes; "/" alone fails because it also
    // ends with a slash.
    if (! address.startsWithChar ('/') || address.endsWithChar ('/') || address.contains ("//"))
        return false;

    return address.substring (1).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/");
}
/** A text that failed its check is refused, with the warning when one is wanted. */
bool acceptOrWarn (bool accepted, bool showWarning, const char* title, const char* text)
{
    // The box opens asynchronously, so the refusal is returned without waiting for the user.
    if (! accepted && showWarning)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);

    return accepted;
}
} // namespace

bool validateIPAddressAndPort (const juce::String& text, bool showWarning)
{
    return acceptOrWarn (isIPAddressAndPort (text), showWarning, "Invalid IP address",
                         "The target IP address must be of the form x.y.z.y:port");
}

bool validateOSCAddress (const juce::String& address, bool showWarning)
{
    return acceptOrWarn (isOSCAddress (address), showWarning, "Invalid OSC address pattern",
                         "The specified OSC address is not valid");
}

} // namespace vux
