// Setlists: adding, removing and moving songs, program keys and their upkeep, moving through
// a setlist, and selection by incoming program change from the MIDI input thread.
#include "SetlistTestSupport.h"
#include "midi/MIDIControlListener.h"

#include <thread>

namespace vux
{
namespace
{
// Checks that song order, the active song and the program keys stay in step when a setlist is
// edited. A test fills the master list through makeSetlist, changes it or a second setlist, then
// reads both key tables back: partPrograms by song index, programLookup by key. SongProgramChanges
// builds on the same fixture: its SetUp adds keys, and its tests send programs from the test's own
// thread or from a std::thread, whose selection lands once the message loop runs. The show and the
// setlist manager are singletons shared between tests, so the base SetUp has to run before songs
// are made.
struct Setlists : test::SetlistFixture
{
    /** A setlist of `count` songs named S0, S1 ... */
    static Setlist& makeSetlist (int count)
    {
        // Three parts per song make 0 to 2 the valid part indexes in the tests, and a song's name
        // tells the index it started at, so a later move or removal can be read off the names.
        for (int i = 0; i < count; ++i)
            makeSong ("S" + juce::String (i), { 0, 0, 0 });

        // This is the master list itself, not a fresh setlist: a second call in the same test
        // would append more songs with the same names.
        return master();
    }

