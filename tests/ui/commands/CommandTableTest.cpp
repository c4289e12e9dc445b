// The main window's command table: the 83 commands with their texts, descriptions and keys in
// their order, the rule that enables each, and how a shared key finds the command that fits.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "setlist/SetlistManager.h"
#include "setlist/Setlist.h"
#include "support/MainWindowFixture.h"
#include "support/ModalAnswers.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandTable.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// With no context given, the record is filled as if nothing were open or selected. That is enough
// for checking texts and keys, while checks of the disabled flag pass a context of their own.
juce::ApplicationCommandInfo infoFor (juce::CommandID id, const CommandContext& context = {})
{
    juce::ApplicationCommandInfo info (id);
    CommandTable::fillInfo (id, info, context);
    return info;
}

// Turns a command's first default key into text that can be compared with the rows below.
// Modifiers are written in the fixed order Command, Shift, Option, so a row must say
// "Command+Shift+S" and not "Shift+Command+S".
juce::String describeKey (const juce::ApplicationCommandInfo& info)
{
    if (info.defaultKeypresses.isEmpty())
        return "none";

    // Only the first key is described; a second default key on a command would go unnoticed here.
    const auto key = info.defaultKeypresses.getFirst();
    juce::String text;

    if (key.getModifiers().isCommandDown()) text << "Command+";
    if (key.getModifiers().isShiftDown())   text << "Shift+";
    if (key.getModifiers().isAltDown())     text << "Option+";

    const auto code = key.getKeyCode();

    // These two codes have no readable character, so they are spelled out. Other codes are taken
    // as characters, case included: a key registered as 'O' gives "Command+O", while 'o' would not
    // match its row.
    if (code == juce::KeyPress::backspaceKey)   text << "Backspace";
    else if (code == juce::KeyPress::spaceKey)  text << "Space";
    else                                        text << juce::String::charToString ((juce::juce_wchar) code);

    return text;
}

