// The OSC command table over real UDP: every command that changes the show as a table of
// cases (arguments, the setlist-mode gate, refusals with and without the parse line), then
// the lists and answers a control surface asks for, seen by the real oscdump.
#include "app/Globals.h"
#include "OSCTestSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "app/MasterVolumeCurve.h"
#include "control/OSCUtils.h"
#include "control/RackSpaceOSCCommands.h"
#include "setlist/SetlistManager.h"
#include "support/ShowCommandInstall.h"
#include "support/LockHeldElsewhere.h"

#include <thread>

#include <cmath>
#include <map>

namespace vux
{
namespace
{
// Builds a small show of three rackspaces, three songs and three setlists, sends it commands as
// datagrams and compares the show, or the dump's messages, with what is expected. The table test
// writes the show out as text before and after each command and replaces only the words that the
// case names, so an unexpected side effect fails too. settle() sees the datagram handled, and
// runPendingMessages() then runs what the handler left to the message thread. takeArrived() hands
// out messages once, so a call before the requests clears away what the set-up sent.
struct OSCCommands : test::OSCFixture
{
    OSCCommands()
    {
        auto& piano = *manager.getRackSpace (0);
        piano.name = "Piano";
        // Ends with positions 0 to 3: "Default", which a rackspace starts with, then V1, V2 and
        // V3. The limits in the table of cases rest on this count.
        addVariations (piano, 4);

        // createNewRackSpace() returns the position of the new rackspace, here 1. Pad gets three
        // variations and Organ keeps its single one.
        auto& pad = *manager.getRackSpace (manager.createNewRackSpace (true));
        pad.name = "Pad";
        addVariations (pad, 3);

        manager.getRackSpace (manager.createNewRackSpace (true))->name = "Organ";
        // Must come before the songs are created, as their parts take the current variation of the
        // rackspace.
        firstVariations();

        // Read when a song is created, so it is set before the loop below: each song gets the
        // parts Intro, Verse and Chorus at positions 0 to 2.
        settings().setValue ("defaultParts", "Intro,Verse,Chorus");
        setlists.clear();

        // Alpha, Beta and Gamma take the positions 0, 1 and 2 in the master list.
        for (auto* name : { "Alpha", "Beta", "Gamma" })
            master().createSong (name);

        // The master list is setlist 0, so "Second" becomes 1 and "Third" 2. Second holds Gamma
        // only and Third stays empty.
        setlists.createSetlist ("Second")->addSong (master().getSong (2), false);
        setlists.createSetlist ("Third");
        test::runPendingMessages();
        reset();
    }

    // Setlist mode and the setlists belong to the process rather than to the fixture, so the next
    // test would inherit them.
    ~OSCCommands() override
    {
        Globals::getInstance().setSetlistMode (false);
        setlists.clear();
    }

    /** Every rackspace at its first variation (song parts are made on it). */
    void firstVariations()
    {
        for (int i = 0; i < manager.getNumRackSpaces(); ++i)
            manager.getRackSpace (i)->setCurrentVariation (0);
    }

    static void addVariations (RackSpace& rackSpace, int count)
    {
        // The name is taken from the size before adding: with "Default" alone the size is 1, which
        // gives "V1". A rackspace that already has enough is left as it is.
        while (rackSpace.getVariations().size() < count)
            rackSpace.addVariation ("V" + juce::String (rackSpace.getVariations().size()));
    }

    /** The same starting point for every case. */
    void reset()
    {
        // Done before anything else, so that the rest of the reset runs in the same mode whichever
        // case came before. It returns nothing because ASSERT_TRUE can only be used in a void
        // function.
        Globals::getInstance().setSetlistMode (false);
        setlists.selectSetlist (0);
        master().selectSong (0, 0);

        // Setlist 2 has no songs, so these two lists cover all there are.
        for (auto* setlist : { &master(), setlists.getSetlist (1) })
            for (auto* song : setlist->songs)
            {
                // Goes back on every song and not just the active one: a case such as "song=2
                // part=1" leaves its part on a song that the next case may select again.
                song->currentPart = 0;

                for (auto* part : song->parts)
                    part->clearSnapshot (true);
            }

        // Set directly because setlist 1 is not the active one at this point. The case that
        // selects it expects "song=0" to stay, so its own active song must be 0.
        setlists.getSetlist (1)->activeSong = 0;
        firstVariations();
        ASSERT_TRUE (manager.switchToRackSpace (0, 0, false));
        manager.getRackSpace (0)->selectVariation (0, false, false);
        manager.setTempo (120.0f);
        manager.setGlobalTranspose (0, false);
        manager.setBankMSB (0);
        manager.setBankLSB (0);
        Globals::getInstance().setMasterVolume (0.5f);
        // Runs what the reset itself posted, so that it cannot take effect in the middle of the
        // case that follows.
        test::runPendingMessages();
    }

