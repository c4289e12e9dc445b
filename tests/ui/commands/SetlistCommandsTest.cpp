// The setlist commands run through the main window on the program's own show: new, remove,
// duplicate and rename setlists, the setlist view, and a stand-alone show made from a
// setlist, read back with xmllint and loaded again.
#include "document/RackSpace.h"
#include "ui/setlist/SetlistPanel.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/ProgressAlertWindow.h"
#include "ui/commands/SetlistCommands.h"

namespace vux
{
namespace
{
using test::click;
using test::typeAndClick;

// Runs the setlist commands through the main window, answers their dialogs and checks the setlists
// that result. Index 0 is the master list "All Songs", so setlists a test creates start at 1, and
// the newest one is active. StandAloneShow adds rackspaces and songs to this fixture, exports a
// setlist to a temporary file and reads that file back by XPath and by loading it. The panel's
// choice and the progress step time are static values shared by all tests, so SetUp sets both
// before a test begins.
class SetlistCommandsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Short steps keep the export's progress display from slowing the tests down.
        ProgressAlertWindow::stepMilliseconds = 1;
        // With no choice supplied by the panel, the commands work on the active setlist.
        SetlistPanel::chosenItemId = nullptr;
    }

    // The choice is static and would outlive the test that set it.
    void TearDown() override
    {
        SetlistPanel::chosenItemId = nullptr;
        MainWindowFixture::TearDown();
    }

    juce::StringArray setlistNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < setlists().getNumSetlists(); ++i)
            names.add (setlists().getSetlist (i)->name);

        return names;
    }

    // Creating a setlist makes it active, so the last name given is the active one afterwards.
    void makeSetlists (const juce::StringArray& names)
    {
        for (const auto& name : names)
            setlists().createSetlist (name);
    }

    // Chooses an unused name ending in ".vux" and deletes the file when the fixture is destroyed.
    juce::TemporaryFile temporary { ".vux" };
};

TEST_F (SetlistCommandsTest, ANewSetlistNeedsANameOtherThanTheOffer)
{
    test::ModalAnswers answers;
    // One answer for each of the three invocations below: the offer left unchanged, a new name,
    // and the same name again.
    answers.then (click ("OK"));   // "<new setlist>" left as it is
    answers.then (typeAndClick ("Friday"));
    answers.then (typeAndClick ("Friday"));

    EXPECT_TRUE (invoke (CommandIDs::newSetlist));
    // The one that remains is "All Songs".
    EXPECT_EQ (setlists().getNumSetlists(), 1) << "nothing created";

    EXPECT_TRUE (invoke (CommandIDs::newSetlist));
    EXPECT_TRUE (invoke (CommandIDs::newSetlist));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Setlist Name", "Setlist Name", "Setlist Name" }));
    // The second "Friday" is taken already, so it gets a number.
    EXPECT_EQ (setlistNames(), juce::StringArray ({ "All Songs", "Friday", "Friday 1" }));
    EXPECT_EQ (setlists().getActiveSetlistIndex(), 2) << "the new setlist is active";
}

