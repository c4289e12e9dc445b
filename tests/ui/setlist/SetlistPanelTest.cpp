// The setlist panel in the real main window: its chooser, its layout with and without the
// rackspace list and the loading bar, the song lock, the "More..." menu and song removal.
#include "setlist/SongRemoval.h"
#include "ui/common/CommandIDs.h"
#include "ui/setlist/SetlistViewFixture.h"
#include "widgets/SimpleProgressBar.h"

namespace vux
{
namespace
{
// Works on the setlist panel inside the running main window and compares what it shows with what
// reaches the setlists, songs and settings. A test prepares setlists and songs through the
// fixture, acts on a control, a panel method or a menu result, and then reads both sides. Button
// clicks and broadcast messages are queued, so the pending messages have to run before their
// effect can be read. Confirmation boxes are answered by callbacks that must be registered before
// the call that opens the box.
class SetlistPanelTest : public test::SetlistViewFixture
{
protected:
    // Writes each entry as "text=id", so one comparison covers order, names and ids together, as
    // in "Alpha=4".
    juce::StringArray chooserItems()
    {
        juce::StringArray items;
        auto& box = setlistPanel().cbSetlists;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

        return items;
    }

    /** The enabled state of the menu's items by text; submenus count as items. */
    static std::map<juce::String, bool> menuItems (const juce::PopupMenu& menu)
    {
        // Reading an absent text with [] gives false, just like a disabled item; only count()
        // tells the two apart. Items with the same text share one entry, which keeps the state of
        // the last.
        std::map<juce::String, bool> items;

        // Without the iterator's second argument it does not go into submenus, so a submenu counts
        // by its own title only.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items[it.getItem().text] = it.getItem().isEnabled;

        return items;
    }
};

TEST_F (SetlistPanelTest, TheChooserListsTheMasterListFirstThenTheOthersByCharacterCode)
{
    EXPECT_EQ (chooserItems(), juce::StringArray ({ "All Songs=1" }));

    for (auto name : { "beta", "Zulu", "Alpha" })
        setlists().createSetlist (name);

    setlists().getSetlist (1)->name = "Zulu";   // two alike names, as a show file may hold
    setlists().selectSetlist (3);
    test::runPendingMessages();

    // The ids come from the setlist index and the order from the name. "Alpha" was created third
    // after the master list, so it has index 3 and id 4, yet it is listed second.
    EXPECT_EQ (chooserItems(), juce::StringArray ({ "All Songs=1", "Alpha=4", "Zulu=2", "Zulu=3" }))
        << "capitals first; an equal name after the one already there";
    EXPECT_EQ (setlistPanel().cbSetlists.getSelectedId(), 4);

    setlists().getSetlist (1)->name = "beta";
    // The name was written straight to the setlist, so the test asks for the refill itself.
    setlistPanel().updateSetlistChooser();
    // "beta" now comes last because 'b' (98) is greater than 'Z' (90). It keeps id 2, since its
    // index is still 1.
    EXPECT_EQ (chooserItems(), juce::StringArray ({ "All Songs=1", "Alpha=4", "Zulu=3", "beta=2" }));

    // The synchronous notification runs the change handler before the call returns, so the active
    // setlist can be checked at once.
    setlistPanel().cbSetlists.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (setlists().getActiveSetlistIndex(), 1) << "ids are setlist index + 1";
    EXPECT_EQ (SetlistPanel::getChosenSetlistItemId(), 2);
}

TEST_F (SetlistPanelTest, HidingTheRackspaceListMovesTheHeaderToTheBottomAndIsRemembered)
{
    auto& panel = setlistPanel();
    panel.setSize (300, 600);
    // With the list shown, the header sits 57 pixels below half the height, at 357. The list
    // starts 32 pixels further down, at 389, and fills the remaining 211 pixels to the bottom
    // edge.
    EXPECT_EQ (panel.lblLocked.getY(), 300 + 57);
    EXPECT_EQ (panel.pnlRackSpaces->getBounds(), juce::Rectangle<int> (0, 389, 300, 211));

    panel.btnShowHideRackspaces.triggerClick();
    test::runPendingMessages();   // a click arrives through the message loop
    EXPECT_TRUE (panel.isRackspaceListMinimized());
    // With the list hidden, the header takes the last 28 pixels and the song tree grows down to 2
    // pixels above it, at 570.
    EXPECT_EQ (panel.lblLocked.getY(), 600 - 28);
    EXPECT_EQ (panel.pnlRackSpaces->getHeight(), 0);
    EXPECT_EQ (panel.pnlSongs->getBottom(), 600 - 28 - 2);
    // The default passed here is false, so a true must come from the stored value. The file's text
    // is checked as well, because the value in memory does not show that it was saved.
    EXPECT_TRUE (settings().getBoolValue ("setlistRackspacesMinimized", false));
    EXPECT_TRUE (settings().getFile().loadFileAsString().contains ("setlistRackspacesMinimized"))
        << "written to the file at once";

    settings().setValue ("dynamicLoading", true);
    panel.updateDynamicLoadingUI (false);
    // The loading bar takes the lowest 24 pixels and pushes the header up by as much: 28 + 24 = 52
    // pixels from the bottom.
    EXPECT_EQ (panel.lblLocked.getY(), 600 - 52);
    EXPECT_EQ (panel.progressBar->getBounds(), juce::Rectangle<int> (0, 600 - 24, 300, 24));

    panel.btnShowHideRackspaces.triggerClick();
    test::runPendingMessages();
    // Once the list is back, the header returns to 357 in spite of the bar. The bar's 24 pixels
    // are taken from the list, which now ends at 576 instead of 600.
    EXPECT_EQ (panel.lblLocked.getY(), 357);
    EXPECT_EQ (panel.progressBar->getY(), 600 - 24);
    EXPECT_EQ (panel.pnlRackSpaces->getBottom(), 600 - 24);
}

TEST_F (SetlistPanelTest, PredictiveLoadingProgressIsClampedAndLabelled)
{
    auto& panel = setlistPanel();
    panel.updateDynamicLoadingUI (true);
    // An ASSERT, because the next lines call the callback and could not do so if it were empty.
    ASSERT_NE (show().dynamicLoadingProgressCallback, nullptr);

    // The first argument shows or hides the bar and picks its text; the second is the progress,
    // held within 0 to 1. So -0.5 arrives as 0.0, and 3.0 below as 1.0.
    show().dynamicLoadingProgressCallback (true, -0.5);
    EXPECT_TRUE (panel.progressBar->isVisible());
    EXPECT_EQ (panel.progressBar->getText(), "Predicting...");
    EXPECT_EQ (panel.progressBar->getProgress(), 0.0);

    // Text and progress are updated even though this call hides the bar.
    show().dynamicLoadingProgressCallback (false, 3.0);
    EXPECT_FALSE (panel.progressBar->isVisible());
    EXPECT_EQ (panel.progressBar->getText(), "|-O-|");
    EXPECT_EQ (panel.progressBar->getProgress(), 1.0);
}

TEST_F (SetlistPanelTest, TheLockButtonTogglesTheCurrentSongAndShowsItsState)
{
    auto& panel = setlistPanel();
    panel.btnLock.triggerClick();   // no song: nothing happens
    // The click above and this message are both still queued; the run below handles them while
    // there is no song.
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_SONG_CHANGED);
    test::runPendingMessages();
    EXPECT_FALSE (panel.btnLock.isVisible());
    EXPECT_EQ (panel.lblLocked.getText(), "");