// The order matters because some keys belong to two commands. Command+N, for example, is on "New
// Song Part" and later on "New variation", and a key press goes to the first one that is enabled.
TEST (CommandTable, ListsTheCommandsInTheirOrderWithTheirTextsAndKeys)
{
    struct Row { int id; const char* name; const char* key; };

    // The registration order, which is also the order in which a key looks for its command.
    const Row rows[] =
    {
        { 0x30007, "New Vux", "none" },
        { 0x30000, "Open...", "Command+O" }, { 0x30001, "Save", "Command+S" }, { 0x30002, "Save As...", "Command+Shift+S" },
        { 0x30003, "Save As (legacy format)...", "none" }, { 0x30004, "Import rackspace", "Command+Shift+I" },
        { 0x30005, "Export current rackspace...", "Command+Shift+E" }, { 0x30006, "Export all rackspaces...", "none" },
        { 0x3000d, "Create new instance", "none" },
        { 0x30008, "Show script logger", "Command+Shift+!" }, { 0x30009, "Show script editor", "Command+Shift+@" },
        { 0x3000a, "Show script helper", "Command+Shift+Space" }, { 0x3000b, "Save script to file...", "none" },
        { 0x3000c, "Open script from file...", "none" },
        { 0x3000e, "Plug-in manager...", "Command+Shift+P" }, { 0x30050, "MIDI Monitor...", "Command+M" },
        { 0x3002c, "Song Lyrics/Chords ...", "Command+E" }, { 0x3002d, "Load lyrics and chords...", "none" },
        { 0x3002e, "Save lyrics and chords...", "none" },
        { 0x30030, "Import ChordPro files...", "none" }, { 0x30031, "Import song(s)...", "none" },
        { 0x30032, "Export current song...", "none" }, { 0x30033, "Export all setlist songs to a folder...", "none" },
        { 0x30034, "Create vux from setlist...", "none" },
        { 0x30051, "Rig Manager...", "Command+R" }, { 0x30052, "Show MIDI Assignments", "none" },
        { 0x30053, "Measure device latency...", "none" }, { 0x3000f, "Insert plugin...", "Command+P" },
        { 0x30010, "Audio setup...", "none" }, { 0x30011, "Preferences...", "Command+," },
        { 0x30012, "OSC setup...", "none" }, { 0x30013, "Global MIDI Settings...", "none" },
        { 0x30016, "Recording Settings...", "none" }, { 0x30017, "Setlist/Song Settings...", "none" },
        { 0x30018, "New Setlist", "none" }, { 0x30019, "Remove Setlist", "none" },
        { 0x3001a, "Duplicate Current Setlist", "none" }, { 0x3001b, "Rename Current Setlist", "none" },
        { 0x3001c, "New Song", "Command+Shift+N" }, { 0x3001d, "Duplicate Song", "Command+D" },
        { 0x3001e, "Remove Song", "Command+Shift+Backspace" }, { 0x3001f, "Show Song Properties", "none" },
        { 0x30020, "Find song...", "Command+F" }, { 0x30021, "Add song(s) to setlist...", "Command+Shift+F" },
        { 0x30022, "New Song Part", "Command+N" }, { 0x30023, "Remove Song Part", "Command+Backspace" },
        { 0x30024, "Show Song Part Properties", "none" },
        { 0x30035, "Push Song Part changes to Rackspace", "none" },
        { 0x30036, "Bulk reset to new rackspace/variation...", "none" }, { 0x3002f, "Lock/Unlock Song", "Command+L" },
        { 0x30014, "Advanced Settings...", "none" }, { 0x30015, "Midi Ports...", "none" },
        { 0x30037, "Scripting Settings...", "none" }, { 0x30038, "About...", "none" },
        { 0x3003a, "New rackspace", "Command+Shift+N" }, { 0x3003b, "Delete selected rackspace", "Command+Shift+Backspace" },
        { 0x3003c, "Show rackspace Properties", "none" }, { 0x3003d, "Quick jump to a rackspace/variation...", "Command+J" },
        { 0x3003e, "New variation", "Command+N" }, { 0x3003f, "Delete selected variation", "Command+Backspace" },
        { 0x30040, "Show variation properties", "none" }, { 0x30041, "Reset song parts to variation", "none" },
        { 0x30042, "Sort rackspaces by program change numbers", "none" }, { 0x30048, "Sort rackspaces by name", "none" },
        { 0x30043, "Reset program change numbers (first variation only)...", "none" },
        { 0x30044, "Reset program change numbers (all variations)...", "none" },
        { 0x30045, "Reset program change numbers (new bank per rackspace)...", "none" },
        { 0x30046, "Clear all program change assignments...", "none" },
        { 0x30047, "Duplicate the current rack space", "Command+Shift+D" },
        { 0x30049, "Cycle views", "Command+T" }, { 0x3004a, "Toggle full screen", "Command+Option+F" },
        { 0x3004c, "Connections view", "none" }, { 0x3004b, "Rizerided view", "none" },
        { 0x30025, "Setlist/Song view", "Command+Shift+L" },
        { 0x30026, "Sort songs by program change numbers", "none" }, { 0x30027, "Sort songs by name", "none" },
        { 0x30028, "Reset program change numbers (first song part only)...", "none" },
        { 0x30029, "Reset program change numbers (all song parts)...", "none" },
        { 0x3002a, "Reset program change numbers (new bank per song)...", "none" },
        { 0x3002b, "Clear all program change assignments...", "none" },
        { 0x3004d, "Toggle widget edit view", "Command+G" }, { 0x3004e, "Copy", "Command+C" }, { 0x3004f, "Paste", "Command+V" },
    };

    const auto& ids = CommandTable::getAllCommands();
    // The sizes must agree before the loop, which indexes the rows by the position in the list of
    // ids.
    ASSERT_EQ (ids.size(), (int) std::size (rows));

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto& row = rows[i];
        // A mismatch stops the test here, since one command inserted or dropped would make every
        // later position fail as well.
        ASSERT_EQ (ids[i], row.id) << "position " << i;

        const auto info = infoFor (row.id);
        EXPECT_EQ (info.shortName, row.name) << juce::String::toHexString (row.id);
        EXPECT_EQ (info.categoryName, "General");
        EXPECT_EQ (describeKey (info), row.key) << row.name;
    }
}

