/*
 * Keeps plug-in descriptions and failed files in memory and fills both from scans or XML. A scan
 * runs from collectListedTypes(), which decides whether the file needs examining, through
 * examineFile(), which leaves the list alone, to addScanResult(), which records the outcome.
 * Methods that change the list hold typesLock while they touch the arrays and send the change
 * message after leaving that scope. Where a scan needs both locks, scanLock is taken first. Menus
 * are built from filtered copies, so they do not depend on later changes to the list.
 */
#include "plugins/KnownPluginList.h"

#include <algorithm>

namespace vux
{

namespace
{
// Both slash styles compare alike: "C:\Plugs\a.dll" gives "C:/Plugs". An identifier without a
// slash comes back whole and sorts as itself.
juce::String folderOf (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').upToLastOccurrenceOf ("/", false, false);
}

int compareTimes (juce::Time a, juce::Time b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

struct PluginSorter
{
    juce::KnownPluginList::SortMethod method;
    // 1 for forwards, -1 for backwards.
    int direction;

    bool operator() (const PluginDescription& first, const PluginDescription& second) const
    {
        int diff = 0;

        switch (method)
        {
            case juce::KnownPluginList::sortByCategory:           diff = first.category.compareNatural (second.category, false); break;
            case juce::KnownPluginList::sortByManufacturer:       diff = first.manufacturerName.compareNatural (second.manufacturerName, false); break;
            case juce::KnownPluginList::sortByFormat:             diff = first.pluginFormatName.compare (second.pluginFormatName); break;
            case juce::KnownPluginList::sortByFileSystemLocation: diff = folderOf (first.fileOrIdentifier).compare (folderOf (second.fileOrIdentifier)); break;
            case juce::KnownPluginList::sortByInfoUpdateTime:     diff = compareTimes (first.lastInfoUpdateTime, second.lastInfoUpdateTime); break;
            case juce::KnownPluginList::sortAlphabetically:
            case juce::KnownPluginList::defaultOrder:
            default: break;
        }

        // Alphabetical sorting arrives here with diff still 0, so the name is its main key as well
        // as the tie-break for the others. Natural comparison puts "Synth 2" ahead of "Synth 10".
        if (diff == 0)
            diff = first.name.compareNatural (second.name, false);

        // Backwards, a diff of 1 becomes -1 and `first` goes ahead, so ties by name are reversed
        // too. Equal entries give 0 < 0, false in both directions, as std::stable_sort requires of
        // its comparison.
        return diff * direction < 0;
    }
};
} // namespace

//==============================================================================
int KnownPluginList::getNumTypes() const
{
    const juce::ScopedLock sl (typesLock);
    return types.size();
}

// Returns a copy made under the lock, so the caller can walk it without holding anything; later
// changes to the list do not show in it.
juce::Array<PluginDescription> KnownPluginList::getTypes() const
{
    const juce::ScopedLock sl (typesLock);
    return types;
}

std::unique_ptr<PluginDescription> KnownPluginList::getTypeForFile (const juce::String& fileOrIdentifier) const
{
    const juce::ScopedLock sl (typesLock);

    for (auto& desc : types)
        if (desc.fileOrIdentifier == fileOrIdentifier)
            return std::make_unique<PluginDescription> (desc);

    return {};
}

// The caller must hold typesLock. A match is overwritten where it stands, flags included, so a
// scan has to run keepUserFlags() on its description first.
bool KnownPluginList::addTypeLocked (const PluginDescription& type)
{
    for (auto& desc : types)
    {
        if (desc.isSameTypeAs (type))
        {
            desc = type;
            return false;
        }
    }

    types.insert (0, type);
    return true;
}

bool KnownPluginList::addType (const PluginDescription& type)
{
    bool added;

    {
        const juce::ScopedLock sl (typesLock);
        added = addTypeLocked (type);
    }

    // Sent for an overwrite as well, since the details may differ even when the number of entries
    // does not.
    sendChangeMessage();
    return added;
}

// The index counts in the current order, and addType() shifts every entry by one when it inserts
// at the front. An index outside the list changes nothing and sends no message.
void KnownPluginList::removeType (int index)
{
    {
        const juce::ScopedLock sl (typesLock);

        if (! juce::isPositiveAndBelow (index, types.size()))
            return;

        types.remove (index);
    }

    sendChangeMessage();
}

// Leaves the failed entries in place; clearBlacklistedFiles() empties those.
void KnownPluginList::clear()
{
    {
        const juce::ScopedLock sl (typesLock);

        if (types.isEmpty())
            return;

        types.clear();
    }

    sendChangeMessage();
}

bool KnownPluginList::setTypeFlags (int index, bool isEnabled, bool useDelayedLoading)
{
    {
        const juce::ScopedLock sl (typesLock);

        if (! juce::isPositiveAndBelow (index, types.size()))
            return false;

        // The reference points into the array, so it may be used only while the lock is held: an
        // insertion or removal can move the elements.
        auto& desc = types.getReference (index);
        desc.isEnabled = isEnabled;
        desc.useDelayedLoading = useDelayedLoading;
    }

    sendChangeMessage();
    return true;
}

//==============================================================================
juce::StringArray KnownPluginList::getBlacklistedFiles() const
{
    const juce::ScopedLock sl (typesLock);
    return blacklist;
}

void KnownPluginList::addToBlacklist (const juce::String& fileOrIdentifier)
{
    {
        const juce::ScopedLock sl (typesLock);

        // Each file is kept once, and a repeated failure sends no message.
        if (blacklist.contains (fileOrIdentifier))
            return;

        blacklist.add (fileOrIdentifier);
    }

    sendChangeMessage();
}

void KnownPluginList::removeFromBlacklist (const juce::String& fileOrIdentifier)
{
    {
        const juce::ScopedLock sl (typesLock);
        const auto index = blacklist.indexOf (fileOrIdentifier);

        if (index < 0)
            return;

        blacklist.remove (index);
    }

    sendChangeMessage();
}

void KnownPluginList::clearBlacklistedFiles()
{
    {
        const juce::ScopedLock sl (typesLock);

        if (blacklist.isEmpty())
            return;

        blacklist.clear();
    }

    sendChangeMessage();
}

//==============================================================================
bool KnownPluginList::isListingUpToDate (const juce::String& fileOrIdentifier,
                                         juce::AudioPluginFormat& format) const
{
    const juce::ScopedLock sl (typesLock);
    bool listed = false;

    for (auto& desc : types)
    {
        if (desc.fileOrIdentifier == fileOrIdentifier)
        {
            // One stale description makes the whole file stale. The format is asked about each
            // description met with this file, whatever format name it carries.
            if (format.pluginNeedsRescanning (desc))
                return false;

            listed = true;
        }
    }

    return listed;
}

// A description that matches nothing in the list keeps the flags it came with.
void KnownPluginList::keepUserFlags (PluginDescription& scanned) const
{
    const juce::ScopedLock sl (typesLock);

    for (auto& desc : types)
    {
        if (desc.isSameTypeAs (scanned))
        {
            scanned.isEnabled = desc.isEnabled;
            scanned.useDelayedLoading = desc.useDelayedLoading;
            return;
        }
    }
}

// Tells whether the file must be examined: yes when it is not listed, or when one of its
// descriptions in this format needs a rescan. Descriptions that are still current are copied to
// `upToDate` on the way; a null pointer there only asks the question.
bool KnownPluginList::collectListedTypes (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format,
                                          juce::OwnedArray<PluginDescription>* upToDate) const
{
    if (getTypeForFile (fileOrIdentifier) == nullptr)
        return true;

    bool needsRescanning = false;
    const juce::ScopedLock tl (typesLock);

    for (auto& desc : types)
    {
        if (desc.fileOrIdentifier != fileOrIdentifier || desc.pluginFormatName != format.getName())
            continue;

        if (format.pluginNeedsRescanning (desc))
            needsRescanning = true;
        else if (upToDate != nullptr)
            upToDate->add (new PluginDescription (desc));
    }

    return needsRescanning;
}

bool KnownPluginList::needsScanning (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format) const
{
    return collectListedTypes (fileOrIdentifier, format, nullptr);
}

bool KnownPluginList::scanAndAddFile (const juce::String& fileOrIdentifier,
                                      juce::AudioPluginFormat& format,
                                      juce::OwnedArray<PluginDescription>& found)
{
    const juce::ScopedLock sl (scanLock);

    // The listed descriptions are in `found` by now, yet the result is false because nothing was
    // examined.
    if (! collectListedTypes (fileOrIdentifier, format, &found))
        return false;

    // A file that failed before is tried again by every scan that reaches it.
    removeFromBlacklist (fileOrIdentifier);

    ScanResult result;

    {
        // Examining can be slow, so other scans may proceed meanwhile. The lock is taken back at
        // the closing brace, and addScanResult() can enter it again because a CriticalSection is
        // re-entrant.
        const juce::ScopedUnlock su (scanLock);
        result = examineFile (fileOrIdentifier, format);
    }

    return addScanResult (fileOrIdentifier, result, found);
}

KnownPluginList::ScanResult KnownPluginList::examineFile (const juce::String& fileOrIdentifier,
                                                          juce::AudioPluginFormat& format)
{
    ScanResult result;

    // Without a custom scanner the format examines the file in this process, and finding nothing
    // counts as a failure.
    if (scanner == nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> plain;
        format.findAllTypesForFile (plain, fileOrIdentifier);

        for (auto* desc : plain)
            result.found.add (new PluginDescription (*desc));

        result.failed = result.found.isEmpty();
    }
    else if (scanner->canScan())
    {
        // The scanner's answer alone decides failure here. When canScan() is false this is skipped
        // and `failed` stays false, so the file is not recorded as failed.
        result.failed = ! scanner->findPluginTypesFor (format, result.found, fileOrIdentifier);
    }

    return result;
}

bool KnownPluginList::addScanResult (const juce::String& fileOrIdentifier, const ScanResult& result,
                                     juce::OwnedArray<PluginDescription>& found)
{
    const juce::ScopedLock sl (scanLock);

    removeFromBlacklist (fileOrIdentifier);

    if (result.failed)
        addToBlacklist (fileOrIdentifier);

    for (auto* scanned : result.found)
    {
        PluginDescription desc (*scanned);
        // Must come before addType(), which overwrites the listed entry: a plug-in the user
        // switched off would otherwise return with the scan's own flag. The lookup happens after
        // the examination, so it sees flags changed during it.
        keepUserFlags (desc);
        addType (desc);
        // `found` owns its objects, so it gets a copy separate from the list's.
        found.add (new PluginDescription (desc));
    }

    return ! result.found.isEmpty();
}

void KnownPluginList::scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                                     const juce::StringArray& files,
                                                     juce::OwnedArray<PluginDescription>& found)
{
    for (auto& fileOrIdentifier : files)
    {
        bool wasFound = false;

        for (auto* format : formatManager.getFormats())
        {
            // Formats are tried in the manager's order until a scan returns true; a false result,
            // even for an up to date listing, moves on to the next format.
            if (format->fileMightContainThisPluginType (fileOrIdentifier)
                && scanAndAddFile (fileOrIdentifier, *format, found))
            {
                wasFound = true;
                break;
            }
        }

        const juce::File folder (fileOrIdentifier);

        // The absolute path test keeps other plug-in identifiers out of the folder search. Each
        // listing covers one level, but a folder among the children goes through this method
        // again, so nested folders are reached too.
        if (! wasFound && juce::File::isAbsolutePath (fileOrIdentifier) && folder.isDirectory())
        {
            juce::StringArray children;

            for (auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                children.add (child.getFullPathName());

            scanAndAddDragAndDroppedFiles (formatManager, children, found);
        }
    }

    // Runs at the end of nested calls too, so with folders the scanner hears it several times, the
    // inner ones first.
    scanFinished();
}

void KnownPluginList::scanFinished()
{
    if (scanner != nullptr)
        scanner->scanFinished();
}

// Takes ownership and destroys the previous scanner. No lock is held here, so call it only while
// no scan is running.
void KnownPluginList::setCustomScanner (std::unique_ptr<CustomScanner> newScanner)
{
    scanner = std::move (newScanner);
}

//==============================================================================
void KnownPluginList::sort (SortMethod method, bool forwards)
{
    if (method == juce::KnownPluginList::defaultOrder)
        return;

    bool changedOrder = false;

    {
        const juce::ScopedLock sl (typesLock);
        // The old order is kept for comparison: sorting a list that is already in order sends no
        // message.
        auto before = types;
        std::stable_sort (types.begin(), types.end(), PluginSorter { method, forwards ? 1 : -1 });

        for (int i = 0; i < types.size() && ! changedOrder; ++i)
            changedOrder = ! types.getReference (i).isSameTypeAs (before.getReference (i));
    }

    if (changedOrder)
        sendChangeMessage();
}

juce::Array<juce::PluginDescription> KnownPluginList::getTypesForMenu() const
{
    const juce::ScopedLock sl (typesLock);
    juce::Array<juce::PluginDescription> result;

    for (auto& desc : types)
    {
        if (! desc.isEnabled)
            continue;

        // A shell file is switched off as a whole through its first description.
        bool fileEnabled = true;

        // With the first description of a file off and its second on, the second finds the first
        // here and is left out as well. Which one is first follows the list order, so a sort can
        // change it. The search always ends at `desc` itself at the latest.
        for (auto& first : types)
        {
            if (first.fileOrIdentifier == desc.fileOrIdentifier)
            {
                fileEnabled = first.isEnabled;
                break;
            }
        }

        if (fileEnabled)
            result.add (desc);
    }

    return result;
}

std::unique_ptr<KnownPluginList::PluginTree> KnownPluginList::createTree (SortMethod method) const
{
    return juce::KnownPluginList::createTree (getTypesForMenu(), method);
}

juce::Array<juce::PluginDescription> KnownPluginList::addToMenu (juce::PopupMenu& menu, SortMethod method,
                                                                const juce::String& currentlyTickedPluginId) const
{
    // The item ids stand for positions in this array, so a list that changes while the menu is
    // open does not alter what an id means.
    auto menuTypes = getTypesForMenu();
    juce::KnownPluginList::addToMenu (menu, menuTypes, method, currentlyTickedPluginId);
    return menuTypes;
}

std::optional<PluginDescription> KnownPluginList::getDescriptionChosenByMenu (const juce::Array<juce::PluginDescription>& menuTypes,
                                                                              int menuResultCode)
{
    const auto index = juce::KnownPluginList::getIndexChosenByMenu (menuTypes, menuResultCode);

    // A dismissed menu returns 0, which gives an index of -1 and so no description.
    if (! juce::isPositiveAndBelow (index, menuTypes.size()))
        return std::nullopt;

    return PluginDescription (menuTypes.getReference (index));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> KnownPluginList::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");
    // Held over both loops, so the descriptions and failed entries written belong to the same
    // moment.
    const juce::ScopedLock sl (typesLock);

    for (auto& desc : types)
        e->addChildElement (desc.createXml().release());

    for (auto& failed : blacklist)
        e->createNewChildElement ("BLACKLISTED")->setAttribute ("id", failed);

    return e;
}

void KnownPluginList::recreateFromXml (const juce::XmlElement& xml)
{
    {
        // Held from clearing to the last element, so other threads see either the old contents or
        // the new, not a half-filled list.
        const juce::ScopedLock sl (typesLock);
        types.clear();
        blacklist.clear();

        for (auto* child : xml.getChildIterator())
        {
            if (child->hasTagName ("BLACKLISTED"))
            {
                blacklist.addIfNotAlreadyThere (child->getStringAttribute ("id"));
                continue;
            }

            PluginDescription desc;

            // Elements that do not load as a description are skipped, and a repeated description
            // overwrites the earlier one. Using addTypeLocked() leaves the announcement to the
            // single message at the end.
            if (desc.loadFromXml (*child))
                addTypeLocked (desc);
        }
    }

    sendChangeMessage();
}

} // namespace vux