    /** What the commands change, as "key=value" words in a fixed order. */
    juce::String state()
    {
        // A missing rackspace or song is written as -1, and a missing part counts as one without a
        // snapshot, so the text can be built in any state.
        auto* current = manager.getCurrentRackSpace (false);
        auto* setlist = setlists.getActiveSetlist();
        auto* song = setlist->getActiveSong();
        auto* part = song != nullptr ? song->parts[song->currentPart] : nullptr;
        // Worked back from the gain in force, so the fader cases check what the command did to the
        // level and not a stored position.
        const auto fader = MasterVolumeCurve::positionForGain (Globals::getInstance().getMasterGain());

        // The keys here are the ones that the cases use, and their order must stay: the snapshot
        // test looks at the end of the text. Tempo is rounded to one decimal and the fader to
        // three, which absorbs float noise.
        return "rackspace=" + juce::String (manager.getActiveIndex())
             + " variation=" + juce::String (current != nullptr ? current->getCurrentVariation() : -1)
             + " bpm=" + juce::String (manager.getTempo(), 1)
             + " transpose=" + juce::String (manager.getGlobalTranspose())
             + " bank=" + juce::String (manager.getBank())
             + " fader=" + juce::String (fader, 3)
             + " setlist=" + juce::String (setlists.getActiveSetlistIndex())
             + " song=" + juce::String (setlist->activeSong)
             + " part=" + juce::String (song != nullptr ? song->currentPart : -1)
             + " snapshot=" + juce::String (part != nullptr && part->snapshot != nullptr ? 1 : 0);
    }

    /** The state with some of its words replaced. */
    static juce::String changed (const juce::String& before, const juce::String& changes)
    {
        // Maps a key to its whole word, as "song" to "song=1". Empty changes give an empty map,
        // and the state comes back as it was.
        std::map<juce::String, juce::String> replaced;

        for (const auto& word : juce::StringArray::fromTokens (changes, " ", ""))
            replaced[word.upToFirstOccurrenceOf ("=", false, false)] = word;

        juce::StringArray words;

        for (const auto& word : juce::StringArray::fromTokens (before, " ", ""))
        {
            // Words keep their place and only their content changes: "song=0 part=0" with "part=2"
            // becomes "song=0 part=2". A key that state() does not write is dropped here, so the
            // keys of a case must match its spelling exactly.
            const auto found = replaced.find (word.upToFirstOccurrenceOf ("=", false, false));
            words.add (found != replaced.end() ? found->second : word);
        }

        return words.joinIntoString (" ");
    }

    using test::OSCFixture::takeArrived;

    /** The messages of the dump since the last call whose address starts with one of the prefixes. */
    juce::StringArray takeArrived (std::initializer_list<const char*> prefixes)
    {
        juce::StringArray result;

        // Messages with other addresses are used up as well: a later call does not see them again.
        for (const auto& line : takeArrived())
            for (auto* prefix : prefixes)
                if (line.startsWith (prefix))
                {
                    result.add (line);
                    // A message that fits two prefixes is added once.
                    break;
                }

        return result;
    }