TEST (CommandTable, OnlyTheDocumentCommandsAndNewInstanceHaveDescriptions)
{
    EXPECT_EQ (infoFor (0x30006).description, "Save every rackspace as a seperate file") << "the text as it stands";
    EXPECT_EQ (infoFor (0x30003).description, "Saves a copy of the current Vux to a file compatible with older VX versions");
    EXPECT_EQ (infoFor (0x3000d).description, "Creates a new Vuxstage instance and opens it.");

    for (auto id : CommandTable::getAllCommands())
    {
        // The described ids are the eight from 0x30000 to 0x30007, plus 0x3000d. All others must
        // have an empty description, so a text added to another command has to be allowed for
        // here.
        const auto described = (id >= 0x30000 && id <= 0x30007) || id == 0x3000d;
        EXPECT_EQ (infoFor (id).description.isNotEmpty(), described) << juce::String::toHexString (id);
    }
}

// The three ids probe different edges: 0x30039 is a gap between two listed commands, 0x30054 comes
// right after the highest listed id, 0x30053, and 0x1001 lies far below the range. For each one
// the record must stay empty and the command must count as disabled.
TEST (CommandTable, LeavesIdsOutsideTheTableUntouched)
{
    for (const juce::CommandID id : { 0x30039, 0x30054, 0x1001 })
    {
        juce::ApplicationCommandInfo info (id);
        CommandTable::fillInfo (id, info, {});
        EXPECT_TRUE (info.shortName.isEmpty()) << juce::String::toHexString (id);
        EXPECT_FALSE (CommandTable::isEnabled (id, {}));
    }
}

