#pragma once

#include "app/RealtimeSnapshot.h"
#include "document/ParameterChangeQueue.h"
#include "document/PluginParamListenerCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace vux
{

class RackSpace;

/** Watches the processor of one block of a rackspace and brings the changes of the
    parameters that callbacks (widgets) are bound to over to those callbacks, on the
    message thread, every change in the order reported and none merged.

    Processors report changes on any thread, the audio thread included. The report only
    looks the parameter up in the published set of watched parameters and pushes the change
    into a preallocated lock-free queue: no lock, no allocation, no message posted from the
    audio thread. While the front panel is edited, every touched parameter is also
    remembered (lastTouchedParameter) for the inspector's parameter learn.
*/
class PluginParamListener : public juce::AudioProcessorListener,
                            private juce::AsyncUpdater,
                            private ParameterChangeQueue::Consumer
{
public:
    /** Listens to the processor of the block with that id (to nothing while there is none). */
    PluginParamListener (juce::uint32 nodeId, RackSpace& rackSpace);
    ~PluginParamListener() override;

    /** Binds a callback to a parameter; a callback is listed once per parameter. Message thread. */
    void addCallback (int parameterIndex, PluginParamListenerCallback* callback);

    /** Unbinds it; a parameter left without callbacks is no longer watched. Message thread. */
    void removeCallback (int parameterIndex, PluginParamListenerCallback* callback);

    bool hasCallbacks() const noexcept                       { return ! watchedParameters.empty(); }

    /** Appends a change to the queue, tagged with the source of the calling thread's
        changes (PluginParamListenerCallback::SendScope); any thread, no lock, no allocation. */
    void queueChange (int parameterIndex, float value) noexcept;

    /** Leaves the processor the block held; before the block's processor goes. */
    void detach();

    /** Listens to the processor the block holds now. */
    void attach();

    /** The parameter last changed or touched while the front panel was edited; -1 none. */
    int getLastTouchedParameter() const noexcept             { return lastTouchedParameter.load(); }

    /** The front panel tells whether it is being edited. Any thread. */
    static void setFrontPanelEditMode (bool isBeingEdited) noexcept;
    static bool isFrontPanelInEditMode() noexcept;

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    /** Delivers what waits. Message thread. */
    void handleAsyncUpdate() override;

private:
    void deliverParameterChanges() override                 { handleAsyncUpdate(); }
    void noteTouched (int parameterIndex) noexcept;
    void requestDelivery() noexcept;
    void publishWatchedParameters();
    bool isWatched (int parameterIndex) const noexcept;
    void deliver (int parameterIndex, float value, PluginParamListenerCallback::Source source);

    const juce::uint32 nodeId;
    RackSpace& rackSpace;
    juce::AudioProcessor* processor = nullptr;

    // The message thread's own view: callbacks per parameter, in binding order.
    std::map<int, juce::Array<PluginParamListenerCallback*>> watchedParameters;

    // What reporting threads read: the watched parameter indexes, sorted.
    RealtimeSnapshot<std::vector<int>> watchedIndexes;

    std::unique_ptr<ParameterChangeQueue> pendingChanges;
    std::atomic<int> lastTouchedParameter { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListener)
};

} // namespace vux