    static juce::StringArray names (const Setlist& setlist)
    {
        juce::StringArray result;

        for (auto* song : setlist.songs)
            result.add (song->songName);

        return result;
    }
};

TEST_F (Setlists, AddingSongs)
{
    auto& gig = *setlists().createSetlist ("Gig");
    auto* song = gig.createSong ("New");
    EXPECT_EQ (master().songs.getLast(), song) << "a new song of another setlist goes last into the master list";
    EXPECT_EQ (gig.activeSong, 0);

    // Registered only after the setlist and the song exist, so the notifications of their creation
    // do not reach this recorder.
    test::NotificationRecorder notifications;
    gig.addSong (song, false);
    EXPECT_EQ (gig.getNumSongs(), 1);
    EXPECT_TRUE (notifications.take().isEmpty()) << "adding a song the setlist holds sends nothing";
}

TEST_F (Setlists, AKeyBelongsToOnePart)
{
    auto& list = makeSetlist (3);
    // A key is the program plus 256 times the bank, so program 44 in bank 1 gives 44 + 256 = 300.
    list.setPartProgram (0, 1, 44, 1, false);
    EXPECT_EQ (list.getPartProgram (0, 1), 300);

    // Giving key 300 to a second part takes it from the first. That was the only key of song 0, so
    // the song's whole entry leaves partPrograms instead of staying behind empty.
    list.setPartProgram (2, 0, 44, 1, false);
    EXPECT_EQ (list.getPartProgram (2, 0), 300);
    EXPECT_EQ (list.getPartProgram (0, 1), -1);
    EXPECT_EQ (list.partPrograms.count (0), 0u);

    // Replacing 300 by 5 must also drop 300 from programLookup, or that program would still lead
    // to this part.
    list.setPartProgram (2, 0, 5, 0, true);
    EXPECT_EQ (list.getPartProgram (2, 0), 5) << "a part holds one key";
    EXPECT_EQ (list.programLookup.count (300), 0u);

    // Program -1 clears the key, and both tables end up empty.
    list.setPartProgram (2, 0, -1, 0, false);
    EXPECT_TRUE (list.programLookup.empty());
    EXPECT_TRUE (list.partPrograms.empty());
}

TEST_F (Setlists, RemovingASongMovesTheKeysOfTheSongsAfterIt)
{
    auto& list = makeSetlist (3);
    list.setPartProgram (0, 0, 1, 0, false);
    list.setPartProgram (1, 2, 2, 0, false);
    list.setPartProgram (2, 1, 3, 0, false);

    // Keys are stored by song index, so the ones behind the removed song move down by one: S1's
    // key 2 goes from song 1 to song 0 and S2's key 3 from song 2 to song 1. Key 1 goes away with
    // S0.
    list.removeSong (0);
    EXPECT_EQ (names (list), juce::StringArray ({ "S1", "S2" }));
    EXPECT_EQ (list.getPartProgram (0, 2), 2);
    EXPECT_EQ (list.getPartProgram (1, 1), 3);
    EXPECT_EQ (list.programLookup.count (1), 0u);
}

TEST_F (Setlists, RemovingASongFromTheMasterListRemovesItEverywhere)
{
    makeSetlist (3);
    auto* s1 = master().getSong (1);
    auto& gig = *setlists().createSetlist ("Gig");
    gig.addSong (master().getSong (2), false);
    gig.addSong (s1, false);
    // The gig holds S2, S1, so its index 1 is S1 and key 9 must disappear together with that song.
    gig.setPartProgram (1, 0, 9, 0, false);

    master().removeSong (1);
    EXPECT_EQ (names (master()), juce::StringArray ({ "S0", "S2" }));
    EXPECT_EQ (names (gig), juce::StringArray ({ "S2" }));
    EXPECT_TRUE (gig.programLookup.empty());
    EXPECT_EQ (gig.activeSong, 0);
}

TEST_F (Setlists, MovingASongKeepsTheActiveSongAndTheKeysWithTheirSongs)
{
    auto& list = makeSetlist (3);
    list.setPartProgram (0, 1, 10, 0, false);
    list.setPartProgram (1, 0, 11, 0, false);
    list.setPartProgram (2, 2, 12, 0, false);
    // Set directly instead of through selectSong, so no song is entered and only the index is
    // under test.
    list.activeSong = 1;

    // S0 goes from first to last, so S1 slides to 0 and S2 to 1. The active index drops from 1 to
    // 0 to stay on S1, and key 10 travels with S0 to index 2.
    list.moveSong (0, 2, false);
    EXPECT_EQ (names (list), juce::StringArray ({ "S1", "S2", "S0" }));
    EXPECT_EQ (list.activeSong, 0);
    EXPECT_EQ (list.getPartProgram (2, 1), 10);
    EXPECT_EQ (list.getPartProgram (0, 0), 11);
    EXPECT_EQ (list.getPartProgram (1, 2), 12);

    list.moveSong (2, -1, false);
    EXPECT_EQ (names (list), juce::StringArray ({ "S1", "S2", "S0" })) << "a negative target is the last place";
}

TEST_F (Setlists, KeysFollowPartsThatMoveOrGoAway)
{
    auto& song = makeSong ("S", { 0, 0, 0, 0 });
    auto& list = master();
    auto& gig = *setlists().createSetlist ("Gig");
    gig.addSong (&song, false);

    // Each setlist has its own key tables, so the same keys 20 to 23 can be held by both at once.
    for (auto* setlist : { &list, &gig })
        for (int p = 0; p < 4; ++p)
            setlist->setPartProgram (0, p, 20 + p, 0, false);

    // The parts become P1, P2, P0, P3, which turns the gig's keys into 21, 22, 20, 23.
    song.movePart (0, 2);
    EXPECT_EQ (gig.getPartProgram (0, 2), 20) << "the active setlist's keys follow the moved part";
    EXPECT_EQ (gig.getPartProgram (0, 0), 21);
    EXPECT_EQ (gig.getPartProgram (0, 1), 22);
    EXPECT_EQ (gig.getPartProgram (0, 3), 23);

    // Part 1 is now P2, so the gig loses 22 and keeps 21, 20, 23. The master list still had 20,
    // 21, 22, 23 in index order, loses 21, and therefore has 22 at index 1 afterwards.
    song.currentPart = 1;
    ASSERT_TRUE (song.removeCurrentPart());

    for (auto* setlist : { &list, &gig })
    {
        EXPECT_EQ (setlist->programLookup.size(), 3u);
        EXPECT_EQ (setlist->getPartProgram (0, 3), -1);
    }

    EXPECT_EQ (gig.getPartProgram (0, 0), 21);
    EXPECT_EQ (gig.getPartProgram (0, 1), 20);
    EXPECT_EQ (gig.getPartProgram (0, 2), 23);
    EXPECT_EQ (list.getPartProgram (0, 1), 22);
}

TEST_F (Setlists, MovingThroughASetlist)
{
    auto& list = makeSetlist (2);
    auto& one = *setlists().createSetlist ("One");
    one.addSong (list.getSong (0), false);
    one.activeSong = -1;
    one.nextSong();
    EXPECT_EQ (one.activeSong, -1) << "one song and none active: nothing";

    list.activeSong = -1;
    EXPECT_EQ (list.getNextSongName(), "S0");
    list.nextSong();
    EXPECT_EQ (list.activeSong, 0);

    // Part 2 is the song's last, so the next step forward would have to leave the song.
    list.getSong (0)->currentPart = 2;
    list.nextSongPart();
    EXPECT_EQ (list.activeSong, 0) << "songPartSwitchingOnly keeps to the song's parts";

    settings().setValue ("songPartSwitchingOnly", false);
    list.nextSongPart();
    EXPECT_EQ (list.activeSong, 1);
    EXPECT_EQ (list.getSong (1)->currentPart, 0);
    EXPECT_EQ (list.getNextSongName(), "") << "the last song has none after it";

    list.previousSongPart();
    EXPECT_EQ (list.activeSong, 0);
    EXPECT_EQ (list.getSong (0)->currentPart, 2) << "lands on the last part of the previous song";
    // The settings outlive the test and TearDown does not restore this value, so later tests would
    // otherwise cross song borders too.
    settings().removeValue ("songPartSwitchingOnly");
}

TEST_F (Setlists, SelectingByName)
{
    auto& list = makeSetlist (3);
    list.getSong (1)->parts[2]->songPartName = "Outro";

    // Song names match without regard to case, and the second argument is the part to go to.
    EXPECT_TRUE (list.selectSongByName ("s1", 1));
    EXPECT_EQ (list.activeSong, 1);
    EXPECT_EQ (list.getSong (1)->currentPart, 1);

    EXPECT_TRUE (list.selectSongAndPartByName ("S1", "Outro"));
    EXPECT_EQ (list.getSong (1)->currentPart, 2);
    // The result is still true because the song was found; only the part stays as it was.
    EXPECT_TRUE (list.selectSongAndPartByName ("S1", "outro")) << "part names match exactly: nothing moves";
    EXPECT_EQ (list.getSong (1)->currentPart, 2);
    EXPECT_FALSE (list.selectSongByName ("nope", 0));
}

//==============================================================================
struct SongProgramChanges : Setlists
{
    void SetUp() override
    {
        Setlists::SetUp();
        makeSetlist (4);
        // This is key 300 again, on song 1; song 3 gets key 7, while songs 0 and 2 stay without
        // keys and so remain reachable by position.
        master().setPartProgram (1, 2, 44, 1, false);
        master().setPartProgram (3, 0, 7, 0, false);
        master().activeSong = -1;
    }

