#pragma once

#include "plugins/PluginDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vux
{

/** Every plug-in the host can offer, with the files whose last scan found nothing.

    Keeps descriptions with the user's enabled and delayed-loading flags. A newly found
    plug-in goes to the front. Scans of single files go through the installed custom
    scanner (the out-of-process scanner); a rescan that finds a listed plug-in again keeps
    the flags the user gave it. Changes are announced as change messages, which listeners
    hear on the message thread.

    Thread safety: the descriptions and the failed entries are guarded by one lock
    (getLock()); scans are serialised by a second one, released while a file is examined.
*/
class KnownPluginList : public juce::ChangeBroadcaster
{
public:
    using SortMethod = juce::KnownPluginList::SortMethod;
    using PluginTree = juce::KnownPluginList::PluginTree;

    /** Examines one file or identifier of one format. */
    class CustomScanner
    {
    public:
        virtual ~CustomScanner() = default;

        /** Appends the descriptions found to `result`; true when there was at least one. */
        virtual bool findPluginTypesFor (juce::AudioPluginFormat& format,
                                         juce::OwnedArray<PluginDescription>& result,
                                         const juce::String& fileOrIdentifier) = 0;

        /** False when no file can be examined at all (for example the scanner program is
            missing); the list then leaves the file alone instead of recording it as failed.
        */
        virtual bool canScan() { return true; }

        virtual void scanFinished() {}
    };

    KnownPluginList() = default;
    ~KnownPluginList() override = default;

    //==============================================================================
    int getNumTypes() const;
    juce::Array<PluginDescription> getTypes() const;

    /** First description with this file or identifier (letter case counting), or null. */
    std::unique_ptr<PluginDescription> getTypeForFile (const juce::String& fileOrIdentifier) const;

    /** Overwrites the description of the same file and id, or inserts a copy at the front. */
    bool addType (const PluginDescription& type);
    void removeType (int index);
    void clear();

    /** Sets the user's flags of one description; false for an index outside the list. */
    bool setTypeFlags (int index, bool isEnabled, bool useDelayedLoading);

    //==============================================================================
    juce::StringArray getBlacklistedFiles() const;
    void addToBlacklist (const juce::String& fileOrIdentifier);
    void removeFromBlacklist (const juce::String& fileOrIdentifier);
    void clearBlacklistedFiles();

    //==============================================================================
    /** True when the file is listed and the format reports none of its descriptions as
        needing a rescan.
    */
    bool isListingUpToDate (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format) const;

    /** Scans one file unless its listing is up to date; true when descriptions were found.
        Those found (or, when up to date, the listed ones) are appended to `found`.
        It is needsScanning(), then examineFile() without the scan lock, then addScanResult().
    */
    bool scanAndAddFile (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format,
                         juce::OwnedArray<PluginDescription>& found);

    /** What examining one file found, kept apart from the list until it is recorded. */
    struct ScanResult
    {
        juce::OwnedArray<PluginDescription> found;
        bool failed = false;    ///< the file goes among the failed entries
    };

    /** True when scanAndAddFile() would examine the file now: it is not listed, or the
        format reports one of its listed descriptions of this format as needing a rescan.
    */
    bool needsScanning (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format) const;

    /** Examines one file as scanAndAddFile() does, without changing the list; any thread,
        several at once.
    */
    ScanResult examineFile (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format);

    /** Records what examineFile() found, as scanAndAddFile() does: the file leaves the failed
        entries (and goes back among them when the examination failed), and each description
        found is added, keeping the user's flags, and appended to `found`. True when
        descriptions were found.
    */
    bool addScanResult (const juce::String& fileOrIdentifier, const ScanResult& result,
                        juce::OwnedArray<PluginDescription>& found);

    /** Each file goes to the first format that takes it and finds something; a folder that
        none takes is searched one level down.
    */
    void scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                        const juce::StringArray& files,
                                        juce::OwnedArray<PluginDescription>& found);

    void scanFinished();

    void setCustomScanner (std::unique_ptr<CustomScanner> newScanner);
    CustomScanner* getCustomScanner() const noexcept  { return scanner.get(); }

    //==============================================================================
    /** Stable sort; ties by name. */
    void sort (SortMethod method, bool forwards);

    /** The descriptions that may be offered: enabled ones whose file's first description is
        enabled too.
    */
    juce::Array<juce::PluginDescription> getTypesForMenu() const;

    /** The menu tree of getTypesForMenu(), sorted by `method`. */
    std::unique_ptr<PluginTree> createTree (SortMethod method) const;

    /** Adds the plug-ins that may be offered to a menu, in sub-menus by `method` (by maker
        for the program's plug-in menus). Returns the descriptions the item ids refer to:
        pass them to getDescriptionChosenByMenu() with the chosen id.
    */
    juce::Array<juce::PluginDescription> addToMenu (juce::PopupMenu& menu, SortMethod method,
                                                    const juce::String& currentlyTickedPluginId = {}) const;

    /** The description a menu item of addToMenu() stands for; nothing for other ids. */
    static std::optional<PluginDescription> getDescriptionChosenByMenu (const juce::Array<juce::PluginDescription>& menuTypes,
                                                                        int menuResultCode);

    //==============================================================================
    /** KNOWNPLUGINS: the PLUGIN elements in list order, then the BLACKLISTED entries. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Replaces descriptions and failed entries by those of a KNOWNPLUGINS element. */
    void recreateFromXml (const juce::XmlElement& xml);

    /** Guards the descriptions; hold it to read a description's flags consistently. */
    juce::CriticalSection& getLock() const noexcept  { return typesLock; }

private:
    bool collectListedTypes (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format,
                             juce::OwnedArray<PluginDescription>* upToDate) const;
    bool addTypeLocked (const PluginDescription& type);
    void keepUserFlags (PluginDescription& scanned) const;

    juce::Array<PluginDescription> types;
    juce::StringArray blacklist;
    std::unique_ptr<CustomScanner> scanner;
    juce::CriticalSection scanLock;
    mutable juce::CriticalSection typesLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnownPluginList)
};

} // namespace vux