    // Made by its initialiser, before the body of the constructor runs, which already needs it for
    // the songs and setlists.
    SetlistManager& setlists = SetlistManager::createInstance();
    /** Looked up at each use: clearing the setlists makes a new master list. */
    Setlist& master() { return setlists.getMasterList(); }
};

// One command sent to a freshly reset show, so the cases do not depend on each other and may be
// added or moved freely.
struct CommandCase
{
    bool setlistMode;
    juce::OSCMessage message;
    // Relative to the state after the reset and the choice of mode, for example "song=1 part=2"
    // when both move.
    const char* changes;   // "key=value" words of the state that change; empty for none
    int parseLines;
};

// The C++ type of each argument decides its OSC type: 1.0f travels as a float and (I) 1 as an
// integer. Many cases differ in nothing else, so the casts matter.
template <typename... Arguments>
juce::OSCMessage osc (const char* address, Arguments... arguments)
{
    return juce::OSCMessage (juce::OSCAddressPattern (address), arguments...);
}

// Comparisons with NaN are false, so a plain range check written the wrong way round would let it
// through; infinity has no integer to round to.
const float notANumber = std::nanf ("");
const float infinite = std::numeric_limits<float>::infinity();
// An argument type that no case accepts. Some commands drop it quietly and others write a parse
// line.
const juce::MemoryBlock blob ("\x01\x02", 2);

TEST_F (OSCCommands, EveryCommandChangesWhatItShouldAndNothingWhenItShouldNot)
{
    using S = juce::String;
    using I = juce::int32;

    // Variation -0.5 rounds to -1 and is refused, and 4 is one past the end of Piano. In setlist
    // mode the gate comes before the arguments are read, so even a string costs no parse line.
    // Tempo is refused and not clamped: 120 + 900 = 1020 is above 999. The fader is clamped: 2.0
    // ends where 1.0 does, at 0.706, and 0.5 at half of that, 0.353. A bad second position still
    // lets the first take effect, as with song 2 and part 9. Song names ignore letter case; part
    // names do not.
    const CommandCase cases[] {
        // Variations of the current rackspace: positions rounded, halves away from zero.
        { false, osc ("/RackSpace/SetVariation", 2.5f), "variation=3", 0 },
        { false, osc ("/RackSpace/SetVariation", 2.4f), "variation=2", 0 },
        { false, osc ("/RackSpace/SetVariation", (I) 1), "variation=1", 0 },
        { false, osc ("/RackSpace/SetVariation", -0.5f), "", 0 },
        { false, osc ("/RackSpace/SetVariation", (I) 4), "", 0 },
        { false, osc ("/RackSpace/SetVariation", S ("2")), "", 1 },
        { false, osc ("/RackSpace/SetVariation", 1.0f, 1.0f), "", 0 },
        { false, osc ("/RackSpace/SetVariation", notANumber), "", 0 },
        { false, osc ("/RackSpace/SetVariation", infinite), "", 0 },
        { false, osc ("/RackSpace/SetVariation", 3.0e9f), "", 0 },
        { false, osc ("/RackSpace/SetVariation", -3.0e9f), "", 0 },
        { true, osc ("/RackSpace/SetVariation", 1.0f), "", 0 },
        { true, osc ("/RackSpace/SetVariation", S ("2")), "", 0 },
        { false, osc ("/RackSpace/NextVariation"), "variation=1", 0 },
        { false, osc ("/RackSpace/PrevVariation"), "", 0 },
        { false, osc ("/Vuxstage/MoveDown"), "variation=1", 0 },
        { false, osc ("/Vuxstage/MoveUp"), "", 0 },
        { true, osc ("/Vuxstage/MoveDown"), "", 0 },

        // Rackspaces, by name (letter case ignored) or position, with a variation.
        { false, osc ("/Vuxstage/SwitchToRack", S ("pad")), "rackspace=1", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", (I) 2), "rackspace=2", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", (I) 1, 1.6f), "rackspace=1 variation=2", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", (I) 2, (I) -3), "rackspace=2", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", S ("Nothing")), "", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", (I) -1), "", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", notANumber), "", 0 },
        { false, osc ("/Vuxstage/SwitchToRack", blob), "", 1 },
        { false, osc ("/Vuxstage/SwitchToRack", (I) 1, S ("1")), "", 1 },
        { false, osc ("/Vuxstage/SwitchToRack"), "", 0 },
        { true, osc ("/Vuxstage/SwitchToRack", (I) 1), "", 0 },
        { false, osc ("/Vuxstage/NextRackSpace"), "rackspace=1", 0 },
        { false, osc ("/Vuxstage/PrevRackSpace"), "", 0 },