    // Splits the bank into the two 7-bit halves that MIDI sends: bank 1 becomes MSB 0 and LSB 1,
    // bank 130 would become 1 and 2.
    static void setBank (int bank)
    {
        show().setBankMSB (bank / 128);
        show().setBankLSB (bank % 128);
    }
};

TEST_F (SongProgramChanges, KeysSelectPartsAndOtherProgramsSongsWithoutKeys)
{
    // Keys are looked up first: 300 finds song 1, part 2, and 7 finds song 3. Without a matching
    // key the program is a song index, but only for a song that holds no key, so 2 is taken and 3
    // is not.
    const struct { int bank, program; bool taken; int song, part; } cases[] = {
        { 1, 44, true, 1, 2 },
        { 0, 2, true, 2, 0 },
        { 0, 3, false, -1, -1 },   // song 3 holds a key
        { 0, 4, false, -1, -1 },   // beyond the song count
        { 0, 7, true, 3, 0 },
    };

    for (const auto& c : cases)
    {
        master().activeSong = -1;
        setBank (c.bank);
        EXPECT_EQ (setlists().selectByProgramChange (c.program), c.taken) << c.program;

        if (c.taken)
        {
            EXPECT_EQ (master().activeSong, c.song) << c.program;
            EXPECT_EQ (master().getActiveSong()->currentPart, c.part) << c.program;
        }
    }
}

TEST_F (SongProgramChanges, NothingSwitchesWhileAShowLoadsOrSetlistsAreRead)
{
    // Program 44 in bank 1 is a valid key here, so each refusal below can only come from the one
    // flag set at that moment.
    setBank (1);
    show().setLoading (true);
    EXPECT_FALSE (setlists().selectByProgramChange (44));
    show().setLoading (false);

    setlists().setImporting (true);
    EXPECT_FALSE (setlists().selectByProgramChange (44));
    setlists().setImporting (false);
    EXPECT_EQ (master().activeSong, -1);
}

TEST_F (SongProgramChanges, FromTheMidiThreadTheSelectionIsPostedToTheMessageThread)
{
    setBank (1);
    bool taken = false;
    std::thread midiThread ([&taken] { taken = setlists().selectByProgramChange (44); });
    midiThread.join();

    EXPECT_TRUE (taken);
    // Joining the thread does not deliver its message; that happens in dispatchUntil, so the index
    // must still be -1 here.
    EXPECT_EQ (master().activeSong, -1) << "the model is only changed on the message thread";
    EXPECT_TRUE (test::dispatchUntil ([] { return master().activeSong == 1; }));
    EXPECT_EQ (master().getSong (1)->currentPart, 2);
}

TEST_F (SongProgramChanges, TheMidiThreadSeesChangesMadeSinceBySongsAndKeys)
{
    // Without its key, 300 is neither a key nor a song index below 4, so the lookup made on the
    // other thread must fail.
    master().setPartProgram (1, 2, -1, 0, false);
    setBank (1);
    std::thread ([] { EXPECT_FALSE (setlists().selectByProgramChange (44)); }).join();

    // S1 moves to index 0 and has lost its key, so program 0 in bank 0 reaches it by position.
    master().removeSong (0);
    setBank (0);
    std::thread ([] { EXPECT_TRUE (setlists().selectByProgramChange (0)); }).join();
    EXPECT_TRUE (test::dispatchUntil ([] { return master().activeSong == 0; }));
}

TEST_F (SongProgramChanges, TheMidiControlListenerHandsThemToTheSetlistsInSetlistModeOnly)
{
    Globals::getInstance().setSetlistMode (true);
    setBank (0);
    // Channel 1, program 2: no part holds key 2, so song 2 is chosen by its index. The base SetUp
    // of the next test turns setlist mode off again.
    std::thread ([] { Globals::getInstance().getMidiControlListener()
                          .handleIncomingMidiMessage ("Keys", juce::MidiMessage::programChange (1, 2)); }).join();
    EXPECT_TRUE (test::dispatchUntil ([] { return master().activeSong == 2; }));
}

} // namespace
} // namespace vux
