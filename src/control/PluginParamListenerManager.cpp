/*
 * Delivers parameter changes of a rackspace's blocks to the callbacks bound to them. The manager
 * keeps one listener per node id, made with the first callback and destroyed with the last. A
 * listener stores reports in one slot per parameter, and handleAsyncUpdate() hands them on.
 * Bindings are kept by node id and parameter index, so they outlast a change of processor.
 */
#include "control/PluginParamListenerManager.h"

#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"

namespace vux
{

PluginParamListener::PluginParamListener (juce::uint32 id, RackSpace& owner)
    : nodeId (id), rackSpace (owner)
{
    attach();
}

PluginParamListener::~PluginParamListener()
{
    cancelPendingUpdate();
    detach();
}

void PluginParamListener::attach()
{
    // Leaving the old processor first means that repeated calls never register this listener
    // twice.
    detach();

    auto* node = rackSpace.getGraph().getNodeForId (nodeId);
    processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return;

    // The slots only ever grow: a report still on its way from the processor left before
    // may land in them.
    const auto count = processor->getParameters().size();

    // Going from 10 parameters to 4 keeps the 10 slots and lowers only numPendingSlots to 4.
    if (count > slotCapacity)
    {
        pendingValues = std::make_unique<PendingValue[]> ((size_t) count);
        slotCapacity = count;
    }

    // Set before listening starts, because reports are refused while the count is 0.
    numPendingSlots = count;
    processor->addListener (this);
}

// The bound callbacks stay in watchedParameters, so a later attach() resumes them. Calling this
// without a processor is harmless.
void PluginParamListener::detach()
{
    if (processor != nullptr)
        processor->removeListener (this);

    processor = nullptr;
    numPendingSlots = 0;
}

void PluginParamListener::addCallback (int parameterIndex, PluginParamListenerCallback* callback)
{
    watchedParameters[parameterIndex].addIfNotAlreadyThere (callback);
}

void PluginParamListener::removeCallback (int parameterIndex, PluginParamListenerCallback* callback)
{
    const auto found = watchedParameters.find (parameterIndex);

    if (found == watchedParameters.end())
        return;

    found->second.removeAllInstancesOf (callback);

    if (found->second.isEmpty())
        watchedParameters.erase (found);
}

void PluginParamListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Any thread, the audio thread included: only atomics are touched.
    if (! juce::isPositiveAndBelow (parameterIndex, numPendingSlots.load()))
        return;

    auto& slot = pendingValues[(size_t) parameterIndex];
    // The value is written before the flag, so whoever sees the flag set finds this value or a
    // newer one.
    slot.value = newValue;
    slot.pending = true;
    triggerAsyncUpdate();
}

void PluginParamListener::handleAsyncUpdate()
{
    const auto slots = numPendingSlots.load();

    for (int index = 0; index < slots; ++index)
    {
        auto& slot = pendingValues[(size_t) index];

        // The flag is cleared before the value is read, so a report arriving in between sets it
        // again and gets another round. Reports of 0.2, 0.5 and 0.7 before one delivery give a
        // single call with 0.7.
        if (! slot.pending.exchange (false))
            continue;

        const auto found = watchedParameters.find (index);

        if (found == watchedParameters.end())
            continue;

        // A callback may unbind itself (or others) while it is told.
        const auto callbacks = found->second;

        for (auto* callback : callbacks)
        {
            // Looked up afresh, because removeCallback() erases the whole entry along with its
            // last callback.
            const auto still = watchedParameters.find (index);

            if (still != watchedParameters.end() && still->second.contains (callback))
                callback->parameterChanged (slot.value.load());
        }
    }
}

//==============================================================================
PluginParamListenerManager::PluginParamListenerManager (RackSpace& owner) : rackSpace (owner) {}
PluginParamListenerManager::~PluginParamListenerManager() = default;

void PluginParamListenerManager::addCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex)
{
    auto& listener = listeners[nodeId];

    // The map's operator[] has just made an empty entry if the node was unknown.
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

// Only detaches: the listener and its bindings stay in the map for nodeAdded() to pick up.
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
    const auto found = listeners.find (nodeId);
    return found != listeners.end() ? found->second.get() : nullptr;
}

} // namespace vux
