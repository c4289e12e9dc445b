// The song and song-part commands through the main window on the program's own songs: new
// songs and parts, removing a song's last part, locking, and the bulk move of song parts
// from one rackspace variation to another.
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/QuickSelectorAnswers.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/SongCommands.h"

namespace vux
{
namespace
{
using test::click;
using test::typeAndClick;

// Shared ground for the song tests: setlist mode is on before a test body runs, and master() gives
// the list in which the tests create songs and look for them.
class SongCommandsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The mode is set on the Globals singleton, once for each test, because googletest runs
        // SetUp afresh before every test body.
        Globals::getInstance().setSetlistMode (true);
    }

    Setlist& master() { return setlists().getMasterList(); }
};

TEST_F (SongCommandsTest, ANewSongNeedsANameAndBecomesTheActiveSong)
{
    // Answers are queued before the command runs and used in the order the dialogs appear. Here
    // each of the two invokes opens one name dialog and takes one answer.
    test::ModalAnswers answers;
    answers.then (click ("OK"));   // "<new song>" as offered
    answers.then (typeAndClick ("Encore"));

    // Accepting the offered placeholder counts as giving no name: the command still reports itself
    // as handled, but the list stays empty.
    EXPECT_TRUE (invoke (CommandIDs::newSong));
    EXPECT_EQ (master().getNumSongs(), 0);

    EXPECT_TRUE (invoke (CommandIDs::newSong));
    ASSERT_EQ (master().getNumSongs(), 1);
    EXPECT_EQ (master().getActiveSong()->songName, "Encore");
    EXPECT_EQ (master().getActiveSong()->currentPart, 0);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Song Name", "Song Name" }));
}

TEST_F (SongCommandsTest, ADuplicateTakesTheOfferedNameAndItsOwnId)
{
    // The song is made in a setlist other than the master list, so the test can check that the
    // copy lands in both.
    auto* gig = setlists().createSetlist ("Gig");
    auto* song = gig->createSong ("Blue");
    test::ModalAnswers answers;
    answers.then (click ("OK"));

    EXPECT_TRUE (invoke (CommandIDs::duplicateSong));
    ASSERT_EQ (gig->getNumSongs(), 2);
    auto* copy = gig->getActiveSong();
    // Nothing is typed, only OK is clicked, so "Blue 1" is the name the dialog proposed.
    EXPECT_EQ (copy->songName, "Blue 1");
    EXPECT_NE (copy->uid, song->uid);
    EXPECT_TRUE (master().songs.contains (copy));
}

TEST_F (SongCommandsTest, TheLastPartOfASongStaysWithoutAQuestion)
{
    auto* song = master().createSong ("Solo");

    // A new song comes with several parts (BulkReset uses index 2), so it is cut down to the
    // single part this test needs.
    while (song->parts.size() > 1)
        song->parts.removeLast();

    test::ModalAnswers answers;
    EXPECT_TRUE (invoke (CommandIDs::removeSongPart));
    EXPECT_EQ (answers.getNumAnswered(), 0) << "nothing asked";
    EXPECT_EQ (song->parts.size(), 1);

    // Two answers for two later commands: the name for the new part, then the OK that confirms its
    // removal.
    answers.then (typeAndClick ("Bridge"));
    answers.then (click ("OK"));
    EXPECT_TRUE (invoke (CommandIDs::newSongPart));
    ASSERT_EQ (song->parts.size(), 2);
    EXPECT_EQ (song->parts[1]->songPartName, "Bridge");
    // The added part goes to the end, index 1, and becomes the current one.
    EXPECT_EQ (song->currentPart, 1);

    EXPECT_TRUE (invoke (CommandIDs::removeSongPart));
    EXPECT_EQ (song->parts.size(), 1);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Song Part Name", "Are you sure?" }));
}

