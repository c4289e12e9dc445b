// The rackspace and variation commands through the main window: duplicating (numbers, ids,
// a switch that another switch held up), the quick jump blocked by a locked song, new
// variations, and dropping song-part values on the current variation.
#include "app/NotificationNames.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/QuickSelectorAnswers.h"
#include "ui/window/LeftPane.h"
#include "ui/window/MainPanel.h"
#include "ui/setlist/SetlistPanel.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/RackSpaceCommands.h"
#include "ui/common/ProgramNumbering.h"

namespace vux
{
namespace
{
using test::click;
using test::typeAndClick;
using ProgramNumbering::makeKey;

/** Collects the notifications the program sends. */
struct NotificationLog : juce::ActionListener
{
    // The broadcaster delivers its messages later, through the message loop, so a test has to run
    // that loop before it looks at the log.
    NotificationLog()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    // Leaves the broadcaster before the log is destroyed, so that no message reaches a dead
    // object.
    ~NotificationLog() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    juce::StringArray messages;
};

class RackSpaceCommandsTest : public test::MainWindowFixture
{
protected:
    // Each test starts with one rackspace, "Lead", at index 0 and active, so a rackspace added
    // next gets index 1.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        show().getRackSpace (show().createNewRackSpace (true))->name = "Lead";
        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    }