        // Program numbers: bank and program as the MIDI ones.
        { false, osc ("/Vuxstage/SwitchToProgramNumber", (I) 300, (I) 5), "bank=300", 0 },
        { false, osc ("/Vuxstage/SwitchToProgramNumber", (I) 0, (I) 0, (I) 2), "rackspace=2", 0 },
        { false, osc ("/Vuxstage/SwitchToProgramNumber", (I) 1), "rackspace=1", 0 },
        { false, osc ("/Vuxstage/SwitchToProgramNumber", 1.0f), "", 0 },
        { false, osc ("/Vuxstage/SwitchToProgramNumber", (I) 300, 5.0f), "", 0 },
        { true, osc ("/Vuxstage/SwitchToProgramNumber", (I) 1), "", 0 },

        // Tempo: only 20 to 999 is ever set.
        { false, osc ("/SetBPM", 97.5f), "bpm=97.5", 0 },
        { false, osc ("/SetBPM", (I) 20), "bpm=20.0", 0 },
        { false, osc ("/SetBPM", 19.9f), "", 0 },
        { false, osc ("/SetBPM", 1000.0f), "", 0 },
        { false, osc ("/SetBPM", notANumber), "", 0 },
        { false, osc ("/SetBPM", S ("97")), "", 1 },
        { false, osc ("/SetBPM", 97.0f, 98.0f), "", 0 },
        { false, osc ("/AdjustBPM", (I) -2), "bpm=118.0", 0 },
        { false, osc ("/AdjustBPM", 900.0f), "", 0 },
        { false, osc ("/AdjustBPM", -infinite), "", 0 },

        // Transpose and the master level.
        { false, osc ("/SetGlobalTranspose", (I) 5), "transpose=5", 0 },
        { false, osc ("/SetGlobalTranspose", 2.0f), "", 1 },
        { false, osc ("/SetGlobalTranspose", (I) 200), "", 0 },
        { false, osc ("/SetMasterFader", 1.0f), "fader=0.706", 0 },
        { false, osc ("/SetMasterFader", 0.5f), "fader=0.353", 0 },
        { false, osc ("/SetMasterFader", 2.0f), "fader=0.706", 0 },
        { false, osc ("/SetMasterFader", -1.0f), "fader=0.000", 0 },
        { false, osc ("/SetMasterFader", notANumber), "", 0 },
        { false, osc ("/SetMasterFader", (I) 1), "", 1 },

        // Songs by position or name, parts by position or name; setlist mode only.
        { true, osc ("/SelectSongByIndex", (I) 2), "song=2", 0 },
        { true, osc ("/SelectSongByIndex", (I) 2, (I) 1), "song=2 part=1", 0 },
        { true, osc ("/SelectSongByIndex", (I) 2, (I) 9), "song=2", 0 },
        { true, osc ("/SelectSongByIndex", 1.5f), "song=2", 0 },
        { true, osc ("/SelectSongByIndex", (I) 3), "", 0 },
        { true, osc ("/SelectSongByIndex", (I) -1), "", 0 },
        { true, osc ("/SelectSongByIndex", S ("2")), "", 1 },
        { false, osc ("/SelectSongByIndex", (I) 2), "", 0 },
        { true, osc ("/Vuxstage/SwitchToSong", S ("BETA")), "song=1", 0 },
        { true, osc ("/Vuxstage/SwitchToSong", S ("Beta"), 1.6f), "song=1 part=2", 0 },
        { true, osc ("/Vuxstage/SwitchToSong", S ("Beta"), S ("Chorus")), "song=1 part=2", 0 },
        { true, osc ("/Vuxstage/SwitchToSong", S ("Nobody")), "", 0 },
        { true, osc ("/Vuxstage/SwitchToSong", (I) 1), "", 1 },
        { true, osc ("/Vuxstage/SwitchToSong", S ("Beta"), blob), "", 1 },
        { false, osc ("/Vuxstage/SwitchToSong", S ("Beta")), "", 0 },
        { true, osc ("/SelectSongPart", (I) 1), "part=1", 0 },
        { true, osc ("/SelectSongPart", S ("Verse")), "part=1", 0 },
        { true, osc ("/SelectSongPart", S ("verse")), "", 0 },
        { true, osc ("/SelectSongPart", (I) 3), "", 0 },
        { true, osc ("/SelectSongPart", blob), "", 0 },
        { true, osc ("/Song/SwitchToPart", 2.0f), "part=2", 0 },
        { false, osc ("/Song/SwitchToPart", 2.0f), "", 0 },
        { true, osc ("/Song/MoveDown"), "part=1", 0 },
        { true, osc ("/Song/NextPart"), "part=1", 0 },
        { true, osc ("/Song/MoveUp"), "", 0 },
        { true, osc ("/Vuxstage/NextSong"), "song=1", 0 },
        { true, osc ("/Vuxstage/PrevSong"), "", 0 },
        { false, osc ("/Vuxstage/NextSong"), "", 0 },

