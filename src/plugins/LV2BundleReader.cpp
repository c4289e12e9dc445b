#include "plugins/LV2BundleReader.h"

// The LV2 library that the class library's LV2 format is built on, and links with it.
#include "plugins/LilvPointers.h"

namespace vux
{

std::vector<LV2BundleReader::Plugin> LV2BundleReader::read (const juce::Array<juce::File>& bundles)
{
    LilvWorldPtr world (lilv_world_new());

    if (world == nullptr)
        return {};

    // Only the manifests: they name each plug-in of the bundle, which is all that is needed.
    for (auto& bundle : bundles)
    {
        const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
        LilvNodePtr uri (lilv_new_file_uri (world.get(), nullptr, path.toRawUTF8()));

        if (uri != nullptr)
            lilv_world_load_bundle (world.get(), uri.get());
    }

    std::vector<Plugin> result;
    const auto* plugins = lilv_world_get_all_plugins (world.get());

    LILV_FOREACH (plugins, i, plugins)
    {
        const auto* plugin = lilv_plugins_get (plugins, i);
        result.push_back ({ juce::String (juce::CharPointer_UTF8 (lilv_node_as_uri (lilv_plugin_get_uri (plugin)))),
                            fileOfLilvUri (lilv_plugin_get_bundle_uri (plugin)) });
    }

    return result;
}

std::vector<LV2BundleReader::Plugin> LV2BundleReader::readFolders (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> bundles;

    for (auto& folder : folders)
    {
        juce::Array<juce::File> inFolder;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
            inFolder.add (entry.getFile());

        // The same order on every run, whatever order the file system lists them in.
        inFolder.sort();
        bundles.addArray (inFolder);
    }

    return read (bundles);
}

juce::StringArray LV2BundleReader::readBundle (const juce::File& bundle)
{
    juce::StringArray uris;

    for (auto& plugin : read ({ bundle }))
        uris.add (plugin.uri);

    return uris;
}

juce::Time LV2BundleReader::getNewestModificationTime (const juce::File& bundle)
{
    auto newest = bundle.getLastModificationTime();

    for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::noCycles))
        newest = juce::jmax (newest, entry.getModificationTime());

    return newest;
}

} // namespace vux