TEST_F (SetlistCommandsTest, RemovingTheActiveSetlistActivatesTheOneAfterItElseTheLast)
{
    // With "All Songs" at 0, A to D have the indices 1 to 4.
    makeSetlists ({ "A", "B", "C", "D" });
    test::ModalAnswers answers;
    answers.then (click ("OK"));
    answers.then (click ("OK"));
    answers.then (click ("Cancel"));

    // Removing A at index 1 moves B to 1 and C to 2. Index 2 becomes active, so the choice lands
    // on C and skips B.
    setlists().selectSetlist (1);
    EXPECT_TRUE (invoke (CommandIDs::removeSetlist));
    EXPECT_EQ (setlistNames(), juce::StringArray ({ "All Songs", "B", "C", "D" }));
    EXPECT_EQ (setlists().getActiveSetlist()->name, "C") << "index 2 of the shortened list";

    // D is now the last at index 3. Once it is gone the list ends at index 2, which is C.
    setlists().selectSetlist (3);
    EXPECT_TRUE (invoke (CommandIDs::removeSetlist));
    EXPECT_EQ (setlists().getActiveSetlist()->name, "C") << "the new last one";

    EXPECT_TRUE (invoke (CommandIDs::removeSetlist));
    EXPECT_EQ (setlistNames(), juce::StringArray ({ "All Songs", "B", "C" })) << "Cancel removes nothing";
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Are you sure?", "Are you sure?", "Are you sure?" }));

    // A setlist before the active one goes: the active one stays.
    EXPECT_EQ (SetlistCommands::chooseSetlistAfterRemoval (3, 1, 3), 2);
    // The arguments are the active index, the removed index and the number left. Above, removing 1
    // moves the active 3 down to 2; here the removed 2 lies behind the active 1, which stays.
    EXPECT_EQ (SetlistCommands::chooseSetlistAfterRemoval (1, 2, 3), 1);
}

TEST_F (SetlistCommandsTest, TheMasterListChosenInThePanelCannotBeDeleted)
{
    // A is active after this, so the refusal below can only come from the choice made in the
    // panel.
    makeSetlists ({ "A" });
    SetlistPanel::chosenItemId = [] { return 1; };   // "All Songs" chosen
    juce::String message;
    test::ModalAnswers answers;
    // The message is copied while the dialog is open, since the dialog is gone when the command
    // returns.
    answers.then ([&message] (juce::Component& modal)
    {
        message = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });

    EXPECT_TRUE (invoke (CommandIDs::removeSetlist));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Error" }));
    EXPECT_EQ (message, "You cannot delete the 'All Songs' list!");
    // Both "All Songs" and A are still there.
    EXPECT_EQ (setlists().getNumSetlists(), 2);
}

TEST_F (SetlistCommandsTest, ADuplicateSharesTheSongsAndActivatesItsFirstSong)
{
    auto* gig = setlists().createSetlist ("Gig");

    for (auto name : { "One", "Two", "Three" })
        gig->createSong (name);

    gig->getSong (2)->selectPart (1);
    test::ModalAnswers answers;
    // The first duplicate accepts the offered name and the second one clears the field.
    answers.then (click ("OK"));   // "Gig Copy" as offered
    answers.then (typeAndClick (""));

    EXPECT_TRUE (invoke (CommandIDs::duplicateSetlist));
    auto* copy = setlists().getActiveSetlist();
    // The duplicate has to be the active setlist now; the checks below would mean nothing if this
    // were still the source.
    ASSERT_NE (copy, gig);
    EXPECT_EQ (copy->name, "Gig Copy");
    // Compares the song pointers, so a copied song would fail even with the same name.
    EXPECT_EQ (copy->songs, gig->songs) << "the same songs, not copies";
    EXPECT_EQ (copy->activeSong, 0);
    EXPECT_EQ (copy->getSong (0)->currentPart, 0);

    // The copy is active, so the source at index 1 is selected again before the second duplicate.
    setlists().selectSetlist (1);
    EXPECT_TRUE (invoke (CommandIDs::duplicateSetlist));
    // The empty name falls back to "Gig", which the source already has, so it becomes "Gig 1".
    EXPECT_EQ (setlists().getActiveSetlist()->name, "Gig 1") << "a cleared name takes the source's, made unique";
}

TEST_F (SetlistCommandsTest, RenamingRefusesTheSameNameAndNumbersATakenOne)
{
    makeSetlists ({ "Friday", "Saturday" });
    test::ModalAnswers answers;
    // Saturday, created last, is active. OK on the unchanged field leaves its name alone, and the
    // second answer asks for a name the other setlist has.
    answers.then (click ("OK"));
    answers.then (typeAndClick ("Friday"));

    EXPECT_TRUE (invoke (CommandIDs::renameSetlist));
    EXPECT_EQ (setlists().getActiveSetlist()->name, "Saturday");

    EXPECT_TRUE (invoke (CommandIDs::renameSetlist));
    EXPECT_EQ (setlists().getActiveSetlist()->name, "Friday 1");
}

