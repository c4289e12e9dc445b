/*
 * Carries out the setlist commands and builds the stand-alone show that the export writes. perform
 * picks a helper by command id; the helpers that edit check the context, ask the user and only
 * then change the setlists. Dialogs, the file chooser and the progress window run the message
 * loop, so a setlist or song may be gone afterwards and is checked or looked up again before use.
 * The export runs from createVuxFromSetlist through createStandAloneShow, which puts the document
 * together in memory, to the file.
 */
#include "ui/commands/SetlistCommands.h"

#include "app/FileChoosers.h"
#include "app/UserDialogs.h"
#include "document/RackSpacePlayHead.h"
#include "document/RackSpace.h"
#include "ui/setlist/QuickSongSelector.h"
#include "ui/setlist/SetlistPanel.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/ProgressAlertWindow.h"
#include "app/NumberText.h"

namespace vux
{

using namespace commands;

namespace
{
constexpr const char* setlistNameTitle = "Setlist Name";
constexpr const char* setlistNameMessage = "Please enter a name for your setlist";

void newSetlist (const ProgramServices& services, const CommandContext& context)
{
    juce::String name ("<new setlist>");

    // The panel is checked first, so no dialog opens without one.
    if (hasSetlistPanel (context) && askForText (setlistNameTitle, setlistNameMessage, name, false))
        services.setlists.createSetlist (name);
}

// The shared condition of remove, duplicate and rename: there is a setlist panel, the context has
// an active setlist, and it is not the master list.
bool isEditableSetlist (const CommandContext& context)
{
    return hasSetlistPanel (context) && context.activeSetlist != nullptr && ! context.activeSetlistIsMaster;
}

void removeSetlist (const ProgramServices& services, const CommandContext& context)
{
    if (! isEditableSetlist (context))
        return;

    auto& setlists = services.setlists;
    // Item ids are one above the setlist index: id 3 is index 2, and id 1 is index 0, the 'All
    // Songs' list. An id of 0 gives -1, which the test below refuses as well.
    const auto removed = SetlistPanel::getChosenSetlistItemId() - 1;

    if (removed <= 0)
    {
        showWarningBox ("Error", "You cannot delete the 'All Songs' list!");
        return;
    }

    if (! askOkCancel ("Are you sure you want to remove the current setlist?", "Are you sure?", "OK", "Cancel", false))
        return;

    // The question ran the message loop, so an index that was valid before it may now lie past the
    // end.
    if (removed >= setlists.getNumSetlists())
        return;

    // Read before the removal: chooseSetlistAfterRemoval expects `previous` and `removed` in the
    // old numbering, but the count as it is afterwards.
    const auto previous = setlists.getActiveSetlistIndex();
    setlists.removeSetlist (removed);
    setlists.selectSetlist (SetlistCommands::chooseSetlistAfterRemoval (previous, removed, setlists.getNumSetlists()));
}

void duplicateSetlist (const ProgramServices& services, const CommandContext& context)
{
    if (! isEditableSetlist (context))
        return;

    // Name and song pointers are copied out here because the source may be gone when the dialog
    // returns; it is not touched after that.
    const auto* source = context.activeSetlist;
    const auto sourceName = source->name;
    const auto songs = source->songs;   // the dialog runs the message loop
    auto name = sourceName + " Copy";

    if (! askForText (setlistNameTitle, setlistNameMessage, name, true))
        return;

    // An emptied text field falls back to the plain source name, without " Copy".
    auto* copy = services.setlists.createSetlist (name.isEmpty() ? sourceName : name);
    const auto& master = services.setlists.getMasterList();

    // The master list is only searched for the pointer, so a song removed during the dialog is
    // skipped without being read.
    for (auto* song : songs)
        if (master.songs.contains (song))   // only songs that still exist
            copy->addSong (song, false);

    // A copy without songs has no first song, and then nothing is activated.
    if (auto* first = copy->getSong (0))
    {
        copy->activeSong = 0;
        activateSong (services, *first, 0);
    }
}

void renameSetlist (const ProgramServices& services, const CommandContext& context)
{
    if (! isEditableSetlist (context))
        return;

    auto& setlists = services.setlists;
    auto* setlist = context.activeSetlist;
    // The dialog edits a copy of the name, so a cancelled rename leaves the setlist as it was.
    auto name = setlist->name;

    if (! askForText (setlistNameTitle, setlistNameMessage, name, false))
        return;

    // The dialog ran the message loop: the setlist must still be there.
    for (int i = 1; i < setlists.getNumSetlists(); ++i)
    {
        // Only addresses are compared here. A setlist deleted during the dialog matches nothing,
        // and the rename is dropped without reading it.
        if (setlists.getSetlist (i) != setlist)
            continue;

        setlist->name = setlists.makeUniqueSetlistName (name);

        // During an import the name is set, but no message goes out and the show is not marked as
        // changed.
        if (! setlists.isImporting())
        {
            broadcast (services, MSG_SETLIST_CHANGED);
            markShowChanged (services);
        }
    }
}

void showSetlistView (MainPanel* panel)
{
    if (panel == nullptr)
        return;

    panel->showFrontOrBackView (0);
    panel->showSetlistView (true);
}

void createVuxFromSetlist (const ProgramServices& services)
{
    auto* setlist = findActiveSetlist (services);

    // Tested before the chooser opens, so the user is not asked for a file when there is nothing
    // to export.
    if (! services.globals.isSetlistMode() || setlist == nullptr || setlist->getNumSongs() == 0)
        return;

    const auto file = FileChoosers::chooseFileToSave ("Please select a file to export to.", {}, "*.vux");

    if (file == juce::File())
        return;
    setlist = findActiveSetlist (services);   // the chooser ran the message loop

    if (setlist == nullptr || setlist->getNumSongs() == 0)
        return;

    // Declared outside the block below so that it outlives the progress window, which closes at
    // the end of that block, before the file is written or a message shown.
    std::unique_ptr<juce::XmlElement> document;

    {
        ProgressAlertWindow progress ("Exporting to VUX file...");
        // The count is taken once, so the total stays the same for each step and the callback does
        // not have to read the setlist.
        const auto numSongs = setlist->getNumSongs();
        document = SetlistCommands::createStandAloneShow (services, *setlist, [&progress, numSongs] (const juce::String& name)
        {
            progress.step (name, numSongs);
        });
    }

    if (document == nullptr)
    {
        showWarningBox ("Error", "The setlist changed during the export; nothing was written.");
        return;
    }

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";

    if (document->writeTo (file, format))
        showInfoBox ("Setlist export", "Setlist exported to a stand-alone vux file: '" + file.getFullPathName() + "'", false);
    else
        showWarningBox ("Error", "could not write to file: '" + file.getFullPathName() + "'");
}

// Compares addresses and does not read `setlist`, because the reference may belong to a setlist
// that has already been deleted.
bool isStillInShow (const SetlistManager& setlists, const Setlist& setlist)
{
    for (int i = 0; i < setlists.getNumSetlists(); ++i)
        if (setlists.getSetlist (i) == &setlist)
            return true;

    return false;
}

/** Points every part at the position of its rackspace among the file's rackspaces. */
void renumberPartRackspaces (const RackSpaceManager& show, juce::XmlElement& songElement, const juce::StringArray& rackSpaceUids)
{
    for (auto* part : songElement.getChildIterator())
    {
        if (! part->getTagName().equalsIgnoreCase ("SONG_PART"))
            continue;

        for (int a = 0; a < part->getNumAttributes(); ++a)
        {
            if (part->getAttributeName (a) != "rackspace")
                continue;

            const auto index = NumberText::readInt (part->getAttributeValue (a), -1);

            // A negative index refers to no rackspace and stays as it is.
            if (index >= 0)
            {
                // If the show holds A, B, C and the songs use C and then A, the file's order is C,
                // A: a part at index 2 gets 0 and a part at index 0 gets 1. A rackspace that is
                // not found, or not in the list, gives -1.
                auto* rackSpace = show.getRackSpace (index);
                part->setAttribute ("rackspace", rackSpace != nullptr ? rackSpaceUids.indexOf (rackSpace->uid) : -1);
            }

            break;
        }
    }
}
} // namespace

int SetlistCommands::chooseSetlistAfterRemoval (int previous, int removed, int remaining)
{
    // Setlists behind the removed one moved down by one: with previous 4 and removed 2, the same
    // setlist is now at 3.
    if (previous > removed)
        return juce::jmax (0, previous - 1);

    // Setlists in front of the removed one keep their index: with previous 1 and removed 3 it
    // stays 1.
    if (previous < removed)
        return previous;

    return removed + 1 < remaining ? removed + 1 : remaining - 1;
}

std::unique_ptr<juce::XmlElement> SetlistCommands::createStandAloneShow (const ProgramServices& services, const Setlist& setlist,
                                                                         const std::function<void (const juce::String&)>& beforeSong)
{
    auto& show = services.show;

    // The order of this list is the file's rackspace numbering. The active index, the sequence of
    // rackspace elements and the parts' references depend on it, so the list must not be reordered
    // between these steps.
    juce::Array<RackSpace*> used;

    for (auto* song : setlist.songs)
        song->collectRackspaces (used);

    juce::StringArray usedUids;

    for (auto* rackSpace : used)
        usedUids.add (rackSpace->uid);

    // The active rackspace as a position among this file's rackspaces, so the file opens on
    // one of its own; the current version, so loading it reads it as this program wrote it.
    auto root = std::make_unique<juce::XmlElement> ("VUXRACK");
    auto* active = show.getCurrentRackSpace (false);
    // indexOf gives -1 when the setlist's songs do not use the active rackspace, the same value as
    // for no active rackspace.
    root->setAttribute ("activeRackSpace", active != nullptr ? usedUids.indexOf (active->uid) : -1);
    const auto time = show.getPlayHead().getSavedPosition();
    root->setAttribute ("gbpm", time.bpm);
    root->setAttribute ("gtimeNum", time.timeSigNumerator);
    root->setAttribute ("gtimeDen", time.timeSigDenominator);
    root->setAttribute ("version", juce::String ((double) RackSpaceManager::currentFileVersion, 1));

    // addChildElement takes ownership of the element, hence the release.
    for (auto* rackSpace : used)
        root->addChildElement (rackSpace->createXml (false).release());

    auto* setlists = root->createNewChildElement ("SETLISTS");
    setlists->setAttribute ("activeSetlist", 0);

    // The callback may run the message loop and songs may go meanwhile, so the loop below goes by
    // uid and not over the setlist's own array.
    juce::StringArray songUids;

    for (auto* song : setlist.songs)
        songUids.add (song->uid);

    const auto isMaster = setlist.isMasterList;

    for (const auto& uid : songUids)
    {
        // This lookup only supplies the name for the callback; its pointer must not be used after
        // the callback has run.
        const auto* known = findSongByUid (services, uid);

        if (beforeSong != nullptr)
            beforeSong (known != nullptr ? known->songName : juce::String());

        // The progress ran the message loop: what is written is looked up again.
        const auto* song = findSongByUid (services, uid);

        // One missing song gives up the whole document, so a caller gets a complete show or none.
        if (song == nullptr || ! isStillInShow (services.setlists, setlist))
            return nullptr;

        auto element = song->createXml();
        renumberPartRackspaces (show, *element, usedUids);
        setlists->addChildElement (element.release());
    }

    // The setlist was checked after the last callback, so it can still be read here.
    if (! isMaster)
        setlists->addChildElement (setlist.createXml().release());

    return root;
}

// True means the id was recognised, even if the helper found nothing to do or the user cancelled.
bool SetlistCommands::perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services)
{
    switch (id)
    {
        case CommandIDs::newSetlist:            newSetlist (services, context); break;
        case CommandIDs::removeSetlist:         removeSetlist (services, context); break;
        case CommandIDs::duplicateSetlist:      duplicateSetlist (services, context); break;
        case CommandIDs::renameSetlist:         renameSetlist (services, context); break;
        // Finding and adding songs share one selector; the flag is true for adding.
        case CommandIDs::findSong:              if (hasSetlistPanel (context)) QuickSongSelector::show (services, false); break;
        case CommandIDs::addSongsToSetlist:     if (hasSetlistPanel (context)) QuickSongSelector::show (services, true); break;
        case CommandIDs::setlistView:           showSetlistView (context.mainPanel); break;
        case CommandIDs::createVuxFromSetlist:  createVuxFromSetlist (services); break;
        default:                                return false;
    }

    return true;
}

} // namespace vux
