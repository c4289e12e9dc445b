#pragma once

#include "internal/BlockHost.h"

#include <juce_core/juce_core.h>

namespace vux
{

class RackSpace;

/** What the built-in blocks of one rackspace see of it: its script engine and its OSC
    address tables. The rackspace hands it to every built-in block it adds. */
class RackSpaceBlockHost final : public BlockHost
{
public:
    explicit RackSpaceBlockHost (RackSpace& owner) noexcept : rackSpace (owner) {}

    RuntimeEngine& getScriptEngine() const noexcept override;
    OSCAddressHandler& getOSCAddresses() noexcept override;

private:
    RackSpace& rackSpace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceBlockHost)
};

} // namespace vux
