#include "document/PluginInstanceFactory.h"
#include "platform/ScopedTimerSlack.h"

namespace vux
{

namespace
{
/** The class library's LV2 host starts its one worker thread, shared by every LV2 instance,
    with the first instance, and that thread polls its queue every millisecond whether a
    plug-in has work for it or not. Started with this slack, it wakes some fifty times a
    second instead of a thousand; work a plug-in hands it (loading a sample, a file) waits
    at most this much longer to start. */
constexpr juce::int64 lv2WorkerTimerSlackNanoseconds = 20'000'000;

bool matchesStoredPlugin (const PluginDescription& candidate, const PluginDescription& stored)
{
    return candidate.getUid() == stored.getUid()
        || candidate.name == stored.name
        || candidate.name == stored.descriptiveName
        || candidate.descriptiveName == stored.name;
}

/** The known list's own entry for a plug-in found in the menu tree. */
PluginDescription withUsersFlags (const PluginDescription& found, const KnownPluginList* knownPlugins)
{
    if (knownPlugins != nullptr)
        for (const auto& listed : knownPlugins->getTypes())
            if (listed.isSameTypeAs (found))
                return listed;

    return found;
}
} // namespace

bool PluginInstanceFactory::isSwitchedOff (const PluginDescription& description, const KnownPluginList* knownPlugins)
{
    if (knownPlugins == nullptr)
        return false;

    const auto known = knownPlugins->getTypeForFile (description.fileOrIdentifier);
    return known != nullptr && ! known->isEnabled;
}

std::unique_ptr<juce::AudioPluginInstance> PluginInstanceFactory::createFromFormats (const PluginDescription& description,
                                                                                     const Environment& environment)
{
    if (environment.formats == nullptr)
        return nullptr;

    juce::String error;
    const auto isLV2 = description.pluginFormatName == "LV2";
    const ScopedTimerSlack workerSlack { isLV2 ? lv2WorkerTimerSlackNanoseconds : 0 };
    return environment.formats->createPluginInstance (description, environment.sampleRate, environment.blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginInstanceFactory::createFromSameMaker (PluginDescription& description,
                                                                                       const Environment& environment)
{
    if (environment.pluginTree == nullptr)
        return nullptr;

    for (auto* folder : environment.pluginTree->subFolders)
    {
        if (folder->folder != description.manufacturerName)
            continue;

        for (auto& plugin : folder->plugins)
        {
            const PluginDescription candidate (plugin);

            if (candidate.pluginFormatName != description.pluginFormatName || ! matchesStoredPlugin (candidate, description))
                continue;

            // Through the XML form, so the caller's description is the known plug-in's,
            // with the flags the user gave it (the tree keeps only the class library's fields).
            description.loadFromXml (*withUsersFlags (candidate, environment.knownPlugins).createXml());
            return createFromFormats (description, environment);
        }
    }

    return nullptr;
}

void PluginInstanceFactory::prepareBuses (juce::AudioPluginInstance& instance)
{
    instance.enableAllBuses();

    for (int i = 0; i < instance.getBusCount (false); ++i)
    {
        if (auto* bus = instance.getBus (false, i))
        {
            const auto stereo = bus->supportedLayoutWithChannels (2);

            if (! stereo.isDisabled())
                bus->setCurrentLayout (stereo);
        }
    }
}

std::unique_ptr<juce::AudioPluginInstance> PluginInstanceFactory::createPluginInstance (PluginDescription& description,
                                                                                        const Environment& environment)
{
    if (isSwitchedOff (description, environment.knownPlugins))
        return nullptr;

    if (auto reused = pool.take (description.createIdentifierString()))
        return reused;

    auto instance = createFromFormats (description, environment);

    if (instance == nullptr && environment.deviceOpen)
    {
        if (description.pluginFormatName == "VST" && juce::File::isAbsolutePath (description.fileOrIdentifier)
            && juce::File (description.fileOrIdentifier).existsAsFile())
            instance = createFromFormats (description, environment);
        else
            instance = createFromSameMaker (description, environment);
    }

    if (instance != nullptr)
        prepareBuses (*instance);

    return instance;
}

void PluginInstanceFactory::recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance,
                                              AudioProcessorGraph::Node::Ptr formerNode)
{
    if (instance == nullptr)
        return;

    juce::PluginDescription filled;
    instance->fillInPluginDescription (filled);
    const auto identifier = PluginDescription (filled).createIdentifierString();

    {
        const juce::ScopedLock sl (instance->getCallbackLock());
        instance->setPlayHead (nullptr);
    }

    pool.add (identifier, std::move (instance), std::move (formerNode));
}

} // namespace vux