        // Setlists, selected once the handler has returned.
        { true, osc ("/Vuxstage/SelectSetList", (I) 1), "setlist=1", 0 },
        { true, osc ("/Vuxstage/SelectSetList", (I) 7), "", 0 },
        { true, osc ("/Vuxstage/SelectSetList", (I) -1), "", 0 },
        { true, osc ("/Vuxstage/SelectSetList", 1.0f), "", 0 },
        { false, osc ("/Vuxstage/SelectSetList", (I) 1), "", 0 },

        // Snapshots of the current part; setlist mode only.
        { true, osc ("/SongPart/TakeSnapshot"), "snapshot=1", 0 },
        { false, osc ("/SongPart/TakeSnapshot"), "", 0 },
    };

    for (const auto& c : cases)
    {
        // Names the case in a failure; the argument count tells apart cases that share an address.
        const auto what = c.message.getAddressPattern().toString() + " (" + juce::String (c.message.size()) + " arguments"
                        + (c.setlistMode ? ", setlist mode)" : ")");
        // Before the mode is set, since reset() switches setlist mode off.
        reset();
        Globals::getInstance().setSetlistMode (c.setlistMode);
        // Taken after the mode is set, so that whatever the mode itself changes does not count as
        // the command's doing.
        const auto before = state();

        test::ParseLineCounter lines;
        send (c.message);
        // Kept for now and asserted after the parse lines are taken.
        const auto settled = settle();
        // Some commands finish on the message thread, such as the setlist selection that waits for
        // its handler to return; the state is final only after this.
        test::runPendingMessages();
        const auto parseLines = lines.take();

        // Stops the table here: with a message still under way, the cases after it would be judged
        // on the wrong show.
        ASSERT_TRUE (settled) << what;
        EXPECT_EQ (state(), changed (before, c.changes)) << what;
        EXPECT_EQ (parseLines, c.parseLines) << what;
    }
}

TEST_F (OSCCommands, ClearingASnapshotAndSwitchesThatMeetABusySwitchAreDropped)
{
    Globals::getInstance().setSetlistMode (true);
    send ("/SongPart/TakeSnapshot");
    ASSERT_TRUE (settle());
    // Compares the state with itself except for one word, so it holds exactly when the snapshot is
    // there. Without this check, the clearing below could succeed on nothing.
    ASSERT_EQ (state(), changed (state(), "snapshot=1"));
    send ("/SongPart/ClearSnapshot");
    ASSERT_TRUE (settle());
    // The snapshot is the last word that state() writes, which is why looking at the end is
    // enough.
    EXPECT_TRUE (state().endsWith ("snapshot=0"));

    // A switch that meets a running switch (its lock held by another thread) is dropped...
    Globals::getInstance().setSetlistMode (false);
    {
        // The lock is held until the closing brace, and settle() stands inside the braces so that
        // the command is handled while the lock is still taken.
        const test::LockHeldElsewhere running (manager.getSwitchLock());
        send ("/Vuxstage/SwitchToRack", (juce::int32) 2);
        ASSERT_TRUE (settle());
    }

    // The lock is free again by now, so a switch that had been kept for later would happen here.
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 0);

    // ... and so is one that meets a pending switch, not queued behind it.
    ASSERT_TRUE (manager.requestSwitchWork ([] {}));
    // Dispatched directly on another thread, without UDP: settle() hands a message to the message
    // thread and could run the empty pending work before the command meets it. The join makes sure
    // that the command has been dealt with before the pending work runs.
    std::thread receiveThread ([] { OSCServer::getInstance().dispatchOnReceiveThread (osc ("/Vuxstage/SwitchToRack", (juce::int32) 2)); });
    receiveThread.join();
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 0);

    // The same command with nothing in its way works, so the two drops came from the busy switch
    // and not from the command.
    send ("/Vuxstage/SwitchToRack", (juce::int32) 2);
    ASSERT_TRUE (settle());
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 2);
}

