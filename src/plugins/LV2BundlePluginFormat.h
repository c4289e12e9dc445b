#pragma once

#include "plugins/LV2BundleReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace vux
{

/** The class library's LV2 format, knowing which bundle each plug-in lives in.

    The class library's format reports every LV2 plug-in as needing a rescan, so every scan
    would examine them all again. This one answers as the file-based formats do: a listed
    plug-in is up to date while its bundle is where it was and the newest modification time
    in the bundle folder is the description's file time; it no longer exists once its bundle
    is gone from the folders last searched.

    A search reads the folders' bundles afresh and hands the class library's format only the
    folders it has not read yet (it reads the default ones when it is made), so no bundle is
    loaded twice into it. The LV2 core bundles that the class library writes into the
    temporary folder are removed once it has read them.

    Thread safety: searchPathsForPlugins on one thread at a time (the message thread); the
    questions about single plug-ins may come from any thread meanwhile.
*/
class LV2BundlePluginFormat : public juce::LV2PluginFormat
{
public:
    LV2BundlePluginFormat();
    ~LV2BundlePluginFormat() override;

    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& directoriesToSearch,
                                             bool recursive, bool allowPluginsWhichRequireAsynchronousInstantiation) override;

    bool pluginNeedsRescanning (const juce::PluginDescription& description) override;
    bool doesPluginStillExist (const juce::PluginDescription& description) override;

    /** The bundle folder the plug-in with this URI lives in; a missing file when unknown.
        Any thread. */
    juce::File getBundleOfPlugin (const juce::String& uri);

    /** The folders of the last search (before any, the default ones), in their order. */
    juce::Array<juce::File> getSearchedFolders() const;

private:
    class TemporaryFolderWatch;

    /** Made with a watch on the temporary folder that started before the class library's
        format was made. */
    explicit LV2BundlePluginFormat (std::unique_ptr<TemporaryFolderWatch> watch);

    void removeCoreBundles (TemporaryFolderWatch& watch);

    struct Listing
    {
        std::map<juce::String, juce::File> bundleOfPlugin;
        std::map<juce::String, juce::Time> newestTimeOfBundle;
    };

    void readFoldersIfNeverSearched();
    void storeListing (const juce::Array<juce::File>& folders, const std::vector<LV2BundleReader::Plugin>& plugins);
    void letTheLibraryKnow (const juce::Array<juce::File>& folders, const std::vector<LV2BundleReader::Plugin>& plugins);
    juce::Time getNewestTimeOfBundle (const juce::File& bundle);
    juce::File getBundleOf (const juce::String& uri) const;

    mutable juce::CriticalSection listingLock;
    Listing listing;
    juce::Array<juce::File> defaultFolders, searchedFolders;
    bool searched = false;
    juce::Array<juce::File> foldersTheLibraryRead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LV2BundlePluginFormat)
};

} // namespace vux
