#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace vux
{

class OSCPluginParameterListener;
class OSCServer;
class RackSpace;
class VuxRackWidget;

/** The OSC addresses of a rackspace's widgets and plug-in blocks, one per rackspace.

    A handle h becomes four addresses "/" + h + "/" + command in the rackspace's tables:
    a widget answers "SetValue" and "GetValue" (receive thread), "SetCaption" and
    "GetCaption" (message thread); a plug-in "SetParam", "GetParamCount" and "GetParam"
    (receive thread) and "SetPreset" (message thread), and reports its parameter changes to the remote client
    under "/" + h + "/SetParam". Replies go to the remote client of the settings, from the
    thread that answers (a receive-thread answer never waits for the message thread).

    The addresses act only while their rackspace is current. Registration and removal run
    on the message thread.
*/
class RackSpaceOSCManager
{
public:
    RackSpaceOSCManager (RackSpace& owner, OSCServer& osc);
    virtual ~RackSpaceOSCManager();

    /** Registers the four widget addresses of the handle. */
    void enableOSCControlOfWidgets (VuxRackWidget* widget, const juce::String& handle);

    /** Registers the four plug-in addresses of the handle and its parameter listener
        (replacing the handle's earlier one). */
    void enableOSCControlOfPlugins (juce::AudioProcessor* processor, const juce::String& handle);

    /** Removes every address under "/" + handle + "/" (script entries excepted) and the
        handle's parameter listener. */
    void disableOSCControl (const juce::String& handle);

    /** True when an address of the rackspace, of any owner, begins with the prefix. */
    bool hasAddressStartingWith (const juce::String& prefix) const;

    /** True while the handle has a parameter listener. */
    bool hasParameterListener (const juce::String& handle) const { return pluginListeners.count (handle) > 0; }

private:
    RackSpace& rackSpace;
    OSCServer& osc;
    std::map<juce::String, std::unique_ptr<OSCPluginParameterListener>> pluginListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCManager)
};

} // namespace vux
