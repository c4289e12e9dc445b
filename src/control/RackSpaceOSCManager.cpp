/*
 * Maps each full OSC address to the plug-in or widget it was registered for. Enabling a handle
 * enters four addresses beneath it, and disabling the handle erases whatever starts with the same
 * prefix, so the handle is what ties the two together. The pointers are only stored and handed
 * back, and an unknown address gives null.
 */
#include "control/RackSpaceOSCManager.h"

namespace vux
{

RackSpaceOSCManager::RackSpaceOSCManager (RackSpace& owner) : rackSpace (owner) {}
RackSpaceOSCManager::~RackSpaceOSCManager() = default;

void RackSpaceOSCManager::enableOSCControlOfPlugins (juce::AudioPluginInstance* plugin, const juce::String& handle)
{
    // Assigning through the map replaces an existing entry, so a handle enabled twice ends up with
    // the later plug-in.
    for (auto* command : { "SetParam", "SetPreset", "GetParamCount", "GetParam" })
        addresses["/" + handle + "/" + command] = { plugin, nullptr };
}

void RackSpaceOSCManager::enableOSCControlOfWidgets (VuxRackWidget* widget, const juce::String& handle)
{
    for (auto* command : { "SetValue", "SetCaption", "GetValue", "GetCaption" })
        addresses["/" + handle + "/" + command] = { nullptr, widget };
}

void RackSpaceOSCManager::disableOSCControl (const juce::String& handle)
{
    // The closing slash keeps similar handles apart: disabling "Gain" leaves "/Gain2/SetValue" in
    // place.
    const auto prefix = "/" + handle + "/";

    // erase returns the entry after the removed one, which keeps the iterator valid.
    for (auto entry = addresses.begin(); entry != addresses.end();)
        entry = entry->first.startsWith (prefix) ? addresses.erase (entry) : std::next (entry);
}

bool RackSpaceOSCManager::hasAddressStartingWith (const juce::String& prefix) const
{
    for (const auto& entry : addresses)
        if (entry.first.startsWith (prefix))
            return true;

    return false;
}

juce::StringArray RackSpaceOSCManager::getRegisteredAddresses() const
{
    juce::StringArray result;

    for (const auto& entry : addresses)
        result.add (entry.first);

    return result;
}

juce::AudioPluginInstance* RackSpaceOSCManager::getPluginForAddress (const juce::String& address) const
{
    const auto found = addresses.find (address);
    return found != addresses.end() ? found->second.plugin : nullptr;
}

VuxRackWidget* RackSpaceOSCManager::getWidgetForAddress (const juce::String& address) const
{
    const auto found = addresses.find (address);
    return found != addresses.end() ? found->second.widget : nullptr;
}

} // namespace vux
