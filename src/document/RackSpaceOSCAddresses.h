#pragma once

#include "osc/OSCAddressHandler.h"

namespace vux
{

class RuntimeEngine;

/** The OSC address tables of one rackspace: its command table, its widgets' and blocks'
    addresses and its script's OSC callbacks. The OSC server serves them while the rackspace
    is current. Message thread, except the dispatch the OSC server runs.

    The script's entries form one group under an owner id of their own, laid over the
    entries they shadow: removing the group makes those answer again.
*/
class RackSpaceOSCAddresses final : public OSCAddressHandler
{
public:
    RackSpaceOSCAddresses() = default;

    /** Empties the tables and takes them out of dispatch, waiting for a handler that is
        running: the rackspace's first step when it goes. */
    void close() { closeOSCHandlers(); }

    /** Registers a receive-thread entry for every "OscMessageReceived$" function of the
        program loaded in the engine, under a new owner id, after removing the group of the
        previous program. */
    void addScriptCallbacks (RuntimeEngine& engine);

    /** Removes the script's entries. */
    void removeScriptCallbacks();

    /** The owner id of the script's entries, -1 when there are none. */
    int getScriptOwnerId() const noexcept     { return scriptOwnerId; }

private:
    int scriptOwnerId = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCAddresses)
};

} // namespace vux
