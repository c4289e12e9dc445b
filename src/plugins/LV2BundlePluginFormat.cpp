#include "plugins/LV2BundlePluginFormat.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace vux
{

namespace
{
juce::Array<juce::File> existingLV2FoldersOf (const juce::FileSearchPath& path)
{
    juce::Array<juce::File> folders;

    for (int i = 0; i < path.getNumPaths(); ++i)
        if (path[i].isDirectory())
            folders.addIfNotAlreadyThere (path[i]);

    return folders;
}

/** A folder as the class library's LV2 format writes the LV2 core bundles into the
    temporary folder: nothing in it but bundles, each with its manifest. */
bool holdsOnlyLV2Bundles (const juce::File& folder)
{
    int bundles = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();

        if (! entry.isDirectory() || file.getFileExtension() != ".lv2" || ! file.getChildFile ("manifest.ttl").existsAsFile())
            return false;

        ++bundles;
    }

    return bundles > 0;
}
} // namespace

//==============================================================================
/** Notes the folders made directly inside the temporary folder, by any program, while it
    exists: the class library's format names its folder at random. */
class LV2BundlePluginFormat::TemporaryFolderWatch
{
public:
    TemporaryFolderWatch()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)),
          handle (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (handle >= 0 && ::inotify_add_watch (handle, folder.getFullPathName().toRawUTF8(), IN_CREATE) < 0)
        {
            ::close (handle);
            handle = -1;
        }
    }

    ~TemporaryFolderWatch()
    {
        if (handle >= 0)
            ::close (handle);
    }

    /** The folders made since the watch began, taken from the watch. */
    juce::Array<juce::File> takeFoldersMade()
    {
        juce::Array<juce::File> made;
        alignas (inotify_event) char buffer[16384];

        for (;;)
        {
            const auto numRead = handle >= 0 ? ::read (handle, buffer, sizeof (buffer)) : -1;

            if (numRead <= 0)
                break;

            for (const char* next = buffer; next < buffer + numRead;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (next);

                if ((event->mask & IN_ISDIR) != 0 && event->len > 0)
                    made.add (folder.getChildFile (juce::String (juce::CharPointer_UTF8 (event->name))));

                next += sizeof (inotify_event) + event->len;
            }
        }

        return made;
    }

private:
    const juce::File folder;
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolderWatch)
};

//==============================================================================
LV2BundlePluginFormat::LV2BundlePluginFormat()
    : LV2BundlePluginFormat (std::make_unique<TemporaryFolderWatch>())
{
}

LV2BundlePluginFormat::LV2BundlePluginFormat (std::unique_ptr<TemporaryFolderWatch> watch)
{
    // The class library's format has read its default folders while it was made.
    defaultFolders = existingLV2FoldersOf (getDefaultLocationsToSearch());
    foldersTheLibraryRead = defaultFolders;
    removeCoreBundles (*watch);
}

LV2BundlePluginFormat::~LV2BundlePluginFormat() = default;

void LV2BundlePluginFormat::removeCoreBundles (TemporaryFolderWatch& watch)
{
    // The class library writes the LV2 core bundles (the standard's own vocabulary) into a
    // temporary folder and removes it only when the format is destroyed, which the program's
    // never is. Its LV2 library reads a bundle's manifest when the bundle is added, and the
    // data files of every core bundle at the next full load, never again after that: an
    // empty search is that load, and the folder can go.
    juce::LV2PluginFormat::searchPathsForPlugins ({}, false, false);

    juce::Array<juce::File> written;

    for (auto& folder : watch.takeFoldersMade())
        if (folder.getFileName().startsWith ("temp_") && holdsOnlyLV2Bundles (folder))
            written.add (folder);

    // Two such new folders would mean another program made one at the same moment: neither
    // is known to be this one's, and both are left alone.
    if (written.size() == 1)
        written.getReference (0).deleteRecursively();
}