TEST (CommandTable, EachRuleEnablesItsCommandsInTheRightContexts)
{
    // These addresses hold no objects. They stand for "present" and may only be compared with
    // null, so a rule that reads through one of the pointers would break this test.
    RackSpace* const someRackSpace = reinterpret_cast<RackSpace*> (0x10);
    Setlist* const someSetlist = reinterpret_cast<Setlist*> (0x20);
    Song* const someSong = reinterpret_cast<Song*> (0x30);

    struct Case { const char* what; CommandContext context; };
    // Builds a context from eight switches in the order of the column heads below. The rackspace
    // switch sets both the current rackspace and a count of 1, since some rules look at the one
    // and some at the other.
    const auto make = [&] (bool rackSpace, bool setlistMode, bool setlist, bool master, bool song,
                           bool snapshot, bool lyrics, bool editor)
    {
        CommandContext c;
        c.currentRackSpace = rackSpace ? someRackSpace : nullptr;
        c.numRackSpaces = rackSpace ? 1 : 0;
        c.setlistMode = setlistMode;
        c.activeSetlist = setlist ? someSetlist : nullptr;
        c.activeSetlistIsMaster = master;
        c.activeSong = song ? someSong : nullptr;
        c.activePartHasSnapshot = snapshot;
        c.lyricsWindowVisible = lyrics;
        c.scriptEditorOpen = editor;
        return c;
    };

    //                               rack   mode   list   master song   snap   lyrics editor
    const auto nothing       = make (false, false, false, false, false, false, false, false);
    // The master setlist is active here although setlist mode is off. This separates rules that
    // need only an active setlist, such as 0x30026, from those that also need the mode, such as
    // 0x30033.
    const auto rackspaceView = make (true,  false, true,  true,  false, false, false, false);
    const auto masterSong    = make (true,  true,  true,  true,  true,  false, false, false);
    // Differs from the master song context in two ways: the setlist is not the master, and the
    // active part holds a snapshot. It is therefore the only context that enables 0x30019, 0x30021
    // and 0x30035.
    const auto ownSetlist    = make (true,  true,  true,  false, true,  true,  false, false);
    const auto lyricsOnly    = make (false, false, false, false, false, false, true,  false);
    // A rackspace is current but no setlist is active, so 0x3003b is enabled while 0x30026 is not.
    const auto editorOpen    = make (true,  false, false, false, false, false, false, true);

    // The six flags stand in the same order as the contexts above, with 1 for enabled. For 0x30020
    // the row reads 0, 0, 1, 1, 1, 0: on in both setlist mode contexts, and on again with only the
    // lyrics window.
    struct Rule { int id; bool nothing, rackspaceView, masterSong, ownSetlist, lyricsOnly, editorOpen; };
    const Rule rules[] =
    {
        { 0x30000, 1, 1, 1, 1, 1, 1 },   // always
        { 0x30005, 0, 1, 1, 1, 0, 1 },   // a current rackspace
        { 0x30019, 0, 0, 0, 1, 0, 0 },   // an active setlist that is not the master setlist
        { 0x3001c, 0, 0, 1, 1, 0, 0 },   // setlist mode
        { 0x3001d, 0, 0, 1, 1, 0, 0 },   // setlist mode and an active song
        { 0x3001f, 0, 0, 1, 1, 0, 0 },   // an active song
        { 0x30020, 0, 0, 1, 1, 1, 0 },   // setlist mode, or the lyrics window visible
        { 0x30021, 0, 0, 0, 1, 0, 0 },   // setlist mode and not the master setlist
        { 0x30035, 0, 0, 0, 1, 0, 0 },   // the song's current part holds a snapshot
        { 0x3002d, 0, 0, 0, 0, 1, 0 },   // the lyrics window visible
        { 0x3000a, 0, 0, 0, 0, 0, 1 },   // the current rackspace's script editor open
        { 0x3003a, 1, 1, 0, 0, 1, 1 },   // not in setlist mode
        { 0x3003b, 0, 1, 0, 0, 0, 1 },   // a current rackspace outside setlist mode
        { 0x3003d, 0, 1, 1, 1, 0, 1 },   // at least one rackspace
        { 0x30033, 0, 0, 1, 1, 0, 0 },   // setlist mode and an active setlist
        { 0x30026, 0, 1, 1, 1, 0, 0 },   // an active setlist
        { 0x3004d, 1, 1, 0, 0, 1, 1 },   // not in setlist mode
    };

    for (const auto& rule : rules)
    {
        const auto id = juce::String::toHexString (rule.id);
        // Each context has its own message, so a failure names both the command and the situation
        // in which its rule gave the wrong answer.
        EXPECT_EQ (CommandTable::isEnabled (rule.id, nothing), rule.nothing) << id << " with nothing";
        EXPECT_EQ (CommandTable::isEnabled (rule.id, rackspaceView), rule.rackspaceView) << id << " in the rackspace view";
        EXPECT_EQ (CommandTable::isEnabled (rule.id, masterSong), rule.masterSong) << id << " on a song of the master setlist";
        EXPECT_EQ (CommandTable::isEnabled (rule.id, ownSetlist), rule.ownSetlist) << id << " on a song of another setlist";
        EXPECT_EQ (CommandTable::isEnabled (rule.id, lyricsOnly), rule.lyricsOnly) << id << " with only the lyrics window";
        EXPECT_EQ (CommandTable::isEnabled (rule.id, editorOpen), rule.editorOpen) << id << " with the script editor open";

        // The record carries the same state as its disabled flag.
        EXPECT_EQ ((infoFor (rule.id, rackspaceView).flags & juce::ApplicationCommandInfo::isDisabled) == 0,
                   rule.rackspaceView) << id;
    }
}

