#pragma once

#include <juce_core/juce_core.h>

namespace vux::script
{

/** The entry name that ties a callback block of an object to the code that starts it: the
    object's name, "_" and the word of the event kind (3 to 14; any other kind adds no word).
    The compiler records blocks under these names and the run time looks them up. */
juce::String GetCallbackFunctionName (const juce::String& objectName, int kind);

/** "$sysEvent_" and the word of a system event kind (2 the play head, 3 tap tempo). */
juce::String GetSystemEventCallbackName (int kind);

} // namespace vux::script
