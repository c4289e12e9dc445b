#include "plugins/PluginPrograms.h"

#include "plugins/PluginStateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <map>
#include <vector>

namespace vux
{

namespace
{
constexpr const char* presetExtension = ".vstpreset";

/** What is known of a VST3 plug-in whose programs are preset files. */
struct PresetPrograms
{
    juce::StringArray files;
    int current = -1;
};

std::map<const juce::AudioProcessor*, PresetPrograms>& getPresetPrograms()
{
    static std::map<const juce::AudioProcessor*, PresetPrograms> programs;
    return programs;
}

juce::AudioPluginInstance* asVst3 (juce::AudioProcessor& processor)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor);
    return instance != nullptr && instance->getPluginDescription().pluginFormatName == "VST3" ? instance : nullptr;
}

/** A name as one folder: no separators, and never "." or "..". */
juce::String asFolderName (const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name.replaceCharacter ('/', '_'));
    return legal.containsOnly (".") ? legal.replaceCharacter ('.', '_') : legal;
}

juce::StringArray findPresetFiles (const juce::AudioPluginInstance& instance)
{
    const auto description = instance.getPluginDescription();
    juce::StringArray paths;

    for (const auto& folder : PluginPrograms::getPresetFolders (description.manufacturerName, description.name))
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
            paths.add (file.getFullPathName());

    paths.sort (true);
    return paths;
}

/** The preset-file programs of a VST3 plug-in without programs of its own; null for any
    other plug-in. Found once per processor. */
PresetPrograms* findPresetPrograms (juce::AudioProcessor& processor)
{
    if (processor.getNumPrograms() > 0)
        return nullptr;

    auto* instance = asVst3 (processor);

    if (instance == nullptr)
        return nullptr;

    auto& all = getPresetPrograms();
    auto found = all.find (&processor);

    if (found == all.end())
        found = all.emplace (&processor, PresetPrograms { findPresetFiles (*instance), -1 }).first;

    return found->second.files.isEmpty() ? nullptr : &found->second;
}

/** The presets of an LV2 plug-in in one order, the same at every start: the class library
    lists them in the order its LV2 library happens to keep them in memory, which changes from
    run to run. Sorted by name, letter case first ignored; presets of the very same name keep
    the class library's order among themselves. Names are read once. `uri` and the count tell
    an entry from one left by another plug-in at the same address. */
struct LV2PresetOrder
{
    juce::String uri;
    std::vector<int> libraryIndex;
    juce::StringArray names;
    int current = -1;
};

std::map<const juce::AudioProcessor*, LV2PresetOrder>& getLV2PresetOrders()
{
    static std::map<const juce::AudioProcessor*, LV2PresetOrder> orders;
    return orders;
}

/** Programs asked for from another thread and not yet chosen on the message thread. */
std::map<const juce::AudioProcessor*, int>& getRequestedPrograms()
{
    static std::map<const juce::AudioProcessor*, int> requested;
    return requested;
}

/** Guards the tables above and the preset files: scripts ask about programs on their own thread. */
juce::CriticalSection& getTablesLock()
{
    static juce::CriticalSection lock;
    return lock;
}

LV2PresetOrder makeLV2PresetOrder (juce::AudioProcessor& processor, const juce::String& uri)
{
    LV2PresetOrder order;
    order.uri = uri;

    juce::StringArray libraryNames;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        libraryNames.add (processor.getProgramName (i));
        order.libraryIndex.push_back (i);
    }

    std::stable_sort (order.libraryIndex.begin(), order.libraryIndex.end(), [&] (int a, int b)
    {
        const auto& nameA = libraryNames.getReference (a);
        const auto& nameB = libraryNames.getReference (b);

        if (const auto ignoringCase = nameA.compareIgnoreCase (nameB); ignoringCase != 0)
            return ignoringCase < 0;

        return nameA.compare (nameB) < 0;
    });

    for (auto index : order.libraryIndex)
        order.names.add (libraryNames[index]);

    return order;
}

/** The presets of an LV2 plug-in in their lasting order; null for any other processor. */
LV2PresetOrder* findLV2PresetOrder (juce::AudioProcessor& processor)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor);

    if (instance == nullptr || processor.getNumPrograms() <= 0)
        return nullptr;

    const auto description = instance->getPluginDescription();

    if (description.pluginFormatName != juce::LV2PluginFormat::getFormatName())
        return nullptr;

    auto& all = getLV2PresetOrders();
    auto found = all.find (&processor);

    if (found != all.end() && (found->second.uri != description.fileOrIdentifier
                               || (int) found->second.libraryIndex.size() != processor.getNumPrograms()))
    {
        all.erase (found);
        found = all.end();
    }

    if (found == all.end())
        found = all.emplace (&processor, makeLV2PresetOrder (processor, description.fileOrIdentifier)).first;

    return &found->second;
}

