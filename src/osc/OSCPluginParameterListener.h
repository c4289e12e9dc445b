#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class OSCServer;

/** Reports every parameter change of one plug-in to the OSC remote client, as the address
    that sets it ("/" + handle + "/SetParam") with the index as int32 and the value as
    float32, so that a control surface uses one address both ways.

    Plug-ins report on any thread, the audio thread included: the message leaves through
    OSCSendQueue, never from the reporting thread. Made and deleted on the message thread
    by RackSpaceOSCManager; it adds itself to the plug-in's listeners and removes itself.
*/
class OSCPluginParameterListener : public juce::AudioProcessorListener
{
public:
    OSCPluginParameterListener (juce::AudioProcessor& processor, const juce::String& address, OSCServer& server);
    ~OSCPluginParameterListener() override;

    const juce::String& getAddress() const noexcept { return address; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    juce::AudioProcessor& processor;
    const juce::String address;
    OSCServer& server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCPluginParameterListener)
};

} // namespace vux
