#include "app/PluginPresetsFolder.h"

#include "app/FileChoosers.h"
#include "app/Utf8Text.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

namespace
{
constexpr const char* illegalCharacters = "\"#@,;:<>*^|?";

/** A maker or plug-in name as one folder below the presets folder: a plug-in's own name
    must not lead the path anywhere else. */
juce::String asOneFolder (const juce::String& name)
{
    auto folder = name.removeCharacters (illegalCharacters).replaceCharacters ("/\\", "__");
    return folder.containsOnly (".") ? folder.replaceCharacter ('.', '_') : folder;
}
} // namespace

juce::String getPluginPresetsFolder (const juce::AudioPluginInstance* plugin)
{
    const auto documents = FileChoosers::getDocumentsFolder().getFullPathName();

    if (plugin == nullptr)
        return documents;

    // Read as UTF-8, as the plug-in's description is everywhere else.
    const auto description = plugin->getPluginDescription();
    auto path = documents + "/" + FileChoosers::presetsFolderName
                + "/" + asOneFolder (Utf8Text::fromMisreadBytes (description.manufacturerName))
                + "/" + asOneFolder (Utf8Text::fromMisreadBytes (description.name));

    path = path.removeCharacters (illegalCharacters).substring (0, 1024);
    juce::File (path).createDirectory();
    return path;
}

} // namespace vux
