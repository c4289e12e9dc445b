#include "plugins/PluginPrograms.h"

#include "plugins/PluginStateText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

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
    if (auto* presets = findPresetPrograms (processor))
        return presets->files.size();

    return juce::jmax (0, processor.getNumPrograms());
}

juce::String PluginPrograms::getProgramName (juce::AudioProcessor& processor, int index)
{
    if (auto* presets = findPresetPrograms (processor))
        return presets->files[index];

    return juce::isPositiveAndBelow (index, processor.getNumPrograms()) ? processor.getProgramName (index) : juce::String();
}

int PluginPrograms::getCurrentProgram (juce::AudioProcessor& processor)
{
    if (auto* presets = findPresetPrograms (processor))
        return presets->current;

    return processor.getCurrentProgram();
}

bool PluginPrograms::setCurrentProgram (juce::AudioProcessor& processor, int index)
{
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

void PluginPrograms::forget (const juce::AudioProcessor* processor)
{
    getPresetPrograms().erase (processor);
}

} // namespace vux
