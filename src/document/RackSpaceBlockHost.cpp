/*
 * Returns the rackspace's script engine, and the rackspace itself as handler of its OSC addresses.
 */
#include "document/RackSpaceBlockHost.h"

#include "document/RackSpace.h"

namespace vux
{

RuntimeEngine& RackSpaceBlockHost::getScriptEngine() const noexcept
{
    return rackSpace.getScriptEngine();
}

OSCAddressHandler& RackSpaceBlockHost::getOSCAddresses() noexcept
{
    return rackSpace;
}

} // namespace vux