TEST_F (SetlistCommandsTest, TheSetlistViewAlwaysShowsTheSongsOverTheFrontPanel)
{
    // Starts from view 1, so that tab 0 below proves the command changed the view.
    panel().showFrontOrBackView (1);
    EXPECT_TRUE (invoke (CommandIDs::setlistView));
    EXPECT_TRUE (panel().isSetlistViewShowing());
    EXPECT_TRUE (Globals::getInstance().isSetlistMode());
    EXPECT_EQ (panel().getCurrentTab(), 0);

    // A second call has to leave the view showing.
    EXPECT_TRUE (invoke (CommandIDs::setlistView));
    EXPECT_TRUE (panel().isSetlistViewShowing()) << "not a toggle";
}

//==============================================================================
class StandAloneShow : public SetlistCommandsTest
{
protected:
    /** Rackspaces R0, R1, R2; song One plays R2 then R0, song Two plays R2 then nothing. */
    void SetUp() override
    {
        SetlistCommandsTest::SetUp();

        for (int i = 0; i < 3; ++i)
            show().getRackSpace (show().createNewRackSpace (true))->name = "R" + juce::String (i);

        // R1 is used by no song part, which lets a test check an active rackspace that isn't part
        // of the export.
        ASSERT_TRUE (show().switchToRackSpace (1, -1, false));

        auto& master = setlists().getMasterList();
        one = master.createSong ("One");
        two = master.createSong ("Two");
        placeParts (*one, { 2, 0 });
        placeParts (*two, { 2, -1 });
        // Set last, so the rackspaces, songs and parts above are set up before setlist mode is on.
        Globals::getInstance().setSetlistMode (true);
    }

    // Cuts the song down to the given number of parts and points each at a rackspace index. It
    // doesn't add parts, so the song needs at least that many to begin with.
    static void placeParts (Song& song, std::initializer_list<int> rackSpaces)
    {
        while (song.parts.size() > (int) rackSpaces.size())
            song.parts.removeLast();

        int p = 0;

        for (auto index : rackSpaces)
        {
            song.parts[p]->rackspace = index;
            // A part that plays nothing has -1 for both its rackspace and its variation.
            song.parts[p]->variation = index < 0 ? -1 : 0;
            ++p;
        }
    }

    // Exports whatever setlist is active. It expects two dialogs in this order: the file chooser,
    // then the "Setlist export" message.
    void exportTo (const juce::File& file)
    {
        test::ModalAnswers answers;
        answers.then ([file] (juce::Component& modal) { test::ModalAnswers::chooseFile (modal, file); });
        answers.then (click ("OK"));
        EXPECT_TRUE (invoke (CommandIDs::createVuxFromSetlist));
        EXPECT_TRUE (answers.allAnswered());
        EXPECT_EQ (answers.getTitlesSeen()[1], "Setlist export");
    }

    // These point to songs of the current show. After loading a file, look the songs up in the
    // master list again, as the test below does.
    Song* one = nullptr;
    Song* two = nullptr;
};

