#include "document/RackSpaceOSCAddresses.h"

#include "osc/OSCArguments.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/RuntimeEngine.h"

#include <limits>

namespace vux
{

void RackSpaceOSCAddresses::addScriptCallbacks (RuntimeEngine& engine)
{
    removeScriptCallbacks();

    const juce::String prefix ("OscMessageReceived$");
    const auto names = engine.GetFunctionNamesStartingWith (prefix);

    if (names.isEmpty())
        return;

    // Every group gets an id of its own, counting from 0 and never -1 (which means none).
    static int nextOwnerId = 0;
    scriptOwnerId = nextOwnerId;
    nextOwnerId = nextOwnerId == std::numeric_limits<int>::max() ? 0 : nextOwnerId + 1;

    for (const auto& name : names)
    {
        int entry = -1;

        if (! engine.GetFunctionAddress (name, entry) || entry < 0)
            continue;

        // On the receive thread only a copy and a queue append: the script runs elsewhere.
        addRealtimeHandler (name.replace (prefix, {}), [engine = &engine, entry] (const juce::OSCMessage& message)
        {
            try
            {
                engine->RunOnOSCMessageReceived (entry, OSCMessageContainer::create (message));
            }
            catch (...)
            {
                reportOSCParseError();
            }
        }, scriptOwnerId);
    }
}

void RackSpaceOSCAddresses::removeScriptCallbacks()
{
    if (scriptOwnerId >= 0)
    {
        while (removeOneHandlerOwnedBy (realtimeHandlers, scriptOwnerId)) {}
        while (removeOneHandlerOwnedBy (messageThreadHandlers, scriptOwnerId)) {}
    }

    scriptOwnerId = -1;
}

} // namespace vux
