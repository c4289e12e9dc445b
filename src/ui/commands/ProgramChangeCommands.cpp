/*
 * Renumbers, clears and sorts program-change assignments, for the songs of the active setlist and
 * for the rackspaces of the show. Renumbering asks for a start number, counts the targets of each
 * item, lets numberTargets() lay out the keys as a table of item by target, clears the old
 * assignments and writes the new ones. A key holds bank and program in one int, with -1 for none.
 * Sorting reduces each item to its lowest key or its name, gets the new order from
 * ProgramNumbering as a list of old indexes, and applies it.
 */
#include "ui/commands/ProgramChangeCommands.h"

#include "app/AppSettings.h"
#include "app/UserDialogs.h"
#include "document/RackSpace.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"
#include "ui/common/ProgramNumbering.h"
#include "ui/commands/ProgressAlertWindow.h"

namespace vux
{

using namespace commands;

namespace
{
// Chooses how numberTargets() spreads the keys: for two items with 2 and 3 parts, firstPart uses
// two consecutive keys and everyPart five, while bankPerItem leaves the layout to
// ProgramNumbering.
enum class Numbering
{
    firstPart,
    everyPart,
    bankPerItem
};

// Returns string literals, so the pointer stays valid for good; an id that is not a reset gives an
// empty text.
const char* resetMessage (juce::CommandID id)
{
    switch (id)
    {
        case CommandIDs::resetSongProgramsFirstPart:
            return "Are you sure you want to reset all Program Change numbers?\nThis will remove all current assignments and assign new Program Change numbers to the first part of each song starting with the number you type in below.";
        case CommandIDs::resetSongProgramsAllParts:
            return "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new Program Change number to every part of each song starting with the number you type in below.";
        case CommandIDs::resetSongProgramsBankPerSong:
            return "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new bank number to each song and new Program Change numbersto every part of each song starting with the bank number you type in below.";
        case CommandIDs::resetProgramsFirstVariation:
            return "Are you sure you want to reset all Program Change numbers?\nThis will remove all current assignments and assign new Program Change numbers to the first variation of each Rackspace starting with the number you type in below.";
        case CommandIDs::resetProgramsAllVariations:
            return "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new Program Change number to every variation of each Rackspace starting with the number you type in below.";
        case CommandIDs::resetProgramsBankPerRackspace:
            return "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new bank number to each rackspace and new Program Change numbersto every variation of each Rackspace starting with the bank number you type in below.";
        default:
            return "";
    }
}

/** The start-number dialog; false for cancel (or OK on the prompt text). */
bool askStartNumber (juce::CommandID id, bool bankNumber, int& number)
{
    // Serves as both prompt and result: it goes in as the text shown in the field and holds the
    // answer when the call returns true.
    juce::String text (bankNumber ? "Please type in the bank start number." : "Please type in the start number.");

    if (! askForTextWithOptions ("Reset Program Change numbers?", resetMessage (id), text, 3, "1234567890",
                                 nullptr, {}, nullptr, {}))
        return false;

    // Text without leading digits, an empty one included, reads as 0.
    number = text.getIntValue();
    return true;
}

// Read afresh for each reset and off when the setting was never saved. It affects the consecutive
// numberings only.
bool isZeroBased (const ProgramServices& services)
{
    return services.settings.userSettings->getBoolValue ("zeroBasedPC", false);
}

/** Every target's key, item by item: the first part or every part numbered one after the
    other, or a bank per item. */
std::vector<std::vector<int>> numberTargets (Numbering numbering, int typed, const std::vector<int>& partCounts, bool zeroBased)
{
    // Here the typed number is a bank, so zeroBased plays no part.
    if (numbering == Numbering::bankPerItem)
        return ProgramNumbering::bankPerItemKeys (typed, partCounts);

    int numTargets = 0;

    // An item without parts adds nothing in either numbering: counts of 2, 0 and 3 give 2 targets
    // for firstPart and 5 for everyPart.
    for (auto count : partCounts)
        numTargets += numbering == Numbering::firstPart ? juce::jmin (1, count) : count;

    const auto keys = ProgramNumbering::consecutiveKeys (ProgramNumbering::startPosition (typed, zeroBased), numTargets);
    std::vector<std::vector<int>> perItem;
    size_t next = 0;

    for (auto count : partCounts)
    {
        // Each part has a place in its item's row, holding -1 until it is numbered. Counts of 2, 0
        // and 3 with firstPart and keys a, b give the rows (a, -1), () and (b, -1, -1).
        auto& item = perItem.emplace_back ((size_t) count, -1);
        // Has to follow the same rule as the count above, because the two together keep next
        // within the number of keys asked for.
        const auto numbered = numbering == Numbering::firstPart ? juce::jmin (1, count) : count;

        for (int part = 0; part < numbered; ++part)
            item[(size_t) part] = keys[next++];
    }

    return perItem;
}

void resetSongs (const ProgramServices& services, juce::CommandID id, Numbering numbering, const CommandContext& context)
{
    int typed = 0;
    const auto confirmed = askStartNumber (id, numbering == Numbering::bankPerItem, typed);
    auto* setlist = findActiveSetlist (services);

    // The dialog ran the message loop: the setlist must still be the active one.
    if (setlist == nullptr || setlist != context.activeSetlist)
        return;

    if (confirmed)
    {
        // Counted only after the dialog, so the table matches the songs as they are now.
        std::vector<int> partCounts;

        for (auto* song : setlist->songs)
            partCounts.push_back (song->parts.size());

        const auto keys = numberTargets (numbering, typed, partCounts, isZeroBased (services));
        // The old assignments go first, so a part left at -1 ends up with none and a new key
        // cannot meet its former holder.
        setlist->clearPrograms();

        // The table has the shape of partCounts, so song and part are direct positions in the
        // setlist; places holding -1 are passed over.
        for (size_t song = 0; song < keys.size(); ++song)
            for (size_t part = 0; part < keys[song].size(); ++part)
                if (const auto key = keys[song][part]; key >= 0)
                    setlist->setPartProgram ((int) song, (int) part, ProgramNumbering::programOf (key),
                                             ProgramNumbering::bankOf (key), true);
    }

    markShowChanged (services);
    broadcast (services, MSG_SETLIST_CHANGED);
}

// The rackspace counterpart of resetSongs(): variations take the place of parts, and a cancelled
// dialog leaves the assignments as they were.
void resetRackSpaces (const ProgramServices& services, juce::CommandID id, Numbering numbering)
{
    int typed = 0;

    if (! askStartNumber (id, numbering == Numbering::bankPerItem, typed))
        return;

    auto& show = services.show;
    std::vector<int> variationCounts;

    for (int i = 0; i < show.getNumRackSpaces(); ++i)
        if (auto* rackSpace = show.getRackSpace (i))
            variationCounts.push_back (rackSpace->getVariations().size());

    const auto keys = numberTargets (numbering, typed, variationCounts, isZeroBased (services));
    // Cleared before assigning for the same reason as with the songs: variations without a new key
    // must not keep an old one.
    show.clearAllProgramChanges();

    for (size_t r = 0; r < keys.size() && (int) r < show.getNumRackSpaces(); ++r)
        for (size_t v = 0; v < keys[r].size(); ++v)
            if (const auto key = keys[r][v]; key >= 0)
                show.assignProgramChange ((int) r, (int) v, ProgramNumbering::programOf (key),
                                          ProgramNumbering::bankOf (key), false);
}

// Shared by both clear commands, which change nothing unless it returns true.
bool askToClear()
{
    return askOkCancel ("Are you sure you want to remove all Program Change numbers? This action will remove all current assignments.",
                        "Remove all Program Change numbers?", "Yes", "No", true);
}

void clearSongs (const ProgramServices& services, const CommandContext& context)
{
    if (! askToClear())
        return;

    // Looked up after the question, since its message loop can let the active setlist change. The
    // context's pointer is only compared here, not followed.
    auto* setlist = findActiveSetlist (services);

    if (setlist == nullptr || setlist != context.activeSetlist)
        return;

    setlist->clearPrograms();
    markShowChanged (services);
    broadcast (services, MSG_SETLIST_CHANGED);
}

// Works on the whole show, so it needs no setlist check, and it broadcasts MSG_PRESET_CHANGED
// where the song version sends MSG_SETLIST_CHANGED.
void clearRackSpaces (const ProgramServices& services)
{
    if (! askToClear())
        return;

    services.show.clearAllProgramChanges();
    markShowChanged (services);
    broadcast (services, MSG_PRESET_CHANGED);
}

/** Moves the rackspaces into the order given by their old indexes, one move per place. */
void applyRackSpaceOrder (RackSpaceManager& show, const std::vector<int>& order)
{    juce::Array<RackSpace*> wanted;

    // The old indexes become pointers before the first move, because each move shifts the indexes
    // of the rackspaces in between.
    for (auto index : order)
        wanted.add (show.getRackSpace (index));

    // Places before the current one are already final. With A, B, C and the order 2, 0, 1, C moves
    // from 2 to 0; A is then found at 1 and B at 2, so neither needs a move.
    for (int place = 0; place < wanted.size(); ++place)
    {
        const auto from = show.indexOfRackSpace (wanted.getUnchecked (place));

        if (from > place)
            show.moveRackSpace (from, place, true);
    }
}

template <typename Sort>
void sortRackSpacesWithWaitingWindow (const ProgramServices& services, Sort sort)
{
    // Held in a named variable so the window stays up until the function returns; a discarded
    // result would close it before the sort began.
    const auto waiting = ProgressAlertWindow::showWaiting();
    sort (services.show);
    markShowChanged (services);
    broadcast (services, MSG_RACK_SPACE_CHANGED);
}
} // namespace

void ProgramChangeCommands::sortSongsByProgramChange (Setlist& setlist)
{
    // One slot per song, -1 until a key is found; a song without assignments goes into the
    // ordering with -1.
    std::vector<int> lowest ((size_t) setlist.getNumSongs(), -1);

    // Keys 3, 5 and 7 pointing at songs 1, 0 and 1 give 5 for song 0 and 3 for song 1. The range
    // check comes first because it protects the index into lowest, and entries that refer to no
    // existing song are ignored.
    for (const auto& [key, ref] : setlist.programLookup)
        if (juce::isPositiveAndBelow (ref.song, setlist.getNumSongs()) && lowest[(size_t) ref.song] < 0)
            lowest[(size_t) ref.song] = key;   // the map is ascending: the first key of a song is its lowest

    setlist.reorderSongs (ProgramNumbering::orderByLowestKey (lowest));
}

void ProgramChangeCommands::sortSongsByName (Setlist& setlist)
{
    juce::StringArray names;

    // The names are in song order, so the positions that orderByName() returns are old song
    // indexes, as reorderSongs() needs them.
    for (auto* song : setlist.songs)
        names.add (song->songName);

    setlist.reorderSongs (ProgramNumbering::orderByName (names));
}

// The same reduction as for the songs, over the show's assignments: the first key met for a
// rackspace is kept and later ones are ignored. Neither this nor the other sorts mark the show
// changed or broadcast; their callers do.
void ProgramChangeCommands::sortRackSpacesByProgramChange (RackSpaceManager& show)
{    std::vector<int> lowest ((size_t) show.getNumRackSpaces(), -1);

    for (const auto& [key, target] : show.getProgramChanges().getAll())
        if (juce::isPositiveAndBelow (target.rackSpace, (int) lowest.size()) && lowest[(size_t) target.rackSpace] < 0)
            lowest[(size_t) target.rackSpace] = key;

    applyRackSpaceOrder (show, ProgramNumbering::orderByLowestKey (lowest));
}

// Works like the song version, but the rackspaces are rearranged by single moves through
// applyRackSpaceOrder().
void ProgramChangeCommands::sortRackSpacesByName (RackSpaceManager& show)
{    juce::StringArray names;

    for (int i = 0; i < show.getNumRackSpaces(); ++i)
        if (auto* rackSpace = show.getRackSpace (i))
            names.add (rackSpace->getName());

    applyRackSpaceOrder (show, ProgramNumbering::orderByName (names));
}

bool ProgramChangeCommands::perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services)
{
    // A range test, so it relies on the song commands' ids lying together in CommandIDs. A song
    // command numbered outside the range would miss the null check below.
    const auto songCommand = id >= CommandIDs::sortSongsByProgramChange && id <= CommandIDs::clearSongProgramChanges;

    // Counts as handled although nothing is done; the song sorts further down follow the pointer
    // without checking it.
    if (songCommand && context.activeSetlist == nullptr)
        return true;

    switch (id)
    {
        case CommandIDs::resetSongProgramsFirstPart:    resetSongs (services, id, Numbering::firstPart, context); break;
        case CommandIDs::resetSongProgramsAllParts:     resetSongs (services, id, Numbering::everyPart, context); break;
        case CommandIDs::resetSongProgramsBankPerSong:  resetSongs (services, id, Numbering::bankPerItem, context); break;
        case CommandIDs::resetProgramsFirstVariation:   resetRackSpaces (services, id, Numbering::firstPart); break;
        case CommandIDs::resetProgramsAllVariations:    resetRackSpaces (services, id, Numbering::everyPart); break;
        case CommandIDs::resetProgramsBankPerRackspace: resetRackSpaces (services, id, Numbering::bankPerItem); break;
        case CommandIDs::clearSongProgramChanges:       clearSongs (services, context); break;
        case CommandIDs::clearRackspaceProgramChanges:  clearRackSpaces (services); break;

        // The two song sorts share a case because the marking and the broadcast after them are the
        // same.
        case CommandIDs::sortSongsByProgramChange:
        case CommandIDs::sortSongsByName:
            if (id == CommandIDs::sortSongsByName)
                sortSongsByName (*context.activeSetlist);
            else
                sortSongsByProgramChange (*context.activeSetlist);

            markShowChanged (services);
            broadcast (services, MSG_SETLIST_CHANGED);
            break;

        case CommandIDs::sortRackspacesByProgramChange: sortRackSpacesWithWaitingWindow (services, sortRackSpacesByProgramChange); break;
        case CommandIDs::sortRackspacesByName:          sortRackSpacesWithWaitingWindow (services, sortRackSpacesByName); break;

        default:
            return false;
    }

    return true;
}

} // namespace vux
