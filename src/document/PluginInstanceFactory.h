#pragma once

#include "document/PluginInstancePool.h"
#include "plugins/KnownPluginList.h"

namespace vux
{

/** Makes every hosted plug-in instance a rackspace loads, and keeps the instances unloaded
    rackspaces give back for reuse.

    Refuses plug-ins the user switched off in the known list, reuses a pooled instance,
    creates new ones at the audio device's rate and block size (or the stored set-up's when
    no device is open), and, when a stored description no longer works, loads the same
    plug-in found among the known ones of the same maker.
*/
class PluginInstanceFactory
{
public:
    /** What creation needs of the application; the owner keeps it current. */
    struct Environment
    {
        juce::AudioPluginFormatManager* formats = nullptr;
        const KnownPluginList* knownPlugins = nullptr;
        const KnownPluginList::PluginTree* pluginTree = nullptr;
        bool deviceOpen = false;
        double sampleRate = 44100.0;
        int blockSize = 512;
    };

    PluginInstanceFactory() = default;

    /** Null when refused or when creation failed. `description` may be replaced by a
        matching known plug-in's, so the caller stores the plug-in under its new location.
        Message thread.
    */
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (PluginDescription& description,
                                                                     const Environment& environment);

    /** Takes the instance back for reuse. `formerNode`, the graph node it ran in, keeps it
        from being handed out while a rendering sequence still runs it.
    */
    void recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance,
                           AudioProcessorGraph::Node::Ptr formerNode = nullptr);

    PluginInstancePool& getPool() noexcept             { return pool; }
    const PluginInstancePool& getPool() const noexcept { return pool; }

private:
    static bool isSwitchedOff (const PluginDescription& description, const KnownPluginList* knownPlugins);
    static std::unique_ptr<juce::AudioPluginInstance> createFromFormats (const PluginDescription& description,
                                                                         const Environment& environment);
    static std::unique_ptr<juce::AudioPluginInstance> createFromSameMaker (PluginDescription& description,
                                                                           const Environment& environment);
    static void prepareBuses (juce::AudioPluginInstance& instance);

    PluginInstancePool pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstanceFactory)
};

} // namespace vux