TEST_F (StandAloneShow, WritesTheUsedRackspacesOnceWithPartsPointingAmongThem)
{
    auto* gig = setlists().createSetlist ("Gig");
    gig->addSong (one, false);
    gig->addSong (two, false);
    gig->getActiveSong()->locked = true;   // in setlist mode an unlocked song's part would follow the switch below
    ASSERT_TRUE (show().switchToRackSpace (1, -1, false));   // adding a song played its first part

    const auto file = temporary.getFile();
    exportTo (file);

    // Three parts play a rackspace and two of them share R2, so two rackspaces are written, in the
    // order of first use: R2, then R0.
    EXPECT_EQ (test::xpath (file, "count(/VUXRACK/RACKSPACE)"), "2") << "the shared rackspace is written once";
    EXPECT_EQ (test::xpath (file, "string(/VUXRACK/RACKSPACE[1]/@name)"), "R2");
    EXPECT_EQ (test::xpath (file, "string(/VUXRACK/RACKSPACE[2]/@name)"), "R0");
    // XPath positions count from 1 but the stored rackspace indices from 0: R2 is RACKSPACE[1] in
    // the file and index 0 for a part.
    EXPECT_EQ (test::xpath (file, "string(//SONG[@songName='One']/SONG_PART[1]/@rackspace)"), "0");
    EXPECT_EQ (test::xpath (file, "string(//SONG[@songName='One']/SONG_PART[2]/@rackspace)"), "1")
        << "the second listed rackspace, whatever its index in the show";
    // A part without a rackspace keeps its -1 and isn't renumbered.
    EXPECT_EQ (test::xpath (file, "string(//SONG[@songName='Two']/SONG_PART[2]/@rackspace)"), "-1");
    EXPECT_EQ (test::xpath (file, "count(/VUXRACK/SETLISTS/SETLIST)"), "1");

    // The active rackspace (R1) is not among the file's: none is active there, and the file
    // says which version wrote it.
    EXPECT_EQ (test::xpath (file, "string(/VUXRACK/@activeRackSpace)"), "-1");
    EXPECT_EQ (test::xpath (file, "string(/VUXRACK/@version)"), "3.4");

    // The renumbering belongs to the file alone. This has to be checked before the load below
    // replaces the show's contents.
    EXPECT_EQ (one->parts[0]->rackspace, 2) << "the show itself is unchanged";

    // The file loads back with its songs.
    ASSERT_TRUE (show().loadDocument (file).wasOk());
    EXPECT_EQ (show().getNumRackSpaces(), 2);
    ASSERT_EQ (setlists().getMasterList().getNumSongs(), 2);
    // The second part of One played R0 at index 0 of the old show; in the loaded one R0 is at
    // index 1.
    EXPECT_EQ (setlists().getMasterList().getSong (0)->parts[1]->rackspace, 1);
    EXPECT_EQ (setlists().getMasterList().getSong (0)->parts[1]->getRackSpace()->getName(), "R0");
}

TEST_F (StandAloneShow, TheMasterListWritesEverySongAndNoSetlist)
{
    // R2 is used by both songs, so this time the active rackspace is among those exported.
    ASSERT_TRUE (show().switchToRackSpace (2, -1, false));
    const auto file = temporary.getFile();
    exportTo (file);

    EXPECT_EQ (test::xpath (file, "count(//SONG[@songName])"), "2");
    // The master list's songs are written without a SETLIST element for the list itself.
    EXPECT_EQ (test::xpath (file, "count(//SETLIST)"), "0");
    EXPECT_EQ (test::xpath (file, "string(/VUXRACK/@activeRackSpace)"), "0") << "R2 is the file's first rackspace";
}

TEST_F (StandAloneShow, StopsWhenASongGoesWhileTheProgressRuns)
{
    // Copied before the export starts, because the song is removed during it and must not be read
    // through its pointer afterwards.
    const auto uid = two->uid;
    int steps = 0;

    // Called directly, to pass a progress callback that changes the list in the middle of the
    // work.
    const auto document = SetlistCommands::createStandAloneShow (window->getServices(), setlists().getMasterList(), [&] (const juce::String&)
    {
        // Acts on the first step only; the song at index 1 is Two.
        if (++steps == 1)
            setlists().getMasterList().removeSong (1);   // as a remote command could meanwhile
    });

    // No document comes back, so a show that lacks a song can't be written by mistake.
    EXPECT_EQ (document, nullptr);
    EXPECT_EQ (setlists().getMasterList().getNumSongs(), 1);
    EXPECT_NE (setlists().getMasterList().getSong (0)->uid, uid);
}

} // namespace
} // namespace vux
