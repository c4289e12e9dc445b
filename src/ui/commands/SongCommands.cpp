/*
 * Creates, copies, locks and edits songs and song parts, and moves parts from one rackspace
 * variation to another. perform dispatches by id; some helpers ask for the active song when they
 * run, others start from the one in the context. Where a dialog comes in between, the song or
 * setlist is looked up again before it is changed, because the dialog runs the message loop.
 * Several helpers then broadcast a message so that other parts of the program follow the change.
 */
#include "ui/commands/SongCommands.h"

#include "app/UserDialogs.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "ui/setlist/SongPartPropertiesDialog.h"
#include "ui/setlist/SongPropertiesDialog.h"
#include "setlist/SongRemoval.h"
#include "ui/browser/QuickRackspaceSelector.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"

namespace vux
{

using namespace commands;

namespace
{
void newSong (const ProgramServices& services, const CommandContext& context)
{
    juce::String name ("<new song>");

    if (! hasSetlistPanel (context) || ! askForText ("Song Name", "Please enter a name for your song", name, false))
        return;

    // Looked up only after the dialog, so the song goes into the setlist that is active once the
    // name has been entered.
    auto* setlist = findActiveSetlist (services);

    if (setlist == nullptr)
        return;

    auto* song = setlist->createSong (name);
    broadcast (services, MSG_SONG_CHANGED);

    // The new song is activated only if it has become the active one; otherwise the playing
    // position is left alone.
    if (findActiveSong (services) == song)
        activateSong (services, *song, song->currentPart);
}

void duplicateSong (const ProgramServices& services)
{
    auto* song = findActiveSong (services);

    if (song == nullptr)
        return;

    auto& setlists = services.setlists;
    // The suggestion is already unique, but the user may edit it, and the edited text is what
    // duplicateSong receives.
    auto name = setlists.makeUniqueSongName (song->songName);

    if (! askForText ("Song Name", "Please enter a name for the new song:", name, true))
        return;

    // Both are fetched after the dialog, so no pointer from before it is used. The copy is made
    // from the song that is active now.
    song = findActiveSong (services);
    auto* setlist = findActiveSetlist (services);

    if (song == nullptr || setlist == nullptr)
        return;

    setlist->addSong (setlists.duplicateSong (*song, name).release(), false); // the master list owns it
}

void lockSong (const ProgramServices& services)
{
    auto* song = findActiveSong (services);

    if (! services.globals.isSetlistMode() || song == nullptr)
        return;

    // This is a toggle, so the same command also unlocks the song.
    song->locked = ! song->locked;
    markShowChanged (services);
    broadcast (services, MSG_SONG_CHANGED);
}

void newSongPart (const ProgramServices& services, const CommandContext& context)
{
    // After the dialog this pointer is compared with the active song before it is used again.
    auto* song = findActiveSong (services);

    if (! hasSetlistPanel (context) || song == nullptr)
        return;

    juce::String name ("<new song part>");

    if (! askForText ("Song Part Name", "Please enter a name for your song part", name, false))
        return;

    // The dialog ran the message loop: the song must still be the active one.
    if (findActiveSong (services) != song)
        return;

    song->addPart (name);
    broadcast (services, MSG_SONG_CHANGED);

    // Checked once more after the broadcast, so a song that is no longer active is not switched
    // to.
    if (findActiveSong (services) == song)
        activateSong (services, *song, song->currentPart);
}

void removeSongPart (const ProgramServices& services, const CommandContext& context)
{
    auto* song = findActiveSong (services);

    // A song keeps at least one part: with a single part left the command ends before the
    // question.
    if (context.activeSong == nullptr || ! hasSetlistPanel (context) || song == nullptr || song->parts.size() < 2)
        return;

    if (! askOkCancel ("Are you sure you want to remove this song part?", "Are you sure?", "OK", "Cancel", false))
        return;

    // The part removed is the one that is current after the question, and only if the same song is
    // still active.
    if (findActiveSong (services) == song)
        song->removeCurrentPart();
}

void pushSongPart (const ProgramServices& services, const CommandContext& context)
{
    auto* song = context.activeSong;

    // The current part is tested here already, so the question does not appear when there are no
    // values to push.
    if (song == nullptr || ! hasSetlistPanel (context) || song->parts[song->currentPart] == nullptr)
        return;

    if (! askOkCancel ("Reset the current rackspace/variation to these values for all songs?", "Are you sure?",
                       "OK", "Cancel", false))
        return;

    // The question ran the message loop: the part is looked up again.
    if (auto* now = findActiveSong (services); now == song)
        if (auto* part = song->parts[song->currentPart])
            part->pushSnapshotToRackspace();
}

// The name is empty when the rackspace or the variation is not found, so the question can still be
// put together.
juce::String variationName (const RackSpaceManager& show, int rackSpaceIndex, int variationIndex)
{
    if (auto* rackSpace = show.getRackSpace (rackSpaceIndex))
        if (auto* variation = rackSpace->getVariations()[variationIndex])
            return variation->name;

    return {};
}

juce::String rackSpaceName (const RackSpaceManager& show, int index)
{
    auto* rackSpace = show.getRackSpace (index);
    return rackSpace != nullptr ? rackSpace->getName() : juce::String();
}

void bulkReset (const ProgramServices& services)
{
    // Filled in by the selector. When it returns false, no choice was made and nothing changes.
    int newRackSpace = -1, newVariation = -1;

    if (! QuickRackspaceSelector::selectRackspace (services, newRackSpace, newVariation))
        return;

    auto& show = services.show;
    // The old pair is read after the selector has closed, so it is the rackspace and variation
    // active at that moment. Without a current rackspace the variation is -1.
    const auto oldRackSpace = show.getActiveIndex();
    auto* current = show.getCurrentRackSpace (false);
    const auto oldVariation = current != nullptr ? current->getCurrentVariation() : -1;

    // Old and new are the same pair, so there is nothing to move and no need to ask.
    if (newRackSpace == oldRackSpace && newVariation == oldVariation)
        return;

    const auto question = SongCommands::makeBulkResetQuestion (rackSpaceName (show, oldRackSpace),
                                                                variationName (show, oldRackSpace, oldVariation),
                                                                rackSpaceName (show, newRackSpace),
                                                                variationName (show, newRackSpace, newVariation));

    if (! askOkCancel (question, "Are you sure?", "OK", "Cancel", false))
        return;

    // Every setlist's songs are songs of the master list.
    const auto songs = services.setlists.getMasterList().songs;

    // `songs` is a copy of the list, so the loop does not walk the master list's own array while
    // messages are sent.
    for (auto* song : songs)
    {
        for (auto* part : song->parts)
        {
            // Both numbers must match. Going from 2:1 to 4:0, a part on 2:1 moves, while a part on
            // 2:0 stays where it is.
            if (part->rackspace == oldRackSpace && part->variation == oldVariation)
            {
                // The snapshot is dropped before the move, so values kept for the old pair do not
                // go along to the new one.
                part->snapshot.reset();
                part->setRackspaceAndVariation (newRackSpace, newVariation, true);
            }
        }

        // Sent once for each song after its parts are done, not once for each part.
        broadcast (services, MSG_SONG_PART_CHANGED);
        markShowChanged (services);
    }
}
} // namespace

// Each pair is written as rackspace, colon, variation: "Piano" and "Soft" appear as Piano:Soft.
juce::String SongCommands::makeBulkResetQuestion (const juce::String& oldRackSpace, const juce::String& oldVariation,
                                                  const juce::String& newRackSpace, const juce::String& newVariation)
{
    return "All song parts currently using '\n   " + oldRackSpace + ":" + oldVariation
           + "'\nwill be changed to use\n   '" + newRackSpace + ":" + newVariation + "'";
}

bool SongCommands::perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services)
{
    // May be null; the cases below that use it test it first.
    auto* song = context.activeSong;

    switch (id)
    {
        case CommandIDs::newSong:                   newSong (services, context); break;
        case CommandIDs::duplicateSong:             duplicateSong (services); break;
        case CommandIDs::lockSong:                  lockSong (services); break;
        case CommandIDs::newSongPart:               newSongPart (services, context); break;
        case CommandIDs::removeSongPart:            removeSongPart (services, context); break;
        case CommandIDs::pushSongPartChanges:       pushSongPart (services, context); break;
        case CommandIDs::bulkResetSongParts:        bulkReset (services); break;

        // This case and the next two act directly on the context's song, so the null test and the
        // panel test are made here and not in a helper.
        case CommandIDs::removeSong:
            if (song != nullptr && hasSetlistPanel (context))
                removeSongWithConfirmation (song, false);
            break;

        case CommandIDs::showSongProperties:
            if (song != nullptr && hasSetlistPanel (context))
                SongPropertiesDialog::show (services, *song);
            break;

        case CommandIDs::showSongPartProperties:
            if (song != nullptr && hasSetlistPanel (context))
                SongPartPropertiesDialog::show (services, song->parts[song->currentPart]);
            break;

        default:
            return false;
    }

    return true;
}

} // namespace vux
