#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** True for "a.b.c.d" or "a.b.c.d:port" with every part a decimal number, each octet at most
    255 and the port at most 65535. With showWarning a refused text is reported in a
    warning box ("Invalid IP address"). */
bool validateIPAddressAndPort (const juce::String& text, bool showWarning);

/** True for an OSC address made of one or more "/" + letters and digits. With showWarning a
    refused address is reported in a warning box. */
bool validateOSCAddress (const juce::String& address, bool showWarning);

} // namespace vux