TEST_F (OSCCommands, PanicIsTheShowsPanicSoASecondPressResetsTheAudioDevice)
{
    int audioDeviceResets = 0;
    // Replaces the real reset with a counter. The function refers to a local variable, so it must
    // be taken out again before the test returns.
    manager.resetAudioDevice = [&audioDeviceResets] { ++audioDeviceResets; };

    send ("/Panic");
    ASSERT_TRUE (settle());
    test::runPendingMessages();
    EXPECT_EQ (audioDeviceResets, 0) << "a first panic silences the MIDI blocks only";

    // Another panic straight after counts as the second press of the first.
    manager.panic (juce::Time::getMillisecondCounterHiRes());
    // One reset means that the panic sent over OSC was counted as a first press. Had it gone
    // another way, this direct one would be the first and the count would still be 0.
    EXPECT_EQ (audioDeviceResets, 1);

    manager.resetAudioDevice = nullptr;
}

TEST_F (OSCCommands, AnswersGoToTheRemoteClient)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    // Clears away what the set-up sent; the comparisons below take in every message that arrives.
    takeArrived();

    manager.setTempo (120.9f);
    manager.setGlobalTranspose (-3, false);
    // Whatever the two changes above send by themselves is dropped, leaving only the answers to
    // compare.
    takeArrived();

    // The tempo of 120.9 is answered as 120, cut and not rounded. Two requests each for tempo and
    // transpose bring one answer each, while the record status is answered in spite of its
    // argument.
    send ("/GetCurrentBPM");
    send ("/GetCurrentBPM", (juce::int32) 1);
    send ("/GetGlobalTranspose");
    send ("/GetGlobalTranspose", 1.0f);
    send ("/GetRecordStatus", 1.0f);
    EXPECT_EQ (test::lines (takeArrived()), test::lines ({ "/CurrentBPM i 120", "/GlobalTranspose i -3", "/RecordStatus i 0" }));

    send ("/Vuxstage/ListAllRackspaces");
    EXPECT_EQ (test::lines (takeArrived()),
               test::lines ({ "/RackspaceListStart", "/RackspaceCount i 3", "/Rackspace is 0 \"Piano\"", "/Rackspace is 1 \"Pad\"",
                              "/Rackspace is 2 \"Organ\"", "/RackspaceListEnd" }));

    test::ParseLineCounter lines;
    // "PAD" finds Pad whatever the letter case. The unknown name brings neither a list nor a parse
    // line, the integer brings the single parse line, and no argument at all lists the current
    // rackspace, Piano.
    send ("/Vuxstage/ListAllVariations", juce::String ("PAD"));
    send ("/Vuxstage/ListAllVariations", juce::String ("Nothing"));
    send ("/Vuxstage/ListAllVariations", (juce::int32) 1);
    send ("/Vuxstage/ListAllVariations");
    // Taken before the parse lines are read, so that the requests have been handled by then.
    const auto arrived = takeArrived();
    EXPECT_EQ (lines.take(), 1) << "a name must be a string";
    EXPECT_EQ (test::lines (arrived),
               test::lines ({ "/VariationListStart", "/Variation s \"Default\"", "/Variation s \"V1\"", "/Variation s \"V2\"", "/VariationListEnd",
                              "/VariationListStart", "/Variation s \"Default\"", "/Variation s \"V1\"", "/Variation s \"V2\"",
                              "/Variation s \"V3\"", "/VariationListEnd" }));
}