TEST_F (SongCommandsTest, LockingTwiceRestoresTheSongAndMarksTheShowEachTime)
{
    auto* song = master().createSong ("Steady");
    // Cleared after createSong, so that a raised flag further down can only come from the lock
    // command.
    show().setChangedFlag (false);

    EXPECT_TRUE (invoke (CommandIDs::lockSong));
    EXPECT_TRUE (song->locked);
    EXPECT_TRUE (show().hasChangedSinceSaved());

    show().setChangedFlag (false);
    EXPECT_TRUE (invoke (CommandIDs::lockSong));
    EXPECT_FALSE (song->locked);
    EXPECT_TRUE (show().hasChangedSinceSaved());
}

//==============================================================================
class BulkReset : public SongCommandsTest
{
protected:
    // Leaves two rackspaces, Piano at index 0 and Organ at index 1. The song's parts sit on the
    // pair 0/0 except parts[2], which is on 0/1, and each part holds a stored snapshot.
    void SetUp() override
    {
        SongCommandsTest::SetUp();

        for (auto name : { "Piano", "Organ" })
        {
            auto* rackSpace = show().getRackSpace (show().createNewRackSpace (true));
            rackSpace->name = name;
            // A new rackspace already has one variation, so "Soft" gets index 1.
            rackSpace->addVariation ("Soft");
        }

        ASSERT_TRUE (show().switchToRackSpace (0, 0, false));
        song = master().createSong ("Moved");

        for (auto* part : song->parts)
        {
            part->rackspace = 0;
            part->variation = 0;
            // Each part gets a snapshot of its own, so a null pointer after the command shows that
            // the command dropped it.
            part->snapshot = std::make_unique<Preset> (show().getRackSpace (0), "stored");
        }

        song->parts[2]->variation = 1;   // on another variation of the same rackspace
    }

    // Not owned here: the song is made by the master list in SetUp.
    Song* song = nullptr;
};

TEST_F (BulkReset, ToTheCurrentPairAsksNothing)
{
    test::ModalAnswers answers;
    // With no name given, the chooser stays on the current pair 0/0. Source and target are then
    // equal, and no confirmation follows.
    answers.then (test::chooseInQuickSelector ({}));
    EXPECT_TRUE (invoke (CommandIDs::bulkResetSongParts));
    EXPECT_EQ (answers.getNumAnswered(), 1) << "the chooser only";
    EXPECT_NE (song->parts[0]->snapshot, nullptr);
}

TEST_F (BulkReset, MovesThePartsOfThePairAndDropsTheirValues)
{
    juce::String question;
    test::ModalAnswers answers;
    // The lower-case "organ" has to find "Organ", and 1 is the index of its variation "Soft".
    answers.then (test::chooseInQuickSelector ("organ", 1));
    answers.then ([&question] (juce::Component& modal)
    {
        // The text is read before the click, while the dialog is still open.
        question = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });

    EXPECT_TRUE (invoke (CommandIDs::bulkResetSongParts));
    EXPECT_EQ (question, "All song parts currently using '\n   Piano:" + show().getRackSpace (0)->getVariations()[0]->name
                             + "'\nwill be changed to use\n   'Organ:Soft'");

    for (int p : { 0, 1 })
    {
        EXPECT_EQ (song->parts[p]->rackspace, 1) << p;
        EXPECT_EQ (song->parts[p]->variation, 1) << p;
        EXPECT_EQ (song->parts[p]->snapshot, nullptr) << "plays the new variation's own values";
    }

    // parts[2] shares the rackspace but not the variation, so a part has to match on both to be
    // moved.
    EXPECT_EQ (song->parts[2]->rackspace, 0) << "a part on another variation stays";
    EXPECT_NE (song->parts[2]->snapshot, nullptr);
}

TEST_F (BulkReset, CancellingTheChooserDoesNothing)
{
    test::ModalAnswers answers;
    // A different rackspace is picked before Cancel, so an unchanged part shows that the button
    // decides and not the selection.
    answers.then (test::chooseInQuickSelector ("Organ", 0, "Cancel"));
    EXPECT_TRUE (invoke (CommandIDs::bulkResetSongParts));
    EXPECT_EQ (answers.getNumAnswered(), 1);
    EXPECT_EQ (song->parts[0]->rackspace, 0);
}

} // namespace
} // namespace vux