// The command keeps its place in the table but turns into a disabled entry named "-" without a
// key. The switch travels from the settings into the gathered context, and from there into the
// record.
TEST (CommandTable, ABrandingThatHidesThePluginManagerLeavesAnInertDash)
{
    auto& settings = AppSettings::getInstance();
    settings.hidePluginManager = true;   // what the branding file's vxsbopmh switch sets

    const auto info = infoFor (0x3000e, CommandContext::gather (test::programServices(), nullptr));
    EXPECT_EQ (info.shortName, "-");
    EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    // The settings are shared by the whole process, so the switch must go back before other tests
    // read the table. The checks above are EXPECTs, which let the test reach this line even when
    // one of them fails.
    settings.hidePluginManager = false;
    // The context is gathered afresh, because the earlier one was taken while the switch was on.
    EXPECT_EQ (infoFor (0x3000e, CommandContext::gather (test::programServices(), nullptr)).shortName, "Plug-in manager...");
}

//==============================================================================
class CommandKeys : public test::MainWindowFixture
{
protected:
    /** The command a key press would run now: the first registered command with the key
        that is enabled. */
    juce::CommandID commandForKey (const juce::KeyPress& key)
    {
        // Goes through the commands in registration order and passes over those that are disabled.
        // For Command+N outside setlist mode, "New Song Part" comes first but is disabled, so the
        // search goes on to "New variation".
        for (int i = 0; i < commands.getNumCommands(); ++i)
            if (auto* info = commands.getCommandForIndex (i);
                info != nullptr && commands.getKeyMappings()->containsMapping (info->commandID, key))
            {
                const auto id = info->commandID;
                // The stored record may carry flags from an earlier state, so a copy is refreshed
                // by the window before its disabled flag is read. The manager's own record stays
                // as it was.
                juce::ApplicationCommandInfo current (*info);
                window->getCommandInfo (id, current);

                if ((current.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
                    return id;
            }

        // Zero is no command's id, so it can stand for a key that finds nothing to run.
        return 0;
    }

    static juce::KeyPress command (int keyCode, bool shift)
    {
        // The last argument, the text character, is 0, which makes JUCE compare only key code and
        // modifiers. The command modifier is Ctrl on platforms other than macOS.
        return juce::KeyPress (keyCode, juce::ModifierKeys (juce::ModifierKeys::commandModifier
                                                            | (shift ? juce::ModifierKeys::shiftModifier : 0)), 0);
    }

    void setSetlistMode (bool on) { Globals::getInstance().setSetlistMode (on); }
};

// Goes through four states in turn: no rackspace outside and inside setlist mode, then a rackspace
// outside the mode, then a song inside it. Each step builds on the one before, so their order
// cannot be changed freely.
TEST_F (CommandKeys, SharedKeysReachTheCommandThatFitsTheMode)
{
    ASSERT_EQ (show().getNumRackSpaces(), 0);

    setSetlistMode (false);
    EXPECT_EQ (commandForKey (command ('N', true)), CommandIDs::newRackspace);
    EXPECT_EQ (commandForKey (command ('n', true)), CommandIDs::newRackspace) << "letters in any case";
    // Both holders of Command+N fail here: "New Song Part" for want of setlist mode, "New
    // variation" for want of a rackspace.
    EXPECT_EQ (commandForKey (command ('N', false)), 0) << "no rackspace: no variation to add";

    setSetlistMode (true);
    EXPECT_EQ (commandForKey (command ('N', true)), CommandIDs::newSong);
    EXPECT_EQ (commandForKey (command ('N', false)), 0) << "no song: no part to add";

    show().createNewRackSpace (true);
    // The commands for variations depend on a current rackspace, so the new one is selected and
    // checked before the keys are tried.
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    ASSERT_NE (show().getCurrentRackSpace (false), nullptr);
    setSetlistMode (false);
    ASSERT_FALSE (Globals::getInstance().isSetlistMode());
    EXPECT_EQ (commandForKey (command ('N', false)), CommandIDs::newVariation);
    EXPECT_EQ (commandForKey (command (juce::KeyPress::backspaceKey, false)), CommandIDs::deleteVariation);
    // With Shift, the same key moves from the variation to the whole rackspace, so the modifiers
    // must be part of the match.
    EXPECT_EQ (commandForKey (command (juce::KeyPress::backspaceKey, true)), CommandIDs::deleteRackspace);

    setlists().getActiveSetlist()->createSong ("Intro");
    setSetlistMode (true);
    // The rackspace is still current, yet setlist mode disables its commands, and the same three
    // keys now reach the song and its parts.
    EXPECT_EQ (commandForKey (command ('N', false)), CommandIDs::newSongPart);
    EXPECT_EQ (commandForKey (command (juce::KeyPress::backspaceKey, false)), CommandIDs::removeSongPart);
    EXPECT_EQ (commandForKey (command (juce::KeyPress::backspaceKey, true)), CommandIDs::removeSong);
}

// Index 0 is the master setlist. The ids are those for removing, duplicating and renaming a
// setlist and for adding songs to it, all of which must be disabled while it is active.
TEST_F (CommandKeys, TheMasterSetlistCannotBeRemovedRenamedOrDuplicated)
{
    setSetlistMode (true);
    ASSERT_EQ (setlists().getActiveSetlistIndex(), 0);

    for (auto id : { 0x30019, 0x3001a, 0x3001b, 0x30021 })
    {
        juce::ApplicationCommandInfo info (id);
        window->getCommandInfo (id, info);
        EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << juce::String::toHexString (id);
    }

    // The new setlist becomes the active one without a further call, which is what enables the
    // remove command below.
    setlists().createSetlist ("Friday");
    juce::ApplicationCommandInfo info (0x30019);
    window->getCommandInfo (0x30019, info);
    EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "another setlist can be removed";
}

TEST_F (CommandKeys, AShortcutDoesNothingWhileADialogIsOpen)
{
    // One rackspace is made first, so that the count compared at the end starts from a known 1.
    show().createNewRackSpace (true);
    ASSERT_EQ (show().getNumRackSpaces(), 1);

    // A modal box is up (as any alert would be): "New rackspace" by its key does nothing.
    juce::AlertWindow box ("Busy", "A dialog", juce::MessageBoxIconType::NoIcon);
    box.addButton ("OK", 1);
    // enterModalState returns at once instead of waiting for an answer, so the test can go on
    // while the box blocks the window.
    box.enterModalState();

    // The command is sent straight to the window first and then through its key, Command+Shift+I,
    // so both routes are covered. Both report true although nothing is started.
    EXPECT_TRUE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::importRackspace)))
        << "still reported handled";
    EXPECT_TRUE (commands.getKeyMappings()->keyPressed (command ('I', true), window.get()));
    EXPECT_EQ (show().getNumRackSpaces(), 1) << "no import started, no rackspace made for it";

    // The modal state ends before the box, a local object, is destroyed at the end of the test.
    box.exitModalState (0);
}

