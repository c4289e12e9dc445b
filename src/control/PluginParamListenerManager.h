#pragma once

#include "control/PluginParamListenerCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace vux
{

class RackSpace;

/** Watches one block's processor and hands the changes of the parameters that callbacks are
    bound to over to those callbacks on the message thread.

    Stand-in until MIDI control is built: each parameter keeps only its latest value between
    deliveries (in preallocated atomics, so a report from the audio thread neither locks nor
    allocates), and the processor is looked up again whenever the rackspace's block changes.
*/
class PluginParamListener : private juce::AudioProcessorListener,
                            private juce::AsyncUpdater
{
public:
    PluginParamListener (juce::uint32 nodeId, RackSpace& rackSpace);
    ~PluginParamListener() override;

    void addCallback (int parameterIndex, PluginParamListenerCallback* callback);
    void removeCallback (int parameterIndex, PluginParamListenerCallback* callback);
    bool hasCallbacks() const noexcept { return ! watchedParameters.empty(); }

    /** Leaves the processor the block held; call before the block's processor goes. */
    void detach();

    /** Listens to the processor the block holds now (nothing when there is none). */
    void attach();

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void handleAsyncUpdate() override;

    const juce::uint32 nodeId;
    RackSpace& rackSpace;
    juce::AudioProcessor* processor = nullptr;

    std::map<int, juce::Array<PluginParamListenerCallback*>> watchedParameters;

    // One slot per parameter of the processor listened to, made on the message thread.
    struct PendingValue
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    std::unique_ptr<PendingValue[]> pendingValues;
    int slotCapacity = 0;
    std::atomic<int> numPendingSlots { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListener)
};

/** The parameter listeners of one rackspace, one per block that callbacks are bound to.

    Stand-in until MIDI control is built. Message thread.
*/
class PluginParamListenerManager
{
public:
    explicit PluginParamListenerManager (RackSpace& owner);
    virtual ~PluginParamListenerManager();

    void addCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex);
    void removeCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex);

    /** The block's processor is about to go: its listener leaves it. */
    void nodeRemoved (juce::uint32 nodeId);

    /** A block came (or came back with another processor): its listener follows it. */
    void nodeAdded (juce::uint32 nodeId);

    PluginParamListener* getListener (juce::uint32 nodeId) const;

private:
    RackSpace& rackSpace;
    std::map<juce::uint32, std::unique_ptr<PluginParamListener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListenerManager)
};

} // namespace vux