TEST_F (OSCCommands, WidgetAndPluginListsNameOnlyUsableHandles)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    auto& piano = *manager.getRackSpace (0);
    auto& vol = test::addWidget (piano);
    // The widget's OSC is never switched on here, and it is listed all the same: for a widget, the
    // handle alone decides.
    vol.setWidgetHandle ("Vol");
    test::addWidget (piano, VuxRackWidget::buttonType).setWidgetHandle ("Mute");
    // Neither a handle of spaces nor a missing one, as on the next widget, may show up in the
    // list.
    test::addWidgetFromXml (piano, "<WIDGET type=\"0\" widgetHandle=\"   \"/>");
    test::addWidget (piano);

    // Adds a gain block with a handle and its OSC on or off. Unlike widgets, plug-ins are listed
    // only while theirs is on, so "quiet" stays out.
    const auto gain = [&piano] (const char* handle, bool osc)
    {
        const auto id = piano.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
        piano.setNodeHandleName (id, handle);
        piano.setNodeOSCEnabled (id, osc);
    };

    gain ("amp", true);
    gain ("quiet", false);
    takeArrived();

    send ("/RackSpace/ListOSCWidgets");
    send ("/RackSpace/ListOSCPlugins");
    EXPECT_EQ (test::lines (takeArrived()),
               test::lines ({ "/WidgetListStart", "/Widget/Vol s \"Knob\"", "/Widget/Mute s \"Button\"", "/WidgetListEnd",
                              "/PluginListStart", "/PluginName s \"amp\"", "/PluginListEnd" }));

    // A handle that no address can hold (from an old file) spoils the whole list.
    test::addWidgetFromXml (piano, "<WIDGET type=\"0\" widgetHandle=\"my knob\"/>");
    test::ParseLineCounter lines;
    send ("/RackSpace/ListOSCWidgets");
    const auto arrived = takeArrived();
    EXPECT_EQ (lines.take(), 1);
    // Not even "/WidgetListStart" arrives, so a client gets the list complete or not at all.
    EXPECT_TRUE (arrived.isEmpty());
}