TEST_F (CommandKeys, CommandsAreRefusedWhileAShowIsRead)
{
    show().setLoading (true);
    test::ModalAnswers answers;
    // This answer is not meant to be used. If a file chooser did open, it would be cancelled and
    // counted, so the test would fail on the count and not wait for a user.
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Cancel"); });

    EXPECT_TRUE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::openVux)));
    EXPECT_EQ (answers.getNumAnswered(), 0) << "no file chooser was shown";
    // Loading is switched off again before the fixture takes the show and the window down.
    show().setLoading (false);
}

// The window can be asked about a command while it has no panel to gather a state from. It must
// then return without filling in anything, neither the texts nor the disabled flag.
TEST_F (CommandKeys, RequestsBeforeTheMainPanelExistsLeaveTheRecordAlone)
{
    // As after the quit has taken the panel away, and before the window has made it.
    window->clearContentComponent();
    // Confirms that removing the content really leaves the window without a panel; otherwise the
    // checks below would test the ordinary path.
    ASSERT_EQ (window->getMainPanel(), nullptr);

    juce::ApplicationCommandInfo info (CommandIDs::saveVux);
    window->getCommandInfo (CommandIDs::saveVux, info);
    EXPECT_TRUE (info.shortName.isEmpty());
    EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    // A new record starts with flags of 0, so 0 here shows that the call wrote none.
    EXPECT_EQ (info.flags, 0);
}

} // namespace
} // namespace vux