    makeSongs (master(), { "One" });
    master().activeSong = 0;
    // The click is handled in the message run, so the active song has to be set before that.
    panel.btnLock.triggerClick();
    test::runPendingMessages();
    EXPECT_TRUE (master().getSong (0)->locked);
    EXPECT_EQ (panel.lblLocked.getText(), "Rackspaces locked");
    EXPECT_TRUE (panel.btnLock.getToggleState());
    // Locking counts as a change to the show, so the show must ask to be saved.
    EXPECT_TRUE (show().hasChangedSinceSaved());

    panel.btnLock.triggerClick();
    test::runPendingMessages();
    EXPECT_FALSE (master().getSong (0)->locked);
    EXPECT_EQ (panel.lblLocked.getText(), "Rackspaces");
}

TEST_F (SetlistPanelTest, RemovingFromTheMasterListAsksThePermanentQuestion)
{
    auto* gig = setlists().createSetlist ("Gig");
    makeSongs (*gig, { "Keep", "Drop" });
    // A song created in another setlist also enters the master list, so "Drop" is found there at
    // index 1.
    auto* drop = master().getSong (1);

    test::ModalAnswers answers;
    juce::String question;
    // The removal returns only after its question is answered, so the answer has to be waiting
    // beforehand. It copies the text before the click closes the box.
    answers.then ([&question] (juce::Component& modal)
    {
        question = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });

    setlists().selectSetlist (0);
    master().activeSong = 1;
    // The second argument is false, yet the question is the permanent one, because the master list
    // is active.
    EXPECT_TRUE (removeSongWithConfirmation (drop, false));
    EXPECT_EQ (question, "Are you sure you want to permanently delete this song from all setlists?");
    EXPECT_EQ (master().getNumSongs(), 1);
    EXPECT_EQ (gig->getNumSongs(), 1) << "gone from every setlist";
}

TEST_F (SetlistPanelTest, TheMoreMenuOffersTheSetlistAndSongEntries)
{
    auto& panel = setlistPanel();
    auto items = menuItems (panel.createMoreMenu());

    for (auto text : { "Add new setlist", "Remove current setlist", "Duplicate current setlist", "Rename current setlist",
                       "Add songs to this setlist...", "Export all setlist songs to a folder...", "Create vux from setlist...",
                       "Find song...", "Create new song", "Duplicate current song", "Import song(s)...",
                       "Export current song...", "Remove selected song", "Lock/Unlock selected song",
                       "Quick jump to a rackspace/variation...", "Add new song part", "Remove active song part",
                       "Push song part changes to Rackspace", "Bulk reset to new rackspace/variation..." })
        EXPECT_EQ (items.count (text), 1u) << text;

    // At this point there is neither a song nor a second setlist, so both entries have nothing to
    // work on.
    EXPECT_FALSE (items["Remove selected song permanently"]) << "no current song";
    EXPECT_FALSE (items["Add this song to setlist"]);

    // Adding to a setlist needs a current song and a target other than the master list and the
    // active setlist. Selecting the master list again leaves "Gig" as that target.
    setlists().createSetlist ("Gig");
    makeSongs (master(), { "One" });
    setlists().selectSetlist (0);
    master().activeSong = 0;
    // A menu holds the states from the moment it was built, so a new one is needed after the
    // changes.
    items = menuItems (panel.createMoreMenu());
    EXPECT_TRUE (items["Remove selected song permanently"]);
    EXPECT_TRUE (items["Add this song to setlist"]);
}

TEST_F (SetlistPanelTest, AddToSetlistGoesToTheChosenSetlistEvenWhenTwoShareAName)
{
    auto* first = setlists().createSetlist ("Gig");
    auto* second = setlists().createSetlist ("Gig");
    second->name = "Gig";   // a show file may hold two alike names
    makeSongs (master(), { "One" });
    setlists().selectSetlist (0);
    master().activeSong = 0;

    auto& panel = setlistPanel();
    const auto menu = panel.createMoreMenu();
    juce::StringArray targets;

    // The true makes the iterator enter submenus, where the target setlists are.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID >= 6 && it.getItem().itemID < 10006)   // the submenu's results, not commands
            targets.add (it.getItem().text + "=" + juce::String (it.getItem().itemID));

    EXPECT_EQ (targets, juce::StringArray ({ "Gig=6", "Gig=7" })) << "every setlist but the master list and the active one";

    // Result 7 belongs to the second "Gig". A lookup by name would also match the first, so the
    // counts 0 and 1 show that the target is told apart by its id.
    panel.performMoreMenuResult (7);
    EXPECT_EQ (first->getNumSongs(), 0);
    EXPECT_EQ (second->getNumSongs(), 1);
}

TEST_F (SetlistPanelTest, RemovePermanentlyFromTheMenuDeletesTheSongEverywhere)
{
    auto* gig = setlists().createSetlist ("Gig");
    makeSongs (*gig, { "Only" });
    // The active setlist is "Gig", not the master list, and still result 5 has to empty both.
    setlists().selectSetlist (1);
    gig->activeSong = 0;

    test::ModalAnswers answers;
    answers.then (test::click ("OK"));
    setlistPanel().createMoreMenu();
    setlistPanel().performMoreMenuResult (5);

    EXPECT_EQ (gig->getNumSongs(), 0);
    EXPECT_EQ (master().getNumSongs(), 0);
}

} // namespace
} // namespace vux