TEST_F (OSCCommands, SetlistAndSongListsTakeARangeAndNarrowTheirNames)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    takeArrived();

    using I = juce::int32;
    // Sends one request and returns only the setlist messages; "/SetList" covers the names as well
    // as the start and end lines.
    const auto setlistNames = [this] (const juce::OSCMessage& request)
    {
        send (request);
        return takeArrived ({ "/SetList" });
    };

    const juce::StringArray all { "/SetListsStart", "/SetListName0 s \"All Songs\"", "/SetListName1 s \"Second\"",
                                  "/SetListName2 s \"Third\"", "/SetListsEnd" };
    EXPECT_EQ (test::lines (setlistNames (osc ("/Vuxstage/GetSetLists"))), test::lines (all));
    // A range counts only when both ends are integers; with a float as its start it is ignored and
    // all setlists are sent.
    EXPECT_EQ (test::lines (setlistNames (osc ("/Vuxstage/GetSetLists", 1.0f, (I) 2))), test::lines (all));
    // The end is not included: 1 to 3 gives the setlists 1 and 2.
    EXPECT_EQ (test::lines (setlistNames (osc ("/Vuxstage/GetSetLists", (I) 1, (I) 3))),
               test::lines ({ "/SetListsStart", "/SetListName1 s \"Second\"", "/SetListName2 s \"Third\"", "/SetListsEnd" }));
    // A negative start is taken as 0, so this gives 0 and 1.
    EXPECT_EQ (test::lines (setlistNames (osc ("/Vuxstage/GetSetLists", (I) -5, (I) 2))),
               test::lines ({ "/SetListsStart", "/SetListName0 s \"All Songs\"", "/SetListName1 s \"Second\"", "/SetListsEnd" }));

    const auto pastTheEnd = setlistNames (osc ("/Vuxstage/GetSetLists", (I) 0, (I) 10));
    // Ten names between a start and an end line make 12. Name n stands at n + 1, so entry 4 is
    // name 3, the first past the three real ones.
    ASSERT_EQ (pastTheEnd.size(), 12);
    EXPECT_EQ (pastTheEnd[4], "/SetListName3 s \"\"");
    EXPECT_EQ (pastTheEnd[10], "/SetListName9 s \"\"");

    // At most 256 empty names past the end: with three setlists the last one sent is 258.
    const auto far = setlistNames (osc ("/Vuxstage/GetSetLists", (I) 250, (I) 2000000000));
    // The end of 2000000000 is cut to 3 + 256 = 259, not included. From 250 that leaves 250 to
    // 258, nine names, plus the start and end lines.
    ASSERT_EQ (far.size(), 2 + 9);
    EXPECT_EQ (far[1], "/SetListName250 s \"\"");
    EXPECT_EQ (far[9], "/SetListName258 s \"\"");

    // With this setting the position travels as an argument and the address stays the same for
    // every name. It is switched back below because later requests expect the usual form.
    settings().setValue ("OSCRemoteClientIsLemur", true);
    EXPECT_EQ (test::lines (setlistNames (osc ("/Vuxstage/GetSetLists", (I) 1, (I) 3))),
               test::lines ({ "/SetListsStart", "/SetListName is 1 \"Second\"", "/SetListName is 2 \"Third\"", "/SetListsEnd" }));
    settings().setValue ("OSCRemoteClientIsLemur", false);

    // Songs of the active setlist: never past its last song.
    master().getSong (1)->songName = juce::String::repeatedString ("b", 300);
    // The range is cut at the three songs there are, with no empty names as for setlists. The name
    // of 300 characters arrives with 255.
    send ("/SetList/GetSongList", (I) 1, (I) 10);
    EXPECT_EQ (test::lines (takeArrived ({ "/Song" })),
               test::lines ({ "/SongListStart s \"All Songs\"", "/SongName1 s \"" + juce::String::repeatedString ("b", 255) + "\"",
                              "/SongName2 s \"Gamma\"", "/SongListEnd" }));

    // Two addresses for the same list, and the second ignores its argument, so the five messages
    // are expected twice in a row.
    send ("/SetList/GetSongParts");
    send ("/Song/GetSongParts", 1.0f);
    const juce::StringArray parts { "/SongPartsStart", "/SongPart0Name s \"Intro\"", "/SongPart1Name s \"Verse\"",
                                    "/SongPart2Name s \"Chorus\"", "/SongPartsEnd" };
    auto twice = parts;
    twice.addArray (parts);
    EXPECT_EQ (test::lines (takeArrived ({ "/SongPart" })), test::lines (twice));

    // OSC off in the settings: the handlers send nothing at all.
    settings().setValue ("OSCEnabled", false);

    // The handlers are called directly, so the silence is their own and does not depend on whether
    // the server still takes datagrams.
    for (auto* address : { "/Vuxstage/GetSetLists", "/SetList/GetSongList", "/SetList/GetSongParts" })
        manager.getCurrentRackSpace (false)->findHandler (address) (osc (address));

    settings().setValue ("OSCEnabled", true);
    EXPECT_TRUE (takeArrived().isEmpty());
}

// A plain test without the fixture, whose set-up would make the setlists that have to be absent
// here.
TEST (OSCSongList, WithoutSetlistsTheSongListSaysSo)
{
    // A show always has its setlists: only a process that never made one has none.
    if (SetlistManager::getInstance() != nullptr)
        GTEST_SKIP() << "needs a process in which no setlists were made (as CTest runs it)";

    test::OscDump dump;
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    // Stands in for the fixture's set-up: a free port to listen on, and the dump's port as the
    // remote client that the answer goes to.
    auto& settings = *AppSettings::getInstance().userSettings;
    settings.setValue ("OSCEnabled", true);
    settings.setValue ("OSCRackspaceListeningPort", test::OscDump::findFreePort());
    settings.setValue ("OSCRemoteClientListeningPort", dump.getPort());

    test::installShowCommands();
    RackSpace rackSpace ("Alone", Globals::getInstance(), OSCServer::getInstance());
    rackSpace.findHandler ("/SetList/GetSongList") (osc ("/SetList/GetSongList"));
    // The answer travels to another process, so the dump must have caught up before its messages
    // are read.
    ASSERT_TRUE (dump.sync());
    EXPECT_EQ (test::lines (dump.getMessages()), test::lines ({ "/SongListStart s \"(No setlist)\"", "/SongListEnd" }));

    settings.setValue ("OSCEnabled", false);
    // Makes the server take up the setting just written, as it is shared by the process and the
    // dump it answers to ends with this test.
    OSCServer::getInstance().applySettings();
}

} // namespace
} // namespace vux
