/*
 * Keeps one static record per command and answers lookups on it by id: whether the id exists, what
 * to show for it, and whether it may be used now. Each record names a rule, which is worked out
 * against the CommandContext passed with the call, so nothing here remembers the state of the
 * window. The listing order is kept apart from the records, in an array built on first use. A new
 * command therefore needs both: with the order alone it would be listed without texts, with the
 * record alone it would not be listed.
 */
#include "ui/commands/CommandTable.h"

#include "ui/common/CommandIDs.h"

namespace vux
{

namespace
{
// The conditions under which a command is enabled, each worked out by evaluate from the context
// alone. A new value needs a case there too; without one it falls through to the final return and
// the command stays disabled.
enum class Rule
{
    always,
    currentRackSpace,
    nonMasterSetlist,
    setlistMode,
    setlistModeAndSong,
    activeSong,
    setlistModeOrLyrics,
    setlistModeAndNonMasterSetlist,
    partSnapshot,
    lyricsVisible,
    scriptEditorOpen,
    notSetlistMode,
    currentRackSpaceOutsideSetlistMode,
    anyRackSpace,
    setlistModeAndSetlist,
    activeSetlist
};

// JUCE's commandModifier is the Command key on macOS and Ctrl on other platforms, so one entry
// serves both.
constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
// Uses the real Ctrl key and not commandModifier, so on macOS this is Control and Option. Toggle
// full screen thereby stays apart from the two other commands on the letter F.
constexpr int ctrlAlt = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;

// One command of the table. Entries are found by id, so their position has no effect, but an id
// must occur only once because the first match wins. Four default keys occur twice, and there the
// rules must exclude each other: command + shift + N is New Song under setlistMode and New
// rackspace under notSetlistMode, so at most one of the two is enabled in a given context.
struct Entry
{
    int id;
    const char* name;
    const char* description;
    int keyCode;    // 0: no default key
    // Modifier flags for keyCode, combined with a bitwise or; not looked at when keyCode is 0.
    int modifiers;
    Rule rule;
};

// The default keys that hold a letter use the upper-case code; letters match in any case.
const Entry entries[] =
{
    { CommandIDs::openVux,                  "Open...", "Loads a Vux from a file", 'O', command, Rule::always },
    { CommandIDs::saveVux,                  "Save", "Saves the current Vux to a file", 'S', command, Rule::always },
    { CommandIDs::saveVuxAs,                "Save As...", "Saves a copy of the current Vux to a file", 'S', command | shift, Rule::always },
    { CommandIDs::saveVuxAsLegacy,          "Save As (legacy format)...", "Saves a copy of the current Vux to a file compatible with older VX versions", 0, 0, Rule::always },
    { CommandIDs::importRackspace,          "Import rackspace", "Load a specific rackspace from a file", 'I', command | shift, Rule::always },
    { CommandIDs::exportCurrentRackspace,   "Export current rackspace...", "Saves the current rackspace to a file", 'E', command | shift, Rule::currentRackSpace },
    { CommandIDs::exportAllRackspaces,      "Export all rackspaces...", "Save every rackspace as a seperate file", 0, 0, Rule::currentRackSpace },
    { CommandIDs::newVux,                   "New Vux", "Creates a new vux", 0, 0, Rule::always },
    { CommandIDs::showScriptLogger,         "Show script logger", "", '!', command | shift, Rule::always },
    { CommandIDs::showScriptEditor,         "Show script editor", "", '@', command | shift, Rule::always },
    { CommandIDs::showScriptHelper,         "Show script helper", "", juce::KeyPress::spaceKey, command | shift, Rule::scriptEditorOpen },
    { CommandIDs::saveScriptToFile,         "Save script to file...", "", 0, 0, Rule::scriptEditorOpen },
    { CommandIDs::openScriptFromFile,       "Open script from file...", "", 0, 0, Rule::scriptEditorOpen },
    { CommandIDs::createNewInstance,        "Create new instance", "Creates a new Vuxstage instance and opens it.", 0, 0, Rule::always },
    { CommandIDs::pluginManager,            "Plug-in manager...", "", 'P', command | shift, Rule::always },
    { CommandIDs::insertPlugin,             "Insert plugin...", "", 'P', command, Rule::currentRackSpace },
    { CommandIDs::audioSetup,               "Audio setup...", "", 0, 0, Rule::always },
    { CommandIDs::preferences,              "Preferences...", "", ',', command, Rule::always },
    { CommandIDs::oscSetup,                 "OSC setup...", "", 0, 0, Rule::always },
    { CommandIDs::globalMidiSettings,       "Global MIDI Settings...", "", 0, 0, Rule::always },
    { CommandIDs::advancedSettings,         "Advanced Settings...", "", 0, 0, Rule::always },
    { CommandIDs::midiPorts,                "Midi Ports...", "", 0, 0, Rule::always },
    { CommandIDs::recordingSettings,        "Recording Settings...", "", 0, 0, Rule::always },
    { CommandIDs::setlistSongSettings,      "Setlist/Song Settings...", "", 0, 0, Rule::always },
    { CommandIDs::newSetlist,               "New Setlist", "", 0, 0, Rule::always },
    { CommandIDs::removeSetlist,            "Remove Setlist", "", 0, 0, Rule::nonMasterSetlist },
    { CommandIDs::duplicateSetlist,         "Duplicate Current Setlist", "", 0, 0, Rule::nonMasterSetlist },
    { CommandIDs::renameSetlist,            "Rename Current Setlist", "", 0, 0, Rule::nonMasterSetlist },
    { CommandIDs::newSong,                  "New Song", "", 'N', command | shift, Rule::setlistMode },
    { CommandIDs::duplicateSong,            "Duplicate Song", "", 'D', command, Rule::setlistModeAndSong },
    { CommandIDs::removeSong,               "Remove Song", "", juce::KeyPress::backspaceKey, command | shift, Rule::setlistModeAndSong },
    { CommandIDs::showSongProperties,       "Show Song Properties", "", 0, 0, Rule::activeSong },
    { CommandIDs::findSong,                 "Find song...", "", 'F', command, Rule::setlistModeOrLyrics },
    { CommandIDs::addSongsToSetlist,        "Add song(s) to setlist...", "", 'F', command | shift, Rule::setlistModeAndNonMasterSetlist },
    { CommandIDs::newSongPart,              "New Song Part", "", 'N', command, Rule::setlistModeAndSong },
    { CommandIDs::removeSongPart,           "Remove Song Part", "", juce::KeyPress::backspaceKey, command, Rule::setlistModeAndSong },
    { CommandIDs::showSongPartProperties,   "Show Song Part Properties", "", 0, 0, Rule::activeSong },
    { CommandIDs::setlistView,              "Setlist/Song view", "", 'L', command | shift, Rule::always },
    { CommandIDs::sortSongsByProgramChange, "Sort songs by program change numbers", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::sortSongsByName,          "Sort songs by name", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::resetSongProgramsFirstPart, "Reset program change numbers (first song part only)...", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::resetSongProgramsAllParts, "Reset program change numbers (all song parts)...", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::resetSongProgramsBankPerSong, "Reset program change numbers (new bank per song)...", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::clearSongProgramChanges,  "Clear all program change assignments...", "", 0, 0, Rule::activeSetlist },
    { CommandIDs::songLyrics,               "Song Lyrics/Chords ...", "", 'E', command, Rule::always },
    { CommandIDs::loadLyrics,               "Load lyrics and chords...", "", 0, 0, Rule::lyricsVisible },
    { CommandIDs::saveLyrics,               "Save lyrics and chords...", "", 0, 0, Rule::lyricsVisible },
    { CommandIDs::lockSong,                 "Lock/Unlock Song", "", 'L', command, Rule::setlistModeAndSong },
    { CommandIDs::importChordProFiles,      "Import ChordPro files...", "", 0, 0, Rule::setlistMode },
    { CommandIDs::importSongs,              "Import song(s)...", "", 0, 0, Rule::setlistMode },
    { CommandIDs::exportCurrentSong,        "Export current song...", "", 0, 0, Rule::setlistModeAndSong },
    { CommandIDs::exportSetlistSongs,       "Export all setlist songs to a folder...", "", 0, 0, Rule::setlistModeAndSetlist },
    { CommandIDs::createVuxFromSetlist,     "Create vux from setlist...", "", 0, 0, Rule::setlistModeAndSetlist },
    { CommandIDs::pushSongPartChanges,      "Push Song Part changes to Rackspace", "", 0, 0, Rule::partSnapshot },
    { CommandIDs::bulkResetSongParts,       "Bulk reset to new rackspace/variation...", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::scriptingSettings,        "Scripting Settings...", "", 0, 0, Rule::always },
    { CommandIDs::about,                    "About...", "", 0, 0, Rule::always },
    { CommandIDs::newRackspace,             "New rackspace", "", 'N', command | shift, Rule::notSetlistMode },
    { CommandIDs::deleteRackspace,          "Delete selected rackspace", "", juce::KeyPress::backspaceKey, command | shift, Rule::currentRackSpaceOutsideSetlistMode },
    { CommandIDs::showRackspaceProperties,  "Show rackspace Properties", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::quickJump,                "Quick jump to a rackspace/variation...", "", 'J', command, Rule::anyRackSpace },
    { CommandIDs::newVariation,             "New variation", "", 'N', command, Rule::currentRackSpaceOutsideSetlistMode },
    { CommandIDs::deleteVariation,          "Delete selected variation", "", juce::KeyPress::backspaceKey, command, Rule::currentRackSpaceOutsideSetlistMode },
    { CommandIDs::showVariationProperties,  "Show variation properties", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::resetSongPartsToVariation, "Reset song parts to variation", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::sortRackspacesByProgramChange, "Sort rackspaces by program change numbers", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::resetProgramsFirstVariation, "Reset program change numbers (first variation only)...", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::resetProgramsAllVariations, "Reset program change numbers (all variations)...", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::resetProgramsBankPerRackspace, "Reset program change numbers (new bank per rackspace)...", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::clearRackspaceProgramChanges, "Clear all program change assignments...", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::duplicateRackspace,       "Duplicate the current rack space", "", 'D', command | shift, Rule::currentRackSpace },
    { CommandIDs::sortRackspacesByName,     "Sort rackspaces by name", "", 0, 0, Rule::currentRackSpace },
    { CommandIDs::cycleViews,               "Cycle views", "", 'T', command, Rule::always },
    { CommandIDs::toggleFullScreen,         "Toggle full screen", "", 'F', ctrlAlt, Rule::always },
    { CommandIDs::rizeridedView,            "Rizerided view", "", 0, 0, Rule::always },
    { CommandIDs::connectionsView,          "Connections view", "", 0, 0, Rule::always },
    { CommandIDs::toggleWidgetEditView,     "Toggle widget edit view", "", 'G', command, Rule::notSetlistMode },
    { CommandIDs::copy,                     "Copy", "", 'C', command, Rule::always },
    { CommandIDs::paste,                    "Paste", "", 'V', command, Rule::always },
    { CommandIDs::midiMonitor,              "MIDI Monitor...", "", 'M', command, Rule::always },
    { CommandIDs::rigManager,               "Rig Manager...", "", 'R', command, Rule::always },
    { CommandIDs::showMidiAssignments,      "Show MIDI Assignments", "", 0, 0, Rule::always },
    { CommandIDs::measureLatency,           "Measure device latency...", "", 0, 0, Rule::always },
};

// Scans from the top and returns a pointer into the static array, so the caller must not delete
// it. Null means the id is no command of this table, and each caller has to test for it.
const Entry* findEntry (juce::CommandID id)
{
    for (const auto& entry : entries)
        if (entry.id == id)
            return &entry;

    return nullptr;
}

// Turns a rule into yes or no for one context. The pointers are only tested for null, not
// followed. Example: with setlistMode true, the master setlist active and no active song,
// setlistMode and setlistModeAndSetlist hold, while setlistModeAndSong and
// setlistModeAndNonMasterSetlist do not.
bool evaluate (Rule rule, const CommandContext& c)
{
    const auto rackSpace = c.currentRackSpace != nullptr;
    const auto setlist = c.activeSetlist != nullptr;
    const auto song = c.activeSong != nullptr;

    switch (rule)
    {
        case Rule::always:                              return true;
        case Rule::currentRackSpace:                    return rackSpace;
        // Without an active setlist the master flag is not consulted, and the result is false.
        case Rule::nonMasterSetlist:                    return setlist && ! c.activeSetlistIsMaster;
        case Rule::setlistMode:                         return c.setlistMode;
        case Rule::setlistModeAndSong:                  return c.setlistMode && song;
        case Rule::activeSong:                          return song;
        // Either condition is enough, so Find song also works outside setlist mode while the
        // lyrics window is visible. makeEditMenu adds the item to the rackspace menu under the
        // same condition.
        case Rule::setlistModeOrLyrics:                 return c.setlistMode || c.lyricsWindowVisible;
        case Rule::setlistModeAndNonMasterSetlist:      return c.setlistMode && setlist && ! c.activeSetlistIsMaster;
        case Rule::partSnapshot:                        return c.activePartHasSnapshot;
        case Rule::lyricsVisible:                       return c.lyricsWindowVisible;
        case Rule::scriptEditorOpen:                    return c.scriptEditorOpen;
        case Rule::notSetlistMode:                      return ! c.setlistMode;
        // Shares keys with setlistModeAndSong: command + shift + backspace removes the song in
        // setlist mode and the rackspace outside it.
        case Rule::currentRackSpaceOutsideSetlistMode:  return rackSpace && ! c.setlistMode;
        // Counts the rackspaces instead of asking for a current one, so quick jump stays available
        // when rackspaces exist but none is current.
        case Rule::anyRackSpace:                        return c.numRackSpaces >= 1;
        case Rule::setlistModeAndSetlist:               return c.setlistMode && setlist;
        case Rule::activeSetlist:                       return setlist;
    }

    return false;
}
} // namespace

// The lambda builds the list on the first call, and later calls return a reference to the same
// array. The order is not numeric, so it is written out as runs and single ids: the first four
// steps give 0x30007, then 0x30000 to 0x30006, then 0x3000d, then 0x30008 to 0x3000c, 14 ids so
// far. The whole comes to 83 distinct ids, as many as the table has entries; 0x30039 is in none of
// the runs.
const juce::Array<juce::CommandID>& CommandTable::getAllCommands()
{
    static const juce::Array<juce::CommandID> ids = []
    {
        juce::Array<juce::CommandID> order;
        // Both ends are included, so addRange (0x30030, 0x30034) adds five ids. The array does not
        // drop duplicates, so a run must not take in an id that is also added elsewhere.
        const auto addRange = [&order] (int from, int to)
        {
            for (int id = from; id <= to; ++id)
                order.add (id);
        };

        // These raw values must agree with CommandIDs, which the table entries use; changing a
        // number there but not here would list an id that findEntry does not know.
        order.add (0x30007);
        addRange (0x30000, 0x30006);
        order.add (0x3000d);
        addRange (0x30008, 0x3000c);
        order.addArray ({ 0x3000e, 0x30050, 0x3002c, 0x3002d, 0x3002e });
        addRange (0x30030, 0x30034);
        order.addArray ({ 0x30051, 0x30052, 0x30053, 0x3000f });
        addRange (0x30010, 0x30013);
        addRange (0x30016, 0x30024);
        order.addArray ({ 0x30035, 0x30036, 0x3002f, 0x30014, 0x30015, 0x30037, 0x30038 });
        addRange (0x3003a, 0x30042);
        // Numerically this id follows the run below, but it is listed ahead of it; joining the two
        // steps into one range would change the order.
        order.add (0x30048);
        addRange (0x30043, 0x30047);
        order.addArray ({ 0x30049, 0x3004a, 0x3004c, 0x3004b });
        addRange (0x30025, 0x3002b);
        order.addArray ({ 0x3004d, 0x3004e, 0x3004f });
        return order;
    }();

    return ids;
}

bool CommandTable::contains (juce::CommandID id)
{
    return findEntry (id) != nullptr;
}

bool CommandTable::isEnabled (juce::CommandID id, const CommandContext& context)
{
    if (const auto* entry = findEntry (id))
        return evaluate (entry->rule, context);

    return false;
}

// Works in stages: an unknown id leaves early, old flags and keys are wiped, then texts, key and
// enabled state go in. The enabled state comes last because setInfo overwrites the flags that
// setActive changes.
void CommandTable::fillInfo (juce::CommandID id, juce::ApplicationCommandInfo& info, const CommandContext& context)
{
    const auto* entry = findEntry (id);

    if (entry == nullptr)
        return;

    info.flags = 0;
    // addDefaultKeypress appends, so without this a record that is filled twice would list its key
    // twice.
    info.defaultKeypresses.clear();

    // A branding file may hide the plug-in manager: an inert "-" takes its place.
    if (id == CommandIDs::pluginManager && context.pluginManagerHidden)
    {
        // Leaves before the key is added, so command + shift + P is not offered for the hidden
        // item either.
        info.setInfo ("-", {}, "General", juce::ApplicationCommandInfo::isDisabled);
        return;
    }

    info.setInfo (entry->name, entry->description, "General", 0);

    // Key code 0 must not reach addDefaultKeypress: Save As gets 'S' with command and shift, while
    // New Vux gets no key at all.
    if (entry->keyCode != 0)
        info.addDefaultKeypress (entry->keyCode, juce::ModifierKeys (entry->modifiers));

    // Sets or clears the isDisabled flag by the rule; an entry with Rule::currentRackSpace is
    // disabled while currentRackSpace is null.
    info.setActive (evaluate (entry->rule, context));
}

} // namespace vux