    // Runs the message loop for the given time, letting posted messages such as broadcasts arrive.
    static void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
};

TEST_F (RackSpaceCommandsTest, ADuplicateTakesTheNextKeyItsOwnIdAndBecomesActive)
{
    // Program 127 is the last one of bank 0, so the next key the copy can take is program 0 of
    // bank 1.
    show().assignProgramChange (0, 0, 127, 0, true);
    auto* source = show().getRackSpace (0);
    source->addVariation ("Solo");

    EXPECT_TRUE (invoke (CommandIDs::duplicateRackspace));
    ASSERT_EQ (show().getNumRackSpaces(), 2);
    auto* copy = show().getRackSpace (1);
    EXPECT_NE (copy->uid, source->uid);
    EXPECT_NE (copy->name, source->name);
    EXPECT_EQ (copy->getVariations().size(), 2) << "the source's variations";
    EXPECT_EQ (show().getProgramChangeForVariation (1, 0), makeKey (0, 1)) << "program 0 of bank 1";
    // The copy's second variation starts without a number; only its first one takes a key.
    EXPECT_EQ (show().getProgramChangeForVariation (1, 1), -1) << "none of the source's numbers";
    EXPECT_EQ (show().getProgramChangeForVariation (0, 0), makeKey (127, 0));
    EXPECT_EQ (show().getCurrentRackSpace (false), copy);
}

TEST_F (RackSpaceCommandsTest, ASwitchHeldUpByAnotherIsTriedAgainUntilTheCopyPlays)
{
    // A switch from the MIDI input thread is pending when the duplicate switches.
    bool pendingRan = false;
    // The work has to be accepted and still waiting, otherwise the duplicate's switch would meet
    // no obstacle.
    ASSERT_TRUE (show().requestSwitchWork ([&pendingRan] { pendingRan = true; }));

    // Called directly instead of through the command, to get the new rackspace's index back.
    const auto index = RackSpaceCommands::duplicateRackSpace (show());
    ASSERT_EQ (index, 1);
    EXPECT_TRUE (pendingRan);
    // The active index and the current rackspace are both checked, so the copy is the one selected
    // and the one that plays.
    EXPECT_EQ (show().getActiveIndex(), 1) << "the copy plays; nothing was left silent";
    EXPECT_EQ (show().getCurrentRackSpace (false), show().getRackSpace (1));
}

TEST_F (RackSpaceCommandsTest, ALockedSongBlocksTheQuickJumpWithAFadingMessage)
{
    Globals::getInstance().setSetlistMode (true);
    auto* song = setlists().getMasterList().createSong ("Locked");
    // The lock is set on the song that is meant to be active in setlist mode, which is what the
    // quick jump looks at.
    song->locked = true;

    test::ModalAnswers answers;
    // No answer is queued yet: while the song is locked the command has to return without opening
    // the chooser.
    EXPECT_TRUE (invoke (CommandIDs::quickJump));
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "the message fades out";

    song->locked = false;
    answers.then (test::chooseInQuickSelector ({}));
    EXPECT_TRUE (invoke (CommandIDs::quickJump));
    // One title for two invocations shows that the locked one opened no dialog.
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Select a rackspace/variation")) << "the chooser once, unlocked";
}

TEST_F (RackSpaceCommandsTest, TheLockedMessageLiesOverTheSetlistPanelsRackspaceList)
{
    // Shows the setlist view first, so that the rackspace list is on screen and can take the
    // overlay.
    panel().showSetlistView (true);
    setlists().getMasterList().createSong ("Locked")->locked = true;
    auto& rackspaceList = *panel().getLeftPane().getSetlistPanel().pnlRackSpaces;
    ASSERT_TRUE (rackspaceList.isShowing());

    // Counted before the command, so that exactly one new child in the list, and none in the pane
    // around it, can be told afterwards.
    const auto paneChildren = panel().getLeftPaneComponent().getNumChildComponents();
    const auto listChildren = rackspaceList.getNumChildComponents();
    EXPECT_TRUE (invoke (CommandIDs::quickJump));

    // The fading picture of the message is laid over the list, covering it and nothing else.
    ASSERT_EQ (rackspaceList.getNumChildComponents(), listChildren + 1);
    // The old count is the index of the newly added child: with 4 children before, the new one is
    // at index 4.
    EXPECT_EQ (rackspaceList.getChildComponent (listChildren)->getBounds(), rackspaceList.getLocalBounds());
    EXPECT_EQ (panel().getLeftPaneComponent().getNumChildComponents(), paneChildren) << "the songs stay in sight";
    panel().showSetlistView (false);
}

TEST_F (RackSpaceCommandsTest, ANewVariationOffersItsUniqueNameAndAnnouncesItself)
{
    auto* rackSpace = show().getRackSpace (0);
    juce::String offered;
    test::ModalAnswers answers;
    // The first dialog is read while it is open and then cancelled; the second gets a typed name.
    answers.then ([&offered] (juce::Component& modal)
    {
        offered = test::ModalAnswers::find<juce::TextEditor> (modal)->getText();
        test::ModalAnswers::clickButton (modal, "Cancel");
    });
    answers.then (typeAndClick ("Chorus"));

    NotificationLog log;
    EXPECT_TRUE (invoke (CommandIDs::newVariation));
    // Variation 1 exists under the offered name even though the dialog was cancelled, so Cancel
    // refuses the renaming and not the variation.
    EXPECT_EQ (offered, rackSpace->getVariations()[1]->name);
    EXPECT_TRUE (offered.startsWith ("Variation"));
    // Without running the message loop here the log would still be empty.
    pumpMessages (50);
    EXPECT_TRUE (log.messages.contains (MSG_RACK_SPACE_CHANGED));
    EXPECT_TRUE (log.messages.contains (MSG_VARIATION_SWITCHED)) << "sent after a Cancel too";

    EXPECT_TRUE (invoke (CommandIDs::newVariation));
    // The cancelled variation keeps index 1, so the one named "Chorus" is at 2 and is made
    // current.
    EXPECT_EQ (rackSpace->getVariations()[2]->name, "Chorus");
    EXPECT_EQ (rackSpace->getCurrentVariation(), 2);
}

TEST_F (RackSpaceCommandsTest, ResettingSongPartsDropsOnlyTheValuesOnTheCurrentVariation)
{
    auto* rackSpace = show().getRackSpace (0);
    rackSpace->addVariation ("Other");
    // Makes variation 0 the current one explicitly, since the command works on whichever is
    // current.
    rackSpace->selectVariation (0, false, false);
    auto* song = setlists().getMasterList().createSong ("Song");

    // All parts start on rackspace 0, variation 0, with a stored snapshot. The checks below need a
    // new song to have at least three parts.
    for (auto* part : song->parts)
    {
        part->rackspace = 0;
        part->variation = 0;
        part->snapshot = std::make_unique<Preset> (rackSpace, "stored");
    }

    // The one part that must keep its snapshot: same rackspace, but not the current variation.
    song->parts[1]->variation = 1;
    test::ModalAnswers answers;
    answers.then (click ("OK"));

    EXPECT_TRUE (invoke (CommandIDs::resetSongPartsToVariation));
    EXPECT_EQ (song->parts[0]->snapshot, nullptr);
    EXPECT_NE (song->parts[1]->snapshot, nullptr) << "another variation of the same rackspace";
    EXPECT_EQ (song->parts[2]->snapshot, nullptr);
}

TEST_F (RackSpaceCommandsTest, NewRackspaceEndsWithItsPropertiesDialog)
{
    juce::String nameShown;
    test::ModalAnswers answers;
    // The name has to be read while the dialog is open, because the field is gone once Cancel
    // closes it.
    answers.then ([&nameShown] (juce::Component& modal)
    {
        nameShown = test::ModalAnswers::find<juce::TextEditor> (modal)->getText();
        test::ModalAnswers::clickButton (modal, "Cancel");
    });

    EXPECT_TRUE (invoke (CommandIDs::newRackspace));
    // Cancelling the properties doesn't undo the command: the new rackspace is there and active.
    ASSERT_EQ (show().getNumRackSpaces(), 2);
    EXPECT_EQ (show().getActiveIndex(), 1);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Rackspace Properties"));
    EXPECT_EQ (nameShown, show().getRackSpace (1)->getName());
}

} // namespace
} // namespace vux
