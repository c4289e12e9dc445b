// The program-change numbering commands through the main window: start numbers typed as the
// user counts, consecutive and bank-per-item resets, clearing, and the sorts of songs and
// rackspaces by program change and by name. The maps the MIDI input thread reads change
// only through the operations that publish them.
#include "app/AppSettings.h"
#include "document/RackSpace.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/ProgramChangeCommands.h"
#include "ui/common/ProgramNumbering.h"

namespace vux
{
namespace
{
using test::click;
using test::typeAndClick;
using ProgramNumbering::makeKey;

// Runs the numbering, clearing and sorting commands and compares the resulting program-change
// keys. The fixture works on the songs of one setlist in setlist mode; RackSpaceNumbering derives
// from it and switches to rackspaces and their variations. A key is built by makeKey from a
// program and a bank, both counted from zero, and -1 means no number. Dialog answers are queued
// before a command is invoked, because the command opens its dialog while it runs. Several tests
// also check what the MIDI side sees, by selecting through a program change or by reading the
// published snapshot.
class ProgramChangeCommandsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the setlists used below come from it.
        MainWindowFixture::SetUp();
        Globals::getInstance().setSetlistMode (true);
        gig = setlists().createSetlist ("Gig");
    }

    // Takes the zero-based setting out again, so that a later test counts from one; this happens
    // before the base fixture is taken down.
    void TearDown() override
    {
        AppSettings::getInstance().userSettings->removeValue ("zeroBasedPC");
        MainWindowFixture::TearDown();
    }

    // Gives each song exactly partsEach parts, however many createSong made.
    void addSongs (const juce::StringArray& names, int partsEach)
    {
        for (const auto& name : names)
        {
            auto* song = gig->createSong (name);
            song->songName = name;   // names that differ only in case are wanted here

            // At most one of these two loops does anything: the first trims a song with too many
            // parts, the second fills up one with too few.
            while (song->parts.size() > partsEach)
                song->parts.removeLast();

            while (song->parts.size() < partsEach)
                song->parts.add (new SongPart (*song, "Part"));
        }
    }

    // The names in the setlist's present order, which is what the sorting tests compare.
    juce::StringArray songNames() const
    {
        juce::StringArray names;

        for (auto* song : gig->songs)
            names.add (song->songName);

        return names;
    }

    /** Types the start number into the reset's dialog. */
    void reset (juce::CommandID id, const juce::String& typed)
    {
        test::ModalAnswers answers;
        answers.then (typeAndClick (typed));
        EXPECT_TRUE (invoke (id));
        EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Reset Program Change numbers?" }));
    }

    Setlist* gig = nullptr;
};

TEST_F (ProgramChangeCommandsTest, TheStartNumberCountsFromOneUnlessZeroBased)
{
    addSongs ({ "One", "Two" }, 2);

    // Typed as the user counts, so "1" means program 0, and the songs get programs 0 and 1.
    reset (CommandIDs::resetSongProgramsFirstPart, "1");
    EXPECT_EQ (gig->getPartProgram (0, 0), makeKey (0, 0));
    EXPECT_EQ (gig->getPartProgram (1, 0), makeKey (1, 0));
    EXPECT_EQ (gig->getPartProgram (0, 1), -1) << "first parts only";

    AppSettings::getInstance().userSettings->setValue ("zeroBasedPC", true);
    // With zero-based counting the same "1" means program 1, so the songs now get 1 and 2.
    reset (CommandIDs::resetSongProgramsFirstPart, "1");
    EXPECT_EQ (gig->getPartProgram (0, 0), makeKey (1, 0));

    // What the MIDI input thread reads follows: program 2 now selects the second song.
    EXPECT_TRUE (setlists().selectByProgramChange (2));
}

TEST_F (ProgramChangeCommandsTest, EveryPartFromTheLastProgramOfABankRollsIntoTheNext)
{
    addSongs ({ "One" }, 2);
    // "128" is program 127, the last one of bank 0, so the second part continues with program 0 of
    // bank 1.
    reset (CommandIDs::resetSongProgramsAllParts, "128");
    EXPECT_EQ (gig->getPartProgram (0, 0), makeKey (127, 0));
    EXPECT_EQ (gig->getPartProgram (0, 1), makeKey (0, 1));
}

