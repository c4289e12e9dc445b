#include "document/RackSpacePanel.h"

#include <atomic>

namespace vux
{

namespace
{
std::atomic<RackSpacePanel::Factory> registeredPanelFactory { nullptr };
} // namespace

void RackSpacePanel::setFactory (Factory factory) noexcept
{
    registeredPanelFactory = factory;
}

std::unique_ptr<RackSpacePanel> RackSpacePanel::create (RackSpace& owner)
{
    const auto factory = registeredPanelFactory.load();

    // Every rackspace has a panel: a program makes none before it has registered the factory.
    jassert (factory != nullptr);
    return factory != nullptr ? factory (owner) : nullptr;
}

} // namespace vux
