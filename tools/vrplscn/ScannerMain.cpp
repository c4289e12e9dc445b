// vrplscn: examines one plug-in file (or identifier) of one format and reports what it
// holds.
//
//   vrplscn <token> <format name> <result file> <plug-in file or identifier>
//
// The report is one line holding a whole XML document, root DESCRIPTIONS with one PLUGIN
// element per plug-in found, written to the result file the host created (never to any
// other file) and to the standard output, which then ends with the completion marker.
// A plug-in path with blanks may arrive split over several arguments; they are joined.
#include "plugins/PluginDescription.h"
#include "plugins/VuxRackPluginScanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::String createReport (const juce::OwnedArray<juce::PluginDescription>& found)
{
    juce::XmlElement descriptions ("DESCRIPTIONS");

    for (auto* desc : found)
        descriptions.addChildElement (vux::PluginDescription (*desc).createXml().release());

    return descriptions.toString (juce::XmlElement::TextFormat().singleLine()).removeCharacters ("\r\n");
}

/** Appends to the result file only when it already exists: the host made it. */
void appendToResultFile (const juce::String& path, const juce::String& line)
{
    if (! juce::File::isAbsolutePath (path))
        return;

    const auto handle = ::open (path.toRawUTF8(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);

    if (handle < 0)
        return;

    const auto text = line + "\r\n";
    const auto* utf8 = text.toRawUTF8();
    [[maybe_unused]] const auto written = ::write (handle, utf8, std::strlen (utf8));
    ::close (handle);
}

juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& formats, const juce::String& name)
{
    for (auto* format : formats.getFormats())
        if (format->getName() == name)
            return format;

    return nullptr;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 5)
    {
        std::fputs ("usage: vrplscn <token> <format> <result file> <plug-in>\n", stderr);
        return 2;
    }

    juce::StringArray pluginParts;

    for (int i = 4; i < argc; ++i)
        pluginParts.add (juce::CharPointer_UTF8 (argv[i]));

    const auto formatName = juce::String (juce::CharPointer_UTF8 (argv[2]));
    const auto resultPath = juce::String (juce::CharPointer_UTF8 (argv[3]));
    const auto plugin = pluginParts.joinIntoString (" ");

    // Examining plug-ins must not take processor time from the host's audio.
    [[maybe_unused]] const auto niceness = ::nice (10);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> found;

    if (auto* format = findFormat (formats, formatName))
        format->findAllTypesForFile (found, plugin);

    const auto report = createReport (found);
    appendToResultFile (resultPath, report);

    std::fflush (stdout);
    std::fputs ((report + "\n" + vux::VuxRackPluginScanner::completionMarker + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);

    // Leave without unloading the plug-in's module: the result is out, and some plug-ins
    // crash or hang in their teardown.
    std::_Exit (0);
}
