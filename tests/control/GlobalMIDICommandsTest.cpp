// The 39 global MIDI commands, moved by controls of a device: the momentary gate, stepping
// variations, direct access, the master fader, song parts and the stored mappings.
#include "MIDIControlTestFixture.h"

#include "app/Globals.h"
#include "chordpro/ChordProViewer.h"
#include "chordpro/VXChordProWindow.h"
#include "midi/MIDIControlListener.h"
#include "setlist/SetlistManager.h"
#include "support/ScopedTestSettings.h"
#include "support/SettingsFileReader.h"

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::runPendingMessages;
using Command = MIDIControlListener::GlobalMIDIListener;

// Each test assigns a learned message to one command, sends that message as the device would, and
// reads the result back from the show, the globals or a song. What one step leaves behind is the
// starting point of the next, so the order of the steps inside a test matters.
struct GlobalMIDICommands : test::MIDIControlTest
{
    static MidiMessage cc (int number, int value) { return MidiMessage::controllerEvent (1, number, value); }

    /** Variations up to `count` in the first rackspace, the first one current. */
    void makeVariations (int count)
    {
        // Variations the rackspace already holds count towards the total, and none are removed.
        while (rackSpace.getVariations().size() < count)
            rackSpace.addVariation ("V");

        // The tests count their steps from variation 0, so the start is set here and does not
        // depend on which variation the adding leaves current.
        rackSpace.selectVariation (0, false, false);
    }

    // This is called several times within one test, which relies on getting the same manager, and
    // so the same master list, each time.
    static SetlistManager& setlists() { return SetlistManager::createInstance(); }

    /** The active song of the master list, with `parts` parts, its first part current. */
    Song& makeSong (int parts)
    {
        auto& master = setlists().getMasterList();
        auto& song = *master.createSong ("Song");
        // Whatever parts a new song comes with are dropped, so part indexes start at 0 with the
        // ones added below.
        song.parts.clear (true);

        for (int i = 0; i < parts; ++i)
        {
            // Names count from 0 like the indexes, while the commands count from 1: "Song Part 3"
            // is index 2, the part named "P2".
            auto* part = song.parts.add (new SongPart (song, "P" + juce::String (i)));
            part->rackspace = 0;
            part->variation = 0;
        }

        master.selectSong (master.songs.indexOf (&song), 0);
        return song;
    }
};