TEST_F (ProgramChangeCommandsTest, ABankPerSongStartsAtTheTypedBank)
{
    addSongs ({ "One", "Two" }, 3);
    // Two parts more than a bank's 128 programs, to see what happens to the parts that don't fit.
    addSongs ({ "Long" }, 130);

    // Unlike a typed program, the typed bank isn't lowered by one: "5" gives song 0 bank 5, song 1
    // bank 6 and song 2 bank 7. Programs start again at 0 in each song.
    reset (CommandIDs::resetSongProgramsBankPerSong, "5");
    EXPECT_EQ (gig->getPartProgram (0, 2), makeKey (2, 5));
    EXPECT_EQ (gig->getPartProgram (1, 0), makeKey (0, 6)) << "song 1 in bank 6";

    // Counts the parts that have a key. Parts 128 and 129 find no program left in their bank and
    // stay at -1 rather than spilling into the next bank.
    int numbered = 0;

    for (int p = 0; p < 130; ++p)
        numbered += gig->getPartProgram (2, p) >= 0 ? 1 : 0;

    EXPECT_EQ (numbered, 128);
}

TEST_F (ProgramChangeCommandsTest, OKOnThePromptTextKeepsTheNumbers)
{
    addSongs ({ "One" }, 1);
    gig->setPartProgram (0, 0, 9, 0, true);
    test::ModalAnswers answers;
    // Nothing is typed, so the field still holds its prompt text, which isn't a number.
    answers.then (click ("OK"));
    EXPECT_TRUE (invoke (CommandIDs::resetSongProgramsFirstPart));
    EXPECT_EQ (gig->getPartProgram (0, 0), makeKey (9, 0));
}

TEST_F (ProgramChangeCommandsTest, NoOnTheClearQuestionLeavesTheShowUnchanged)
{
    addSongs ({ "One" }, 1);
    gig->setPartProgram (0, 0, 9, 0, true);
    // Setting the number above changed the show, so the flag is cleared to make sure that only the
    // command could set it again.
    show().setChangedFlag (false);

    test::ModalAnswers answers;
    // The answers are used in order: "No" for the first invoke and "Yes" for the second.
    answers.then (click ("No"));
    answers.then (click ("Yes"));

    EXPECT_TRUE (invoke (CommandIDs::clearSongProgramChanges));
    EXPECT_EQ (gig->getPartProgram (0, 0), makeKey (9, 0));
    EXPECT_FALSE (show().hasChangedSinceSaved());

    EXPECT_TRUE (invoke (CommandIDs::clearSongProgramChanges));
    // The lookup used for incoming program changes has to be emptied along with the numbers, or
    // program 9 would still select the song.
    EXPECT_TRUE (gig->programLookup.empty());
    EXPECT_TRUE (show().hasChangedSinceSaved());
    EXPECT_FALSE (setlists().selectByProgramChange (9)) << "no key left to select by";
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Remove all Program Change numbers?", "Remove all Program Change numbers?" }));
}

TEST_F (ProgramChangeCommandsTest, SongsSortByTheirLowestKeyKeepingPartsAndTheActiveSong)
{
    addSongs ({ "s0", "s1", "s2", "s3" }, 2);
    // The lowest keys are 3 for s2 and 7 for s0, where part 1 counts rather than the 40 on part 0.
    // Songs s1 and s3 have none, so they go last in the order they had.
    gig->setPartProgram (2, 1, 3, 0, true);
    gig->setPartProgram (0, 0, 40, 0, true);
    gig->setPartProgram (0, 1, 7, 0, true);
    // The active song is one without a key, and it has to be active still after the sort.
    gig->selectSong (3, 0);

    EXPECT_TRUE (invoke (CommandIDs::sortSongsByProgramChange));
    EXPECT_EQ (songNames(), juce::StringArray ({ "s2", "s0", "s1", "s3" }));
    // Indices are positions after the sort: song 0 is now s2 and song 1 is s0.
    EXPECT_EQ (gig->getPartProgram (0, 1), makeKey (3, 0)) << "the key stays on its part";
    EXPECT_EQ (gig->getPartProgram (1, 0), makeKey (40, 0));
    EXPECT_EQ (gig->getActiveSong()->songName, "s3");
}

TEST_F (ProgramChangeCommandsTest, SongsSortByNameByCharacterCode)
{
    // "A" is 65, "a" 97 and "b" 98, so the capital comes first and the two letters count as
    // different names.
    addSongs ({ "b", "A", "a" }, 1);
    gig->setPartProgram (0, 0, 5, 0, true);
    gig->selectSong (0, 0);

    EXPECT_TRUE (invoke (CommandIDs::sortSongsByName));
    EXPECT_EQ (songNames(), juce::StringArray ({ "A", "a", "b" }));
    // "b" moved from position 0 to 2, and both its key and its being active went with it.
    EXPECT_EQ (gig->getPartProgram (2, 0), makeKey (5, 0));
    EXPECT_EQ (gig->getActiveSong()->songName, "b");
}

