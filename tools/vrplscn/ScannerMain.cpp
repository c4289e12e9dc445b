// vrplscn: examines one plug-in file (or identifier) of one format and reports what it
// holds.
//
//   vrplscn <token> <format name> <result file> <plug-in file or identifier>
//
// The report is one line holding a whole XML document, root DESCRIPTIONS with one PLUGIN
// element per plug-in found, written to the result file the host created (never to any
// other file) and to the standard output, which then ends with the completion marker.
// A plug-in path with blanks may arrive split over several arguments; they are joined.
//
// Only the format asked for is built. For LV2, the folders the host searched may be named
// in the environment (VRPLSCN_LV2_PATH, separated by ':'): the plug-in is looked for there
// too, and its file time is the newest modification time in its bundle. With
// VRPLSCN_LV2_ALL=1, a second line, root OTHER_DESCRIPTIONS, describes every other plug-in
// of those folders, so that one run answers for all of them.
//
// Everything the run writes into the temporary folder goes into a folder of its own there,
// removed before the program ends.
#include "plugins/LV2BundleReader.h"
#include "plugins/PluginDescription.h"
#include "plugins/ScannerTemporaryFolder.h"
#include "plugins/VuxRackPluginScanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::String createReport (const char* tag, const juce::OwnedArray<juce::PluginDescription>& found)
{
    juce::XmlElement descriptions (tag);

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

/** Writes one report line, to the result file and then to the output, at once: a plug-in
    that crashes the program later does not take it with it. */
void report (const juce::String& resultPath, const juce::String& line)
{
    appendToResultFile (resultPath, line);
    std::fputs ((line + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
}

std::unique_ptr<juce::AudioPluginFormat> createFormat (const juce::String& name)
{
    if (name == juce::LV2PluginFormat::getFormatName())   return std::make_unique<juce::LV2PluginFormat>();
    if (name == juce::VSTPluginFormat::getFormatName())   return std::make_unique<juce::VSTPluginFormat>();
    if (name == juce::VST3PluginFormat::getFormatName())  return std::make_unique<juce::VST3PluginFormat>();

    return {};
}

/** The folders the host searched, when it named them. */
juce::Array<juce::File> getNamedFolders()
{
    juce::Array<juce::File> folders;

    if (const auto* path = std::getenv (vux::VuxRackPluginScanner::lv2PathVariable))
        for (auto& folder : juce::StringArray::fromTokens (juce::CharPointer_UTF8 (path), ":", {}))
            if (juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory())
                folders.addIfNotAlreadyThere (juce::File (folder));

    return folders;
}

/** Describes the plug-ins, each with its bundle's newest time as its file time. */
juce::OwnedArray<juce::PluginDescription> describeLV2 (juce::AudioPluginFormat& format,
                                                       const std::vector<vux::LV2BundleReader::Plugin>& plugins)
{
    juce::OwnedArray<juce::PluginDescription> found;
    std::map<juce::String, juce::Time> bundleTimes;

    for (auto& plugin : plugins)
    {
        juce::OwnedArray<juce::PluginDescription> described;
        format.findAllTypesForFile (described, plugin.uri);

        if (plugin.bundle != juce::File() && described.size() > 0)
        {
            const auto key = plugin.bundle.getFullPathName();

            if (bundleTimes.count (key) == 0)
                bundleTimes[key] = vux::LV2BundleReader::getNewestModificationTime (plugin.bundle);

            for (auto* desc : described)
                desc->lastFileModTime = bundleTimes[key];
        }

        for (auto* desc : described)
            found.add (new juce::PluginDescription (*desc));
    }

    return found;
}

void scanLV2 (juce::AudioPluginFormat& format, const juce::String& uri, const juce::String& resultPath)
{
    // The format has read its default folders; the others the host searched are read too.
    const auto folders = getNamedFolders();
    const auto defaults = format.getDefaultLocationsToSearch();
    juce::FileSearchPath others;

    for (auto& folder : folders)
    {
        bool isDefault = false;

        for (int i = 0; i < defaults.getNumPaths(); ++i)
            isDefault = isDefault || defaults[i] == folder;

        if (! isDefault)
            others.add (folder);
    }

    if (others.getNumPaths() > 0)
        format.searchPathsForPlugins (others, false, false);

    // The plug-ins of the folders and their bundles, as the host lists them.
    const auto plugins = vux::LV2BundleReader::readFolders (folders);
    const auto examined = std::find_if (plugins.begin(), plugins.end(), [&] (auto& p) { return p.uri == uri; });

    report (resultPath, createReport ("DESCRIPTIONS", describeLV2 (format, { examined != plugins.end() ? *examined
                                                                                                     : vux::LV2BundleReader::Plugin { uri, {} } })));

    if (juce::String (std::getenv (vux::VuxRackPluginScanner::lv2DescribeAllVariable)) != "1")
        return;

    std::vector<vux::LV2BundleReader::Plugin> rest;
    std::copy_if (plugins.begin(), plugins.end(), std::back_inserter (rest), [&] (auto& p) { return p.uri != uri; });
    report (resultPath, createReport (vux::VuxRackPluginScanner::otherDescriptionsTag, describeLV2 (format, rest)));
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

    // Everything of the run writes into a folder of its own inside the temporary folder:
    // made the temporary folder before anything of the class library runs.
    vux::ScannerTemporaryFolder temporaryFolder ("vrplscn-run-");

    if (temporaryFolder.getFolder() != juce::File())
        ::setenv ("TMPDIR", temporaryFolder.getFolder().getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto format = createFormat (formatName);

    if (format == nullptr)
    {
        report (resultPath, createReport ("DESCRIPTIONS", {}));
    }
    else if (formatName == juce::LV2PluginFormat::getFormatName())
    {
        scanLV2 (*format, plugin, resultPath);
    }
    else
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, plugin);
        report (resultPath, createReport ("DESCRIPTIONS", found));
    }

    std::fputs ((juce::String (vux::VuxRackPluginScanner::completionMarker) + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);

    temporaryFolder.remove();

    // Leave without unloading the plug-in's module: the result is out, and some plug-ins
    // crash or hang in their teardown.
    std::_Exit (0);
}
