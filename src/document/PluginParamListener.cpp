/*
 * Carries parameter changes from a processor's reporting threads to the bound callbacks on the
 * message thread. A report is checked against the published index list, pushed into the queue with
 * its source and followed by a delivery request; handleAsyncUpdate later drains the queue, and
 * deliver looks the callbacks up. Bindings are kept apart from the processor, so detach and attach
 * can swap it without losing them. Reports use the index list and the queue inside a
 * SnapshotReaders read, which detach waits out before it deletes the queue.
 */
#include "document/PluginParamListener.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"

#include <algorithm>

namespace vux
{

namespace
{
// One flag for all listeners, atomic because reporting threads read it while the front panel sets
// it.
std::atomic<bool> frontPanelEditMode { false };
} // namespace

void PluginParamListener::setFrontPanelEditMode (bool isBeingEdited) noexcept
{
    frontPanelEditMode = isBeingEdited;
}

bool PluginParamListener::isFrontPanelInEditMode() noexcept
{
    return frontPanelEditMode.load();
}

//==============================================================================
PluginParamListener::PluginParamListener (juce::uint32 id, RackSpace& owner)
    : nodeId (id), rackSpace (owner)
{
    attach();
}

PluginParamListener::~PluginParamListener()
{
    // Leaving the processor comes before the cancel, so that a late report cannot trigger another
    // update after it.
    detach();
    cancelPendingUpdate();
    watchedParameters.clear();
}

void PluginParamListener::attach()
{
    // Starting detached keeps a repeated attach from leaving this listener registered with the
    // earlier processor.
    detach();

    auto* node = rackSpace.getGraph().getNodeForId (nodeId);
    processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return;

    // Made before the processor can report anything to this listener.
    pendingChanges = std::make_unique<ParameterChangeQueue> (static_cast<ParameterChangeQueue::Consumer&> (*this),
                                                            processor->getParameters().size());
    processor->addListener (this);
}

void PluginParamListener::detach()
{
    if (processor != nullptr)
        processor->removeListener (this);

    processor = nullptr;

    // A report already running when the processor let go of this listener reads the queue
    // inside its read; it is over once no read is.
    SnapshotReaders::synchronize();
    // Changes still waiting for delivery are dropped with the queue.
    pendingChanges.reset();
}

//==============================================================================
void PluginParamListener::addCallback (int parameterIndex, PluginParamListenerCallback* callback)
{
    auto& callbacks = watchedParameters[parameterIndex];

    if (! callbacks.contains (callback))
        callbacks.add (callback);

    publishWatchedParameters();
}

void PluginParamListener::removeCallback (int parameterIndex, PluginParamListenerCallback* callback)
{
    const auto found = watchedParameters.find (parameterIndex);

    if (found == watchedParameters.end())
        return;

    found->second.removeFirstMatchingValue (callback);

    if (found->second.isEmpty())
        watchedParameters.erase (found);

    publishWatchedParameters();
}

void PluginParamListener::publishWatchedParameters()
{
    // The map iterates in ascending key order, which gives isWatched the sorted list its binary
    // search needs. A new vector is built for each publish, so a reader never meets one that is
    // half filled.
    auto indexes = std::make_unique<std::vector<int>>();

    for (const auto& entry : watchedParameters)
        indexes->push_back (entry.first);

    watchedIndexes.publish (std::move (indexes));
}

bool PluginParamListener::isWatched (int parameterIndex) const noexcept
{
    // The caller must be inside a ScopedRead, since a publish may replace the list meanwhile. With
    // 3 and 7 bound, a report for 5 is not found here and is never queued.
    const auto& indexes = watchedIndexes.read();
    return std::binary_search (indexes.begin(), indexes.end(), parameterIndex);
}

//==============================================================================
void PluginParamListener::queueChange (int parameterIndex, float value) noexcept
{
    // The queue is null while no processor is attached, and the change is then dropped. The source
    // is fetched now because it belongs to the reporting thread; at delivery that mark may be
    // gone.
    if (pendingChanges != nullptr)
        pendingChanges->push (parameterIndex, value, PluginParamListenerCallback::getSourceOnThisThread());
}

void PluginParamListener::requestDelivery() noexcept
{
    // From other threads the shared delivery timer comes by; only the message thread posts.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else if (pendingChanges != nullptr)
        pendingChanges->requestDelivery();
}

void PluginParamListener::noteTouched (int parameterIndex) noexcept
{
    if (! isFrontPanelInEditMode())
        return;

    lastTouchedParameter = parameterIndex;
    // audioProcessorParameterChanged has closed its own read before it calls this, and
    // requestDelivery may use the queue.
    const SnapshotReaders::ScopedRead read;
    requestDelivery();
}

void PluginParamListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    {
        const SnapshotReaders::ScopedRead read;

        if (isWatched (parameterIndex))
        {
            queueChange (parameterIndex, newValue);
            requestDelivery();
        }
    }

    // Outside the watched check, so that a parameter with no callbacks can be learned too.
    noteTouched (parameterIndex);
}

void PluginParamListener::audioProcessorChanged (juce::AudioProcessor* changed, const ChangeDetails&)
{
    if (changed == nullptr)
        return;

    // This notification names no parameter, so the watched values are read back from the
    // processor. An index past the end of its parameter list gives null from juce::Array and is
    // skipped.
    const auto& parameters = changed->getParameters();
    const SnapshotReaders::ScopedRead read;

    // The current value of every watched parameter, in ascending order.
    for (const auto index : watchedIndexes.read())
        if (auto* parameter = parameters[index])
            queueChange (index, parameter->getValue());

    requestDelivery();
}

void PluginParamListener::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    noteTouched (parameterIndex);
}

void PluginParamListener::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    noteTouched (parameterIndex);
}

//==============================================================================
void PluginParamListener::handleAsyncUpdate()
{
    // Does not depend on the queue: touching an unwatched parameter requests a delivery without
    // queuing a change.
    if (isFrontPanelInEditMode())
        rackSpace.getGlobals().getActionBroadcaster().sendActionMessage (MSG_PLUGIN_PARAMETER_TOUCHED);

    if (pendingChanges != nullptr)
        pendingChanges->drain ([this] (int index, float value, auto source) { deliver (index, value, source); });
}

void PluginParamListener::deliver (int parameterIndex, float value, PluginParamListenerCallback::Source source)
{
    const auto found = watchedParameters.find (parameterIndex);

    // The last callback may have been unbound between the report and its delivery.
    if (found == watchedParameters.end())
        return;

    // A callback may unbind itself or others while it is told.
    const auto callbacks = found->second;

    for (auto* callback : callbacks)
    {
        const auto still = watchedParameters.find (parameterIndex);

        if (still != watchedParameters.end() && still->second.contains (callback))
            callback->parameterChanged (value, source);
    }
}

} // namespace vux
