#pragma once

#include "control/ParameterChangeQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** Sends every parameter change of a plug-in under OSC control to the OSC remote client:
    "/" + handle + "/SetParam" with the parameter index (int32) and value (float32).

    Changes are reported on any thread, the audio thread among them, so they pass a lock-free
    queue and are sent from the message thread: one message per change, in order, none
    filtered. Listens to the processor from construction to destruction.
*/
class OSCPluginParameterListener : public juce::AudioProcessorListener,
                                   private juce::AsyncUpdater,
                                   private ParameterChangeQueue::Consumer
{
public:
    OSCPluginParameterListener (juce::AudioProcessor& processor, const juce::String& handle);
    ~OSCPluginParameterListener() override;

    const juce::String& getAddress() const noexcept          { return address; }
    juce::AudioProcessor& getProcessor() const noexcept      { return processor; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    void handleAsyncUpdate() override;
    void deliverParameterChanges() override                  { handleAsyncUpdate(); }

    juce::AudioProcessor& processor;
    const juce::String address;
    ParameterChangeQueue changes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCPluginParameterListener)
};

} // namespace vux
