#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class RackSpace;
class VuxRackWidget;

/** The OSC addresses of a rackspace's widgets and plug-ins.

    Stand-in until OSC control is built: it keeps the addresses registered under each handle,
    so the rackspace's and the widgets' bookkeeping of handles can be followed, but no OSC
    message reaches them yet.
*/
class RackSpaceOSCManager
{
public:
    explicit RackSpaceOSCManager (RackSpace& owner);
    ~RackSpaceOSCManager();

    /** Registers "/" + handle + "/SetParam", "/SetPreset", "/GetParamCount" and
        "/GetParam" for the plug-in's parameters. */
    void enableOSCControlOfPlugins (juce::AudioPluginInstance* plugin, const juce::String& handle);

    /** Registers "/" + handle + "/SetValue", "/SetCaption", "/GetValue" and "/GetCaption"
        for the widget. */
    void enableOSCControlOfWidgets (VuxRackWidget* widget, const juce::String& handle);

    /** Removes every address that begins with "/" + handle + "/". */
    void disableOSCControl (const juce::String& handle);

    /** True when a registered address begins with the prefix. */
    bool hasAddressStartingWith (const juce::String& prefix) const;

    /** The registered addresses, sorted. */
    juce::StringArray getRegisteredAddresses() const;

    /** The plug-in or widget an address was registered for, or null. */
    juce::AudioPluginInstance* getPluginForAddress (const juce::String& address) const;
    VuxRackWidget* getWidgetForAddress (const juce::String& address) const;

private:
    struct Target
    {
        juce::AudioPluginInstance* plugin = nullptr;
        VuxRackWidget* widget = nullptr;
    };

    RackSpace& rackSpace;
    std::map<juce::String, Target> addresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCManager)
};

} // namespace vux