//==============================================================================
juce::StringArray LV2BundlePluginFormat::searchPathsForPlugins (const juce::FileSearchPath& directoriesToSearch, bool, bool)
{
    const auto folders = existingLV2FoldersOf (directoriesToSearch);
    const auto plugins = LV2BundleReader::readFolders (folders);

    letTheLibraryKnow (folders, plugins);
    storeListing (folders, plugins);

    juce::StringArray uris;

    for (auto& plugin : plugins)
        uris.add (plugin.uri);

    return uris;
}

void LV2BundlePluginFormat::letTheLibraryKnow (const juce::Array<juce::File>& folders,
                                               const std::vector<LV2BundleReader::Plugin>& plugins)
{
    // Plug-ins are made by the class library's format, so it must know every plug-in found;
    // reading a folder it has read before would load each of its bundles a second time.
    juce::Array<juce::File> toRead;

    for (auto& folder : folders)
        if (! foldersTheLibraryRead.contains (folder))
            toRead.add (folder);

    // A bundle installed since the class library read its folder.
    for (auto& plugin : plugins)
    {
        const auto folder = plugin.bundle.getParentDirectory();
        juce::PluginDescription description;
        description.fileOrIdentifier = plugin.uri;

        if (foldersTheLibraryRead.contains (folder) && ! toRead.contains (folder)
            && ! juce::LV2PluginFormat::doesPluginStillExist (description))
            toRead.add (folder);
    }

    if (toRead.isEmpty())
        return;

    juce::FileSearchPath path;

    for (auto& folder : toRead)
        path.add (folder);

    juce::LV2PluginFormat::searchPathsForPlugins (path, false, false);
    foldersTheLibraryRead.addArray (toRead);
}

void LV2BundlePluginFormat::storeListing (const juce::Array<juce::File>& folders,
                                          const std::vector<LV2BundleReader::Plugin>& plugins)
{
    Listing fresh;

    for (auto& plugin : plugins)
        fresh.bundleOfPlugin.emplace (plugin.uri, plugin.bundle);

    const juce::ScopedLock sl (listingLock);
    listing = std::move (fresh);
    searchedFolders = folders;
    searched = true;
}

void LV2BundlePluginFormat::readFoldersIfNeverSearched()
{
    // Asked about a plug-in before any search: the answer comes from the folders the class
    // library read by itself.
    const juce::ScopedLock sl (listingLock);

    if (searched)
        return;

    storeListing (defaultFolders, LV2BundleReader::readFolders (defaultFolders));
}

juce::Array<juce::File> LV2BundlePluginFormat::getSearchedFolders() const
{
    const juce::ScopedLock sl (listingLock);
    return searched ? searchedFolders : defaultFolders;
}

juce::Time LV2BundlePluginFormat::getNewestTimeOfBundle (const juce::File& bundle)
{
    const juce::ScopedLock sl (listingLock);
    const auto key = bundle.getFullPathName();

    if (const auto known = listing.newestTimeOfBundle.find (key); known != listing.newestTimeOfBundle.end())
        return known->second;

    const auto newest = LV2BundleReader::getNewestModificationTime (bundle);
    listing.newestTimeOfBundle.emplace (key, newest);
    return newest;
}

bool LV2BundlePluginFormat::pluginNeedsRescanning (const juce::PluginDescription& description)
{
    readFoldersIfNeverSearched();
    const auto bundle = getBundleOf (description.fileOrIdentifier);

    return bundle == juce::File() || getNewestTimeOfBundle (bundle) != description.lastFileModTime;
}

bool LV2BundlePluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    readFoldersIfNeverSearched();
    const auto bundle = getBundleOf (description.fileOrIdentifier);

    return bundle != juce::File() && bundle.isDirectory();
}

juce::File LV2BundlePluginFormat::getBundleOfPlugin (const juce::String& uri)
{
    readFoldersIfNeverSearched();
    return getBundleOf (uri);
}

juce::File LV2BundlePluginFormat::getBundleOf (const juce::String& uri) const
{
    const juce::ScopedLock sl (listingLock);
    const auto found = listing.bundleOfPlugin.find (uri);
    return found != listing.bundleOfPlugin.end() ? found->second : juce::File();
}

} // namespace vux
