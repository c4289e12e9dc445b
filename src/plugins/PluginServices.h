#pragma once

#include "plugins/KnownPluginList.h"
#include "plugins/LV2BusOrder.h"
#include "plugins/PluginManager.h"

#include <memory>
#include <vector>

namespace vux
{

/** The plug-in services the application keeps for its whole life: the plug-in formats, the
    known-plug-in list with the out-of-process scanner installed, the menu tree of known
    plug-ins by maker, and the plug-in manager that runs the start-up scan.

    The list is read from the settings key "pluginList" when built and written back there,
    with the tree rebuilt, after every change. While the services live, blocks number an LV2
    plug-in's channels as the plug-in declares its ports (`LV2BusOrder`).
*/
class PluginServices : private juce::ChangeListener
{
public:
    /** `settings` may be null (nothing is read or stored then). The built-in formats (the
        program's own blocks) come last in the scan order, after LV2, VST and VST3. */
    PluginServices (juce::PropertiesFile* settings, juce::ActionBroadcaster* broadcaster,
                    juce::File scannerProgram,
                    std::vector<std::unique_ptr<juce::AudioPluginFormat>> builtInFormats);
    ~PluginServices() override;

    juce::AudioPluginFormatManager& getFormatManager() noexcept  { return formatManager; }
    KnownPluginList& getKnownPluginList() noexcept               { return knownPluginList; }
    PluginManager& getPluginManager() noexcept                   { return *pluginManager; }

    /** The known plug-ins that may be offered, in folders named after their makers. */
    const KnownPluginList::PluginTree* getPluginTree() const noexcept { return pluginTree.get(); }

    /** The first known description of this file or identifier, read under the list's lock. */
    std::unique_ptr<PluginDescription> findKnownType (const juce::String& fileOrIdentifier) const;

    /** Rebuilds the tree and stores the list now (the change messages do it later). */
    void listChanged();

    /** Fills the list from the text stored under "pluginList"; text that is not a known-plug-in
        list, or that the guarded reader refuses, leaves the list as it was. Returns whether
        the text was a list.
    */
    static bool readStoredList (const juce::String& text, KnownPluginList& list);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void restoreList();

    juce::PropertiesFile* const settings;
    juce::AudioPluginFormatManager formatManager;
    KnownPluginList knownPluginList;
    std::unique_ptr<KnownPluginList::PluginTree> pluginTree;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<LV2BusOrder> lv2BusOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginServices)
};

} // namespace vux