//==============================================================================
class RackSpaceNumbering : public ProgramChangeCommandsTest
{
protected:
    // Leaves three rackspaces, Organ, Bass and Bass, with Organ active. The first Bass has two
    // variations, so there are four variations to number. The names are set directly, which allows
    // the duplicate.
    void SetUp() override
    {
        ProgramChangeCommandsTest::SetUp();
        Globals::getInstance().setSetlistMode (false);

        for (auto name : { "Organ", "Bass", "Bass" })
            show().getRackSpace (show().createNewRackSpace (true))->name = name;

        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
        show().getRackSpace (1)->addVariation ("Second");
    }

    // The key of one variation as a plain number; in bank 0 it equals the program.
    int keyOf (int rackSpace, int variation) const { return show().getProgramChangeForVariation (rackSpace, variation); }
};

TEST_F (RackSpaceNumbering, EveryVariationIsNumberedInOrder)
{
    // "10" is program 9, and the count runs on across rackspaces: 9 for Organ, 10 and 11 for the
    // first Bass, 12 for the second.
    reset (CommandIDs::resetProgramsAllVariations, "10");
    EXPECT_EQ (keyOf (0, 0), 9);
    EXPECT_EQ (keyOf (1, 0), 10);
    EXPECT_EQ (keyOf (1, 1), 11);
    EXPECT_EQ (keyOf (2, 0), 12);

    // Each rackspace takes a bank from 2 upwards, so rackspace 1 is in bank 3 and its second
    // variation is program 1 there.
    reset (CommandIDs::resetProgramsBankPerRackspace, "2");
    EXPECT_EQ (keyOf (1, 1), makeKey (1, 3));
    EXPECT_EQ (keyOf (2, 0), makeKey (0, 4));

    // The MIDI input thread's copy follows.
    const auto snapshot = show().getProgramChanges().getSnapshot();
    // Stops the test if the key is missing, because at() below would throw.
    ASSERT_EQ (snapshot->byKey.count (makeKey (1, 3)), 1u);
    EXPECT_EQ (snapshot->byKey.at (makeKey (1, 3)).rackSpace, 1);
}

TEST_F (RackSpaceNumbering, SortingByNameKeepsEqualNamesInOrderAndTheirNumbers)
{
    // The two names are equal, so only the ids can tell whether the sort swapped them.
    const auto firstBass = show().getRackSpace (1)->uid;
    const auto secondBass = show().getRackSpace (2)->uid;
    const auto organKey = keyOf (0, 0);

    EXPECT_TRUE (invoke (CommandIDs::sortRackspacesByName));
    EXPECT_EQ (show().getRackSpace (0)->uid, firstBass);
    EXPECT_EQ (show().getRackSpace (1)->uid, secondBass);
    EXPECT_EQ (show().getRackSpace (2)->name, "Organ");
    EXPECT_EQ (keyOf (2, 0), organKey) << "the number moves with its rackspace";
    // Organ moved from index 0 to 2, so the active rackspace has to be followed as an object and
    // not by its old index.
    EXPECT_EQ (show().getCurrentRackSpace (false)->name, "Organ") << "the active rackspace stays";
}

TEST_F (RackSpaceNumbering, SortingByProgramChangePutsKeylessRackspacesLast)
{
    // Organ loses its keys, the last rackspace gets 1 and the middle one 50, so the expected order
    // is the old 2, 1, 0.
    show().clearProgramChanges (0);
    show().assignProgramChange (2, 0, 1, 0, true);
    show().assignProgramChange (1, 0, 50, 0, true);
    const auto organ = show().getRackSpace (0)->uid;
    const auto last = show().getRackSpace (2)->uid;

    EXPECT_TRUE (invoke (CommandIDs::sortRackspacesByProgramChange));
    EXPECT_EQ (show().getRackSpace (0)->uid, last);
    EXPECT_EQ (show().getRackSpace (2)->uid, organ);
    EXPECT_EQ (keyOf (0, 0), 1);
}

TEST_F (RackSpaceNumbering, ClearingEmptiesTheMapsTheMidiThreadReads)
{
    test::ModalAnswers answers;
    answers.then (click ("Yes"));
    EXPECT_TRUE (invoke (CommandIDs::clearRackspaceProgramChanges));
    EXPECT_TRUE (show().getProgramChanges().isEmpty());
    // The snapshot is what the MIDI thread reads, so emptying the editable maps without publishing
    // them would fail here.
    EXPECT_TRUE (show().getProgramChanges().getSnapshot()->byKey.empty());
}

} // namespace
} // namespace vux
