#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class RackSpace;

/** The OSC addresses of a rackspace's widgets and plug-ins.

    Stand-in until OSC control is built: it keeps the generic plug-in addresses registered
    under each handle, so the rackspace's bookkeeping of handles can be followed, but no
    OSC message reaches them yet.
*/
class RackSpaceOSCManager
{
public:
    explicit RackSpaceOSCManager (RackSpace& owner);
    ~RackSpaceOSCManager();

    /** Registers "/" + handle + "/SetParam", "/SetPreset", "/GetParamCount" and
        "/GetParam" for the plug-in's parameters. */
    void enableOSCControlOfPlugins (juce::AudioPluginInstance* plugin, const juce::String& handle);

    /** Removes every address that begins with "/" + handle + "/". */
    void disableOSCControl (const juce::String& handle);

    /** The registered addresses, sorted. */
    juce::StringArray getRegisteredAddresses() const;

    /** The plug-in an address was registered for, or null. */
    juce::AudioPluginInstance* getPluginForAddress (const juce::String& address) const;

private:
    RackSpace& rackSpace;
    std::map<juce::String, juce::AudioPluginInstance*> addresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCManager)
};

} // namespace vux
