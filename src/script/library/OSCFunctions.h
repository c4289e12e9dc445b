#pragma once

#include "script/library/SystemFunctionInfo.h"

#include <juce_core/juce_core.h>

namespace vux
{

/** The built-in functions with which a script builds, reads and sends OSC messages (an
    OSCMessage object, which also carries what the script's OSC callbacks receive). */
class OSCFunctions
{
public:
    static const SystemFunctionTable& getTable();

    /** True for "localhost" and for numeric IPv4 and IPv6 addresses: a target the script
        names never makes the script thread wait for a name lookup. */
    static bool isNumericHost (const juce::String& host);
};

} // namespace vux