// The current variation carries over between the three sections: 0 to 1, then two steps to 3, then
// one back to 2.
TEST_F (GlobalMIDICommands, AMomentaryButtonStepsOnItsPressOnlyAPlainOneOnPressAndRelease)
{
    makeVariations (6);
    auto& down = command (Command::variationDown);

    assign (down, cc (30, 0), "Keys", true);
    play ({ cc (30, 127), cc (30, 0) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 1) << "momentary: one variation per press";

    // Assigning the same command again replaces its momentary flag. Press and release now step
    // once each, so 1 becomes 3.
    assign (down, cc (30, 0), "Keys", false);
    play ({ cc (30, 127), cc (30, 0) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 3) << "plain: press and release";

    assign (command (Command::variationUp), cc (31, 0), "Keys", true);
    // If the half value 64 or the release also stepped, the result would fall below 2.
    play ({ cc (31, 127), cc (31, 64), cc (31, 0) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 2) << "only a full press counts";
}

TEST_F (GlobalMIDICommands, ASwitchWaitingOnTheMessageThreadDropsTheNextOne)
{
    makeVariations (6);
    assign (command (Command::variationDown), cc (30, 0), "Keys", true);

    // Three presses before the message thread gets to the first.
    for (int i = 0; i < 3; ++i)
        send (cc (30, 127));

    // Sending alone does not run the message thread, so the first switch is still pending when the
    // other two presses arrive. They are dropped, not queued, and the variation goes from 0 to 1
    // instead of 3.
    runPendingMessages();
    EXPECT_EQ (rackSpace.getCurrentVariation(), 1);
}

TEST_F (GlobalMIDICommands, DirectAccessSelectsTheVariationTheControllerValueNames)
{
    // Seventy variations have the indexes 0 to 69, so value 64 names one of them and 127 lies
    // beyond the last.
    makeVariations (70);
    auto& direct = command (Command::directAccess);
    assign (direct, cc (40, 0));

    play ({ cc (40, 64) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 64);

    play ({ cc (40, 0) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 0);

    // A value past the end is ignored. Clamping it to the last variation would show here as 69.
    play ({ cc (40, 127) });
    EXPECT_EQ (rackSpace.getCurrentVariation(), 0) << "variation 127 does not exist";

    // Anything but a controller is refused, and the controller stays learned.
    assign (direct, MidiMessage::noteOn (1, 60, 1.0f));
    EXPECT_EQ (direct.getMessageText(), "Keys : Controller 40, Channel 1");
}

TEST_F (GlobalMIDICommands, TheMasterFaderReachesUnityAtFullTravelAndTogglesWhenMomentary)
{
    auto& globals = Globals::getInstance();
    auto& fader = command (Command::masterFader);

    assign (fader, cc (7, 0));
    play ({ cc (7, 127) });
    EXPECT_FLOAT_EQ (globals.getMasterVolume(), 0.706f);
    play ({ cc (7, 0) });
    EXPECT_FLOAT_EQ (globals.getMasterVolume(), 0.0f);
    play ({ cc (7, 64) });
    // The value scales linearly: 64 / 127 * 0.706 is about 0.356, just over half of unity.
    EXPECT_FLOAT_EQ (globals.getMasterVolume(), (float) (64.0 / 127.0 * 0.706));

    assign (fader, MidiMessage::noteOn (1, 40, 1.0f), "Keys", true);
    // The momentary fader toggles on the present volume, and the controller part left it at about
    // 0.356, so it is put to 0 first.
    globals.setMasterVolume (0.0f);
    // The velocity is below full on purpose: the press still jumps to 0.706, so it switches the
    // volume and does not scale it.
    const auto press = MidiMessage::noteOn (1, 40, 0.8f);
    play ({ press });
    EXPECT_FLOAT_EQ (globals.getMasterVolume(), 0.706f);
    play ({ press });
    EXPECT_FLOAT_EQ (globals.getMasterVolume(), 0.0f);
}

TEST_F (GlobalMIDICommands, SongPartCommandsActInSetlistModeOnPartsThatExist)
{
    auto& song = makeSong (2);
    // The offset from firstSongPart is the zero-based part index, so + 2 asks for the third part.
    auto& thirdPart = command (Command::firstSongPart + 2);
    assign (thirdPart, cc (50, 0));

    play ({ cc (50, 127) });
    EXPECT_EQ (song.currentPart, 0) << "not in setlist mode";

    Globals::getInstance().setSetlistMode (true);
    play ({ cc (50, 127) });
    EXPECT_EQ (song.currentPart, 0) << "the song has two parts";

    // With a third part in the song, index 2 exists and the same message that was ignored before
    // now selects it.
    song.parts.add (new SongPart (song, "P2"));
    play ({ cc (50, 127) });
    EXPECT_EQ (song.currentPart, 2);

    // "Next Song Part" with "setlistAlwaysMidi" acts outside setlist mode too.
    Globals::getInstance().setSetlistMode (false);
    listener().getProgramChangeSettings().setlistAlwaysMidi = true;
    // The step is relative to the current part, which the lines above left at 2, so one step back
    // gives 1.
    assign (command (Command::previousSongPart), cc (51, 0));
    play ({ cc (51, 127) });
    EXPECT_EQ (song.currentPart, 1);
}

TEST_F (GlobalMIDICommands, WhileTheLyricsWindowShowsItsSongListRackspaceStepsMoveThroughTheSongs)
{
    // A second rackspace gives "Next Rackspace" somewhere to go once the song list is hidden again
    // at the end.
    manager.createNewRackSpace (true);
    auto& master = setlists().getMasterList();
    const auto first = master.songs.indexOf (&makeSong (1));
    makeSong (1);
    makeSong (1);
    // Each makeSong call selects its own song, so the third is active by now. The steps below are
    // counted from the first.
    master.selectSong (first, 0);
    runPendingMessages();

    assign (command (Command::nextRackspace), cc (53, 0));
    assign (command (Command::nextSong), cc (54, 0));

    // The lyrics window on screen, its song list shown as the user would open it.
    auto& window = *Globals::getInstance().getChordProWindow();
    window.setVisible (true);
    const auto pressSongs = [&window]
    {
        auto* button = dynamic_cast<juce::Button*> (window.getViewer().findControl ("btnShowSongList"));
        // A failed assertion returns from this lambda only, not from the test, which is why the
        // caller also asserts that the songs are visible.
        ASSERT_NE (button, nullptr);
        // JUCE delivers a triggered click asynchronously, so the pending messages must run before
        // the list changes.
        button->triggerClick();
        runPendingMessages();
    };
    pressSongs();
    ASSERT_TRUE (window.getViewer().areSongsVisible());

    struct Case { const char* what; int control; int song; };
    // The expected songs build on each other: the first command leaves the song at first + 1, and
    // the second starts from there.
    const Case cases[] { { "Next Rackspace", 53, first + 1 }, { "Next Song", 54, first + 2 } };

    for (const auto& c : cases)
    {
        play ({ cc (c.control, 127) });
        EXPECT_EQ (master.activeSong, c.song) << c.what << " steps the song";
    }

    EXPECT_FALSE (Globals::getInstance().isSetlistMode()) << "the view stays where it was";

    // With the song list hidden again, the commands are back on rackspaces.
    pressSongs();
    const auto rackspaceNow = manager.getActiveIndex();
    // Both commands are sent, but together they move the show on by one rackspace and leave the
    // song alone.
    play ({ cc (53, 127), cc (54, 127) });
    EXPECT_EQ (master.activeSong, first + 2);
    EXPECT_EQ (manager.getActiveIndex(), rackspaceNow + 1);

    window.setVisible (false);
    // The window belongs to the shared globals and would otherwise outlive this test.
    Globals::getInstance().deleteChordProWindow();
}

TEST_F (GlobalMIDICommands, CapturingASongPartHappensInSetlistModeOnly)
{
    auto& song = makeSong (2);
    assign (command (Command::captureVariation), cc (52, 0));
    // This setting lets the song part steps act outside setlist mode. It is on here to show that
    // capturing does not follow it.
    listener().getProgramChangeSettings().setlistAlwaysMidi = true;

    play ({ cc (52, 127) });
    EXPECT_EQ (song.parts[0]->snapshot, nullptr) << "not even with setlistAlwaysMidi";

    Globals::getInstance().setSetlistMode (true);
    play ({ cc (52, 127) });
    // makeSong left part 0 current, so the captured snapshot lands there.
    EXPECT_NE (song.parts[0]->snapshot, nullptr);
}

TEST_F (GlobalMIDICommands, PanicIsTheShowsPanicSoASecondPressResetsTheAudioDevice)
{
    int audioDeviceResets = 0;
    // The callback refers to a local counter, so it has to be cleared before the test returns.
    manager.resetAudioDevice = [&audioDeviceResets] { ++audioDeviceResets; };
    assign (command (Command::panic), MidiMessage::noteOn (1, 51, 1.0f), "Keys", true);

    play ({ MidiMessage::noteOn (1, 51, 1.0f), MidiMessage::noteOff (1, 51) });
    EXPECT_EQ (audioDeviceResets, 0) << "a first panic silences the MIDI blocks only";

    // Another panic straight after counts as the second press of the first.
    manager.panic (juce::Time::getMillisecondCounterHiRes());
    // The second press came straight from the manager, not from the command. It counts because
    // both share one panic state.
    EXPECT_EQ (audioDeviceResets, 1);

    manager.resetAudioDevice = nullptr;
}

TEST_F (GlobalMIDICommands, PlayStopStartsAndStopsThePlayHead)
{
    assign (command (Command::playStop), MidiMessage::noteOn (1, 50, 1.0f), "Keys", true);
    // The command toggles, so the test needs a stopped play head to tell a start from a stop.
    ASSERT_FALSE (manager.isPlayheadEnabled());

    play ({ MidiMessage::noteOn (1, 50, 1.0f), MidiMessage::noteOff (1, 50) });
    EXPECT_TRUE (test::dispatchUntil ([this] { return manager.isPlayheadEnabled(); }));

    play ({ MidiMessage::noteOn (1, 50, 1.0f), MidiMessage::noteOff (1, 50) });
    EXPECT_TRUE (test::dispatchUntil ([this] { return ! manager.isPlayheadEnabled(); }));
}

TEST_F (GlobalMIDICommands, TheAssignmentViewerListsEveryLearnedCommand)
{
    assign (command (Command::tapTempo), MidiMessage::noteOn (1, 36, 1.0f), "Pads");
    assign (command (Command::variationDown), cc (30, 0));
    assign (command (Command::variationUp), cc (30, 0), "Pads");

    juce::Array<MIDIControlListener::AssignmentRow> rows;
    // Rows come out in command order, not in the order of learning: Tap Tempo was assigned first
    // and is listed last. The same controller on two devices gives two rows.
    MIDIControlListener::collectAssignments ("Global", listener().getGlobalCommandAssignments(), rows);

    juce::StringArray texts;

    for (const auto& row : rows)
        texts.add (row.kind + "|" + row.controlName + "|" + row.assignmentText);

    EXPECT_EQ (texts, juce::StringArray ({ "Global|Down|Keys : Controller 30, Channel 1",
                                           "Global|Up|Pads : Controller 30, Channel 1",
                                           "Global|Tap Tempo|Pads : Note ON C1, Channel 1" }));
}

TEST_F (GlobalMIDICommands, NoCurrentRackspaceMeansNoCommand)
{
    auto& fader = command (Command::masterFader);
    assign (fader, cc (7, 0));
    // 0.3 is neither end of the fader, so a command that still acted would show as 0.706.
    Globals::getInstance().setMasterVolume (0.3f);

    manager.removeAllRackSpaces (true);
    play ({ cc (7, 127) });
    EXPECT_FLOAT_EQ (Globals::getInstance().getMasterVolume(), 0.3f);
}

TEST_F (GlobalMIDICommands, AMappingRoundTripsThroughItsFiveSettingsKeys)
{
    test::ScopedTestSettings settings;
    const auto uid = rigs().addControlAlias ("Pad 3", false);
    auto* control = rigs().getCurrentRig()->findControlItem (uid);
    control->midiDevice = "Pads";
    control->midiMessage = "Pads : Note ON D1, Channel 10";
    control->midiData = 0x2689;

    auto& songPart3 = command (Command::firstSongPart + 2);
    // Device, text and code are passed empty and only the control's uid is given. The values
    // stored below therefore come from the rig control.
    songPart3.setMIDIAssignment ({}, {}, 0, uid, false, nullptr, nullptr, true);
    settings.get().saveGlobalMIDIMapping (Globals::getInstance(), Command::firstSongPart + 2);

    const auto file = settings.getFile();
    EXPECT_EQ (test::readStoredValue (file, "songPart3"), "Pads : Note ON D1, Channel 10");
    EXPECT_EQ (test::readStoredValue (file, "songPart3Device"), "Pads");
    // The code is stored in decimal: 0x2689 is written as 9865.
    EXPECT_EQ (test::readStoredValue (file, "songPart3Data"), juce::String (0x2689));
    EXPECT_EQ (test::readStoredValue (file, "songPart3Momentary"), "1");
    EXPECT_EQ (test::readStoredValue (file, "songPart3Alias"), juce::String (uid));

    // The assignment is wiped first, so what the checks below find must come from loading.
    songPart3.setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);
    settings.get().loadGlobalMIDIMapping (Globals::getInstance(), Command::firstSongPart + 2);
    EXPECT_EQ (songPart3.getMessageText(), "Pads : Note ON D1, Channel 10");
    EXPECT_EQ (songPart3.getDeviceName(), "Pads");
    EXPECT_EQ (songPart3.getMessageCode(), 0x2689);
    EXPECT_TRUE (songPart3.isMomentary());
    EXPECT_EQ (songPart3.getRigControlUid(), uid);
    // An assignment through a rig control is shown by the control's name, while getMessageText
    // still gives the message behind it.
    EXPECT_EQ (songPart3.getAssignmentText(), "Pad 3");
    EXPECT_TRUE (listener().isAssigned ("Pads", MidiMessage::noteOn (10, 38, 1.0f))) << "filed on loading";
}

TEST_F (GlobalMIDICommands, NamesAndKeysOfTheCommands)
{
    struct Case { int index; const char* name; const char* key; };
    // The song parts fill the end of the list: part 1 is index 15, so part 24 is 15 + 23 = 38.
    const Case cases[] {
        { 0, "Down", "variationMidiDown" }, { 4, "Play/Stop", "playStopMidi" },
        { 7, "Direct Access", "variationDirectAccess" }, { 14, "Capture Variation (Override)", "takeSnapshotMidi" },
        { 15, "Song Part 1", "songPart1" }, { 38, "Song Part 24", "songPart24" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (command (c.index).getControlName(), c.name);
        EXPECT_EQ (AppSettings::getGlobalMIDIMappingKey (c.index), c.key);
        EXPECT_TRUE (command (c.index).isGlobalCommand());
    }

    // The 39 commands have the indexes 0 to 38, and the first index past them gives null instead
    // of a listener.
    EXPECT_EQ (listener().getGlobalListener (39), nullptr);
}

} // namespace
} // namespace vux
