/*
 * Routes bindings to one listener per block and tells that listener when the block's processor
 * leaves or arrives. A listener outlives its processor: nodeRemoved only detaches it, so its
 * bindings work again after nodeAdded.
 */
#include "document/PluginParamListenerManager.h"

namespace vux
{

PluginParamListenerManager::PluginParamListenerManager (RackSpace& owner) : rackSpace (owner) {}
PluginParamListenerManager::~PluginParamListenerManager() = default;

void PluginParamListenerManager::addCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex)
{
    auto& listener = listeners[nodeId];

    // The lookup above leaves a null slot for a new block, filled here at once. The listener
    // attaches itself when made; if the block does not exist yet, nodeAdded attaches it later.
    if (listener == nullptr)
        listener = std::make_unique<PluginParamListener> (nodeId, rackSpace);

    listener->addCallback (parameterIndex, callback);
}

void PluginParamListenerManager::removeCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex)
{
    const auto found = listeners.find (nodeId);

    if (found == listeners.end())
        return;

    found->second->removeCallback (parameterIndex, callback);

    if (! found->second->hasCallbacks())
        listeners.erase (found);
}

void PluginParamListenerManager::nodeRemoved (juce::uint32 nodeId)
{
    if (auto* listener = getListener (nodeId))
        listener->detach();
}

void PluginParamListenerManager::nodeAdded (juce::uint32 nodeId)
{
    if (auto* listener = getListener (nodeId))
        listener->attach();
}

PluginParamListener* PluginParamListenerManager::getListener (juce::uint32 nodeId) const
{
    // Uses find rather than the index operator, which would leave a null listener behind for an
    // unbound block.
    const auto found = listeners.find (nodeId);
    return found != listeners.end() ? found->second.get() : nullptr;
}

} // namespace vux