juce::Array<juce::File>& getRootsOverride()
{
    static juce::Array<juce::File> roots;
    return roots;
}

bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) PluginStateText::maxBytes)
        return false;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return false;

    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& d) : data (d) {}
        void visitVST3Client (const VST3Client& client) override { accepted = client.setPreset (data); }

        const juce::MemoryBlock& data;
        bool accepted = false;
    } loader (data);

    instance.getExtensions (loader);
    return loader.accepted;
}
} // namespace

int PluginPrograms::getNumPrograms (juce::AudioProcessor& processor)
{
    const juce::ScopedLock sl (getTablesLock());

    if (auto* presets = findPresetPrograms (processor))
        return presets->files.size();

    return juce::jmax (0, processor.getNumPrograms());
}

juce::String PluginPrograms::getProgramName (juce::AudioProcessor& processor, int index)
{
    const juce::ScopedLock sl (getTablesLock());

    if (auto* presets = findPresetPrograms (processor))
        return presets->files[index];

    if (auto* order = findLV2PresetOrder (processor))
        return order->names[index];

    return juce::isPositiveAndBelow (index, processor.getNumPrograms()) ? processor.getProgramName (index) : juce::String();
}

int PluginPrograms::getCurrentProgram (juce::AudioProcessor& processor)
{
    const juce::ScopedLock sl (getTablesLock());

    if (const auto requested = getRequestedPrograms().find (&processor); requested != getRequestedPrograms().end())
        return requested->second;

    if (auto* presets = findPresetPrograms (processor))
        return presets->current;

    if (auto* order = findLV2PresetOrder (processor))
        return order->current;

    return processor.getCurrentProgram();
}

bool PluginPrograms::setCurrentProgram (juce::AudioProcessor& processor, int index)
{
    const juce::ScopedLock sl (getTablesLock());
    getRequestedPrograms().erase (&processor);

    if (auto* presets = findPresetPrograms (processor))
    {
        if (! juce::isPositiveAndBelow (index, presets->files.size()))
            return false;

        // A file for another plug-in, or a broken one, leaves the current program alone.
        if (! loadPresetFile (*asVst3 (processor), juce::File (presets->files[index])))
            return false;

        presets->current = index;
        return true;
    }

    if (auto* order = findLV2PresetOrder (processor))
    {
        if (! juce::isPositiveAndBelow (index, (int) order->libraryIndex.size()))
            return false;

        processor.setCurrentProgram (order->libraryIndex[(size_t) index]);
        order->current = index;
        return true;
    }

    if (! juce::isPositiveAndBelow (index, processor.getNumPrograms()))
        return false;

    processor.setCurrentProgram (index);
    return true;
}

juce::String PluginPrograms::getDisplayName (const juce::String& programName)
{
    if (programName.endsWith (presetExtension) && juce::File::isAbsolutePath (programName))
        if (const juce::File file (programName); file.existsAsFile())
            return file.getFileNameWithoutExtension();

    return programName;
}

juce::Array<juce::File> PluginPrograms::getPresetFolders (const juce::String& manufacturer, const juce::String& pluginName)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto roots = getRootsOverride();

    if (roots.isEmpty())
        roots = { home.getChildFile (".vst3/presets"), juce::File ("/usr/share/vst3/presets"),
                  juce::File ("/usr/local/share/vst3/presets") };
    juce::Array<juce::File> folders;

    for (const auto& root : roots)
        folders.add (root.getChildFile (asFolderName (manufacturer)).getChildFile (asFolderName (pluginName)));

    return folders;
}

void PluginPrograms::setPresetRoots (juce::Array<juce::File> roots)
{
    getRootsOverride() = std::move (roots);
}

void PluginPrograms::requestProgram (const juce::AudioProcessor& processor, int index)
{
    const juce::ScopedLock sl (getTablesLock());
    getRequestedPrograms()[&processor] = index;
}

void PluginPrograms::forget (const juce::AudioProcessor* processor)
{
    const juce::ScopedLock sl (getTablesLock());
    getPresetPrograms().erase (processor);
    getLV2PresetOrders().erase (processor);
    getRequestedPrograms().erase (processor);
}

} // namespace vux
