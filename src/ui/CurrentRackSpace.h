#pragma once

#include "document/RackSpaceManager.h"

namespace vux
{

/** The show's current rackspace, for the panels that act on it; none while no show is open
    (at start-up and in tests that build a panel alone). */
inline RackSpace* findCurrentRackSpace()
{
    auto* manager = RackSpaceManager::getInstance();
    return manager != nullptr ? manager->getCurrentRackSpace (false) : nullptr;
}

} // namespace vux
