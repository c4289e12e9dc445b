// The rackspace navigator of the left pane and its tree, over the program's own show: the
// numbers and highlights of the rows, switching by clicks (Shift, a locked song), moving
// variations, importing dropped files, removing, and writing the current rackspace back into
// the saved show or restoring it from there.
#include "app/AppSettings.h"
#include "app/ModifierKeyState.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/window/LeftPane.h"
#include "ui/browser/RackSpacesTreeView.h"
#include "ui/browser/RacksAndVariations.h"
#include "widgets/SimpleProgressBar.h"

namespace vux
{
namespace
{
using test::click;

// These cases drive the navigator and its tree in a real main window and check the effect on the
// show. Clicks are played by selecting rows with a notification. The tree answers changes of the
// show through the message loop, so cases run it briefly before reading rows or highlights.
// Dialogs are modal: their answers are queued before the command that opens them. The modifier
// source and the tree's pause function are shared state, put back in TearDown().
class RackspaceBrowserTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Imports wait through this static function; an empty one keeps the cases fast.
        RackSpacesTreeView::pause = [] (int) {};
    }

    void TearDown() override
    {
        // A case may have installed a function that refers to its own local variables, so it must
        // not outlive the case.
        RackSpacesTreeView::pause = nullptr;
        setModifierKeySource (nullptr);
        MainWindowFixture::TearDown();
    }

    /** Rackspaces of these names without program changes, the first one active. */
    void addRackSpaces (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
        {
            const auto index = show().createNewRackSpace (true);
            show().getRackSpace (index)->name = name;
            // Clears the numbers, so a row shows an explicit one just where the case assigns it.
            show().clearProgramChanges (index);
        }

        // A failed ASSERT leaves this helper alone, not the calling test, which would carry on
        // without the refresh.
        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
        tree().refresh();
    }

    RacksAndVariations& navigator() { return panel().getLeftPane().getNavigator(); }
    RackSpacesTreeView& tree() { return navigator().getTree(); }

    // Looks the row up afresh on each call. A refresh rebuilds the items, so a pointer kept across
    // one would dangle.
    RackSpaceTreeViewItem* rackSpaceRow (int position)
    {
        return dynamic_cast<RackSpaceTreeViewItem*> (tree().getRootItem()->getSubItem (position));
    }

    static void setSetting (const char* key, bool value) { AppSettings::getInstance().userSettings->setValue (key, value); }
};

TEST_F (RackspaceBrowserTest, AnEmptyShowReadsNoRackSpaces)
{
    tree().refresh();
    ASSERT_EQ (tree().getRootItem()->getNumSubItems(), 0);

    // The text sits in the upper half only: everything else is the background.
    tree().setSize (300, 400);
    const auto picture = tree().createComponentSnapshot (tree().getLocalBounds());
    // The bottom left pixel serves as the background sample, so no text may be drawn there.
    const auto background = picture.getPixelAt (0, picture.getHeight() - 1);
    int textAbove = 0, textBelow = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y) != background)
                (y < picture.getHeight() / 2 ? textAbove : textBelow)++;

    // More than a few pixels are required, so that a stray mark does not count as text.
    EXPECT_GT (textAbove, 20);
    EXPECT_EQ (textBelow, 0);
}

TEST_F (RackspaceBrowserTest, RowsShowAutomaticExplicitAndSeveralProgramNumbers)
{
    addRackSpaces ({ "Piano", "Organ", "Pad" });
    show().getRackSpace (1)->addVariation ("Soft");
    // Assignments take rackspace, variation, program and bank, all counted from 0. Organ gets two
    // of them, one for each variation.
    show().assignProgramChange (1, 0, 10, 0, true);
    show().assignProgramChange (1, 1, 11, 0, true);
    show().getRackSpace (0)->addVariation ("Soft");
    show().assignProgramChange (0, 1, 20, 3, true);
    tree().refresh();

    EXPECT_EQ (rackSpaceRow (2)->getShownNumber(), "3") << "the third rackspace's own position";
    EXPECT_EQ (rackSpaceRow (1)->getShownNumber(), "*") << "two assignments";
    // Piano has a single assignment, program 20, and numbers are shown from 1 by default.
    EXPECT_EQ (rackSpaceRow (0)->getShownNumber(), "21");

    auto* soft = dynamic_cast<PresetTreeViewItem*> (rackSpaceRow (0)->getSubItem (1));
    ASSERT_NE (soft, nullptr);
    EXPECT_EQ (soft->programNumber, 20);
    EXPECT_EQ (soft->bank, 3);
    // -1 stands for a variation with no number of its own.
    EXPECT_EQ (dynamic_cast<PresetTreeViewItem*> (rackSpaceRow (0)->getSubItem (0))->programNumber, -1);

    // The shown number is worked out when asked for, so no refresh is needed: position 2 now reads
    // "2" instead of "3".
    setSetting ("zeroBasedPC", true);
    EXPECT_EQ (rackSpaceRow (2)->getShownNumber(), "2");
    // The settings object is shared by the whole program, so the later cases need the default
    // back.
    setSetting ("zeroBasedPC", false);
}

TEST_F (RackspaceBrowserTest, TheActiveRackspaceIsOpenWithItsCurrentVariationSelected)
{
    addRackSpaces ({ "Piano", "Organ" });
    show().getRackSpace (1)->addVariation ("Soft");
    // Piano was active and therefore open; the switch must close its row as well as open Organ's.
    ASSERT_TRUE (show().switchToRackSpace (1, 1, false));
    // The switch itself does not touch the tree, which follows when the change message is
    // delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (rackSpaceRow (1)->isOpen());
    EXPECT_FALSE (rackSpaceRow (0)->isOpen());
    EXPECT_EQ (tree().getSelectedItem (0), rackSpaceRow (1)->getSubItem (1)) << "the tree follows the switch";
}

TEST_F (RackspaceBrowserTest, ShiftClickSwitchesNothingAPlainClickSwitches)
{
    addRackSpaces ({ "Piano", "Organ" });

    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); });
    // The notification makes the row react as it would to a click; without it just the highlight
    // would move.
    rackSpaceRow (1)->setSelected (true, true, juce::sendNotification);
    EXPECT_EQ (show().getActiveIndex(), 0);

    setModifierKeySource ([] { return juce::ModifierKeys(); });
    // The Shift click left Organ highlighted, and selecting a row that is already selected
    // notifies nothing. The refresh puts the highlight back on the active rackspace.
    tree().refresh();
    rackSpaceRow (1)->setSelected (true, true, juce::sendNotification);
    EXPECT_EQ (show().getActiveIndex(), 1);
}

TEST_F (RackspaceBrowserTest, ALockedSongInSetlistModeRefusesRackspaceAndVariationChanges)
{
    addRackSpaces ({ "Piano", "Organ" });
    show().getRackSpace (0)->addVariation ("Soft");
    show().getRackSpace (0)->selectVariation (0, false, false);
    tree().refresh();
    // The lock counts when setlist mode is on and the locked song is the active one, so all three
    // are set up here.
    Globals::getInstance().setSetlistMode (true);
    auto& master = setlists().getMasterList();
    master.createSong ("Locked")->locked = true;
    master.activeSong = 0;

    rackSpaceRow (1)->setSelected (true, true, juce::sendNotification);
    EXPECT_EQ (show().getActiveIndex(), 0);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "the fading message";

    // The same refusal has to hold one level down, for a variation of the rackspace that is
    // already active.
    rackSpaceRow (0)->getSubItem (1)->setSelected (true, true, juce::sendNotification);
    EXPECT_EQ (show().getRackSpace (0)->getCurrentVariation(), 0);

    // The highlight is put back later, through the message loop, not inside the refused click.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (tree().getSelectedItem (0), rackSpaceRow (0)->getSubItem (0)) << "the highlight went back";

    // The same click now works, which shows that the lock alone had stopped it.
    master.songs[0]->locked = false;
    rackSpaceRow (0)->getSubItem (1)->setSelected (true, true, juce::sendNotification);
    EXPECT_EQ (show().getRackSpace (0)->getCurrentVariation(), 1);
}

TEST_F (RackspaceBrowserTest, MovingTheVariationAfterTheCurrentOneToTheFrontKeepsItCurrent)
{
    addRackSpaces ({ "Piano" });
    auto* rackSpace = show().getRackSpace (0);
    rackSpace->getVariations()[0]->name = "A";
    rackSpace->addVariation ("B");
    rackSpace->addVariation ("C");
    rackSpace->selectVariation (1, false, false);
    // Variation 2, which is C, gets program 7, so the number can be followed through the move.
    show().assignProgramChange (0, 2, 7, 0, true);

    // Moves index 2 to 0: A, B, C becomes C, A, B. The current index must go from 1 to 2 to stay
    // on B.
    RackSpacesTreeView::moveVariation (show(), 0, 2, 0);

    EXPECT_EQ (rackSpace->getVariations()[0]->name, "C");
    EXPECT_EQ (rackSpace->getVariations()[rackSpace->getCurrentVariation()]->name, "B");
    EXPECT_EQ (show().getProgramChangeForVariation (0, 0), 7) << "the number goes with its variation";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* selected = dynamic_cast<PresetTreeViewItem*> (tree().getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->variationIndex, 2) << "the highlight stays on B";
}

TEST_F (RackspaceBrowserTest, AVariationIsDroppedOnlyWithinItsOwnRackspace)
{
    addRackSpaces ({ "Piano", "Organ" });
    auto* piano = show().getRackSpace (0);
    piano->getVariations()[0]->name = "A";
    piano->addVariation ("B");
    piano->addVariation ("C");
    show().getRackSpace (1)->addVariation ("Soft");
    tree().refresh();

    // A move announces itself and the tree rebuilds, closing every rackspace but the active
    // one: the announcements are let in before the second rackspace is opened.
    const auto openOrgan = [this]
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        rackSpaceRow (1)->setOpen (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };
    // Describes a drag held over the middle of the target's row. The position is fixed when this
    // is called, so the row must be visible and the layout settled by then.
    const auto onto = [this] (const char* description, juce::TreeViewItem& target)
    {
        return juce::DragAndDropTarget::SourceDetails (description, &tree(), target.getItemPosition (true).getCentre());
    };

    openOrgan();
    // The selected row is the one being dragged. No notification is sent, so picking it up does
    // not also switch to it.
    rackSpaceRow (0)->getSubItem (0)->setSelected (true, true, juce::dontSendNotification);
    const auto otherRackspace = onto ("PRESET", *rackSpaceRow (1)->getSubItem (1));
    EXPECT_FALSE (tree().isInterestedInDragSource (otherRackspace)) << "no drop line on another rackspace's variation";
    // Dropped in spite of the refusal: the drop has to check for itself and not rely on the drag
    // having been turned away.
    tree().itemDropped (otherRackspace);
    EXPECT_EQ (piano->getVariations()[0]->name, "A");
    EXPECT_EQ (show().getRackSpace (1)->getVariations().size(), 2);

    const auto sameRackspace = onto ("PRESET", *rackSpaceRow (0)->getSubItem (2));
    EXPECT_TRUE (tree().isInterestedInDragSource (sameRackspace));
    tree().itemDropped (sameRackspace);
    // A is dropped on C at index 2, so A, B, C becomes B, C, A.
    EXPECT_EQ (piano->getVariations()[2]->name, "A");

    // The successful move rebuilt the tree and closed Organ, so its row has to be opened again
    // before it can be a target.
    openOrgan();
    rackSpaceRow (0)->setSelected (true, true, juce::dontSendNotification);
    EXPECT_FALSE (tree().isInterestedInDragSource (onto ("RACKSPACE", *rackSpaceRow (1)->getSubItem (0))))
        << "a rackspace dragged onto a variation";
}

TEST_F (RackspaceBrowserTest, DroppedFilesEndingInRackspaceAreImportedOthersSkipped)
{
    addRackSpaces ({ "Piano" });
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    juce::StringArray paths;

    for (auto name : { "one.rackspace", "two.RACKSPACE", "three.rackspace" })
    {
        paths.add (folder.getFile().getChildFile (name).getFullPathName());
        // All three files hold a valid rackspace, so a skipped one was skipped for its name alone.
        ASSERT_TRUE (show().getRackSpace (0)->saveDocument (juce::File (paths.strings.getLast())).wasOk());
    }

    int pauses = 0;
    // Replaces the empty pause with one that adds up the requested waits instead of waiting.
    RackSpacesTreeView::pause = [&pauses] (int milliseconds) { pauses += milliseconds; };

    EXPECT_TRUE (tree().isInterestedInFileDrag (paths));
    // One matching file is enough for the drag to be accepted. The upper case ending does not
    // match, so that file alone is refused.
    EXPECT_FALSE (tree().isInterestedInFileDrag ({ paths[1] }));
    tree().filesDropped (paths, 10, 10);

    // The original and two imports; two.RACKSPACE was passed over.
    EXPECT_EQ (show().getNumRackSpaces(), 3);
    // The progress is measured against the three dropped paths, not against the two that were
    // imported.
    EXPECT_NEAR (tree().getImportProgress(), 2.0 / 3.0, 1.0e-9);
    EXPECT_EQ (pauses, 200);

    Globals::getInstance().setSetlistMode (true);
    EXPECT_FALSE (tree().isInterestedInFileDrag (paths)) << "setlist mode takes no files";
}

//==============================================================================
TEST_F (RackspaceBrowserTest, RemovingARackspaceUsedBySongsNamesTheFirstAndCountsTheRest)
{
    addRackSpaces ({ "Piano", "Organ" });
    // The removal acts on the current rackspace, so Organ has to be active first.
    ASSERT_TRUE (show().switchToRackSpace (1, -1, false));

    for (auto name : { "First", "Second", "Third" })
        for (auto* part : setlists().getMasterList().createSong (name)->parts)
            part->rackspace = 1;

    juce::String question;
    test::ModalAnswers answers;
    // One answer is queued for each of the two removals: the first says No, the second Yes.
    answers.then ([&question] (juce::Component& modal)
    {
        // The text has to be read before the button is clicked, because the click closes the
        // dialog.
        question = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "No");
    });
    answers.then (click ("Yes"));

    RacksAndVariations::removeCurrentRackspace (window->getServices());
    // Three songs use index 1: the first is named and 3 - 1 = 2 are counted.
    EXPECT_EQ (question, "Are you sure you want to remove 'Organ' ?\nThis rackspace is used in song 'First' and 2 more song(s)!");
    EXPECT_EQ (show().getNumRackSpaces(), 2) << "No keeps it";

    RacksAndVariations::removeCurrentRackspace (window->getServices());
    EXPECT_EQ (show().getNumRackSpaces(), 1);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Remove rackspace?", "Remove rackspace?"));
}

TEST_F (RackspaceBrowserTest, TheOnlyVariationCannotBeRemoved)
{
    addRackSpaces ({ "Piano" });
    test::ModalAnswers answers;
    // The confirmation comes first and the refusal after it, so even a Yes must leave the
    // variation in place.
    answers.then (click ("Yes"));
    answers.then (click ("OK"));

    RacksAndVariations::removeCurrentVariation (window->getServices());
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Remove variation?", "Cannot remove all variation"));
    EXPECT_EQ (show().getRackSpace (0)->getVariations().size(), 1);
}

TEST_F (RackspaceBrowserTest, TheMenuOffersRevertAndSaveOnlyWithACurrentRackspace)
{
    // Collects the enabled entries among items 5 and 6, the two that depend on a current
    // rackspace. The flag passed in decides, whatever the show holds.
    const auto enabledItems = [this] (bool hasCurrent)
    {
        juce::StringArray enabled;
        auto menu = RacksAndVariations::createMenu (window->getServices(), hasCurrent);

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().isEnabled && items.getItem().itemID >= 5 && items.getItem().itemID <= 6)
                enabled.add (items.getItem().text);

        return enabled;
    };

    EXPECT_TRUE (enabledItems (false).isEmpty());
    EXPECT_EQ (enabledItems (true),
               juce::StringArray ("Revert rackspace to last saved version", "Save (update) rackspace to vux file"));
}

TEST_F (RackspaceBrowserTest, PredictiveLoadingProgressShowsOnTheBar)
{
    auto& bar = navigator().getProgressBar();
    navigator().showLoadingProgress (true, 0.5);
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getText(), "Predicting...");
    EXPECT_DOUBLE_EQ (bar.getProgress(), 0.5);
    // The bar takes its room from the tree, whose bottom edge now meets the bar's top.
    EXPECT_EQ (tree().getBottom(), bar.getY());

    navigator().showLoadingProgress (false, 1.0);
    EXPECT_FALSE (bar.isVisible());
    EXPECT_EQ (bar.getText(), "|-O-|");
    // With the bar hidden the tree gets the full height back, and the bar's text returns to its
    // idle form.
    EXPECT_EQ (tree().getBottom(), navigator().getHeight());
}

//==============================================================================
class SavedShowTest : public RackspaceBrowserTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because it creates the window and the show used below.
        RackspaceBrowserTest::SetUp();
        addRackSpaces ({ "Piano", "Organ", "Pad" });
        ASSERT_TRUE (show().switchToRackSpace (1, -1, false));
        // Saved before the cases change anything, so the file keeps the original tempo to compare
        // with or restore.
        ASSERT_TRUE (show().saveDocument (file.getFile()).wasOk());
        // Saving and reverting a rackspace work on the show's own file, and this says which one it
        // is.
        show().setFile (file.getFile());
    }

    juce::TemporaryFile file { ".vux" };
};

TEST_F (RackspaceBrowserTest, AnUnsavedShowIsNeitherWrittenNorRestored)
{
    addRackSpaces ({ "Piano" });
    test::ModalAnswers answers;
    // Saving uses up the first answer. Reverting needs two: its question, then the error, because
    // there is no file to read from.
    answers.then (click ("OK"));
    answers.then (click ("OK"));
    answers.then (click ("OK"));

    RacksAndVariations::saveCurrentRackspaceToFile (window->getServices());
    RacksAndVariations::revertCurrentRackspace (window->getServices());
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Vux not saved yet", "Are you sure?", "Error while restoring rackspace"));
}

TEST_F (SavedShowTest, SavingReplacesExactlyTheCurrentRackspacesElement)
{
    const auto before = juce::parseXML (file.getFile());
    show().getRackSpace (1)->bpm = 99.0f;
    // A second unsaved change, in a rackspace that is not current. It must stay out of the file.
    show().getRackSpace (0)->bpm = 77.0f;

    RacksAndVariations::saveCurrentRackspaceToFile (window->getServices());
    const auto after = juce::parseXML (file.getFile());
    // Stops here if the written file cannot be parsed, since the lines below dereference the
    // result.
    ASSERT_NE (after, nullptr);
    ASSERT_EQ (after->getNumChildElements(), before->getNumChildElements());
    juce::StringArray changed;

    for (int i = 0; i < after->getNumChildElements(); ++i)
        if (! after->getChildElement (i)->isEquivalentTo (before->getChildElement (i), false))
            changed.add (after->getChildElement (i)->getTagName() + " " + after->getChildElement (i)->getStringAttribute ("name"));

    EXPECT_EQ (changed, juce::StringArray ("RACKSPACE Organ"));
    EXPECT_DOUBLE_EQ (after->getChildElement (1)->getDoubleAttribute ("bpm"), 99.0);
    // The pattern matches names that begin like the show's own file, so a count of 1 is the show
    // itself.
    EXPECT_EQ (file.getFile().getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                   file.getFile().getFileNameWithoutExtension() + "*").size(), 1)
        << "no temporary file left beside the show";
}

TEST_F (SavedShowTest, ARenamedRackspaceOrADamagedFileWritesNothing)
{
    // The saved element is still called Organ, so the current rackspace has no counterpart in the
    // file to replace.
    show().getRackSpace (1)->name = "Renamed";
    // The whole text is compared, so rewriting the file with equivalent XML would fail too.
    const auto original = file.getFile().loadFileAsString();
    test::ModalAnswers answers;
    answers.then (click ("OK"));
    answers.then (click ("OK"));

    RacksAndVariations::saveCurrentRackspaceToFile (window->getServices());
    EXPECT_EQ (file.getFile().loadFileAsString(), original);

    // With the name matching again, the damaged file is the one remaining reason to refuse.
    show().getRackSpace (1)->name = "Organ";
    // The text breaks off inside the tag but still contains the right name. It must be left
    // exactly as it is.
    ASSERT_TRUE (file.getFile().replaceWithText ("<VUXRACK><RACKSPACE name=\"Organ\""));
    RacksAndVariations::saveCurrentRackspaceToFile (window->getServices());
    EXPECT_EQ (file.getFile().loadFileAsString(), "<VUXRACK><RACKSPACE name=\"Organ\"");
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Error while saving rackspace", "Error while saving rackspace"));
}

TEST_F (SavedShowTest, RevertingReadsTheShowsOwnFileAndKeepsTheRackspaceActive)
{
    // Another show opened last must not be what the rackspace comes back from.
    juce::TemporaryFile other (".vux");
    ASSERT_TRUE (other.getFile().replaceWithText ("<VUXRACK/>"));
    // This file holds no rackspace at all, so reading it by mistake could not bring Organ back.
    show().setLastDocumentOpened (other.getFile());

    auto* organ = show().getRackSpace (1);
    // The file still has 120, so the tempo shows whether the restore took place.
    organ->bpm = 99.0f;
    test::ModalAnswers answers;
    answers.then (click ("OK"));

    RacksAndVariations::revertCurrentRackspace (window->getServices());
    // The question is the one dialog seen; a failed restore would have added an error message.
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Are you sure?"));
    EXPECT_FLOAT_EQ (show().getRackSpace (1)->bpm, 120.0f);
    EXPECT_EQ (show().getRackSpace (1)->getName(), "Organ");
    // The restored rackspace has to take the old one's place, at the same index and still active.
    EXPECT_EQ (show().getActiveIndex(), 1);
    EXPECT_TRUE (show().getRackSpace (1)->isActive());
    EXPECT_FALSE (show().isLoading());
}

TEST_F (SavedShowTest, ARackspaceRemovedWhileTheQuestionIsOpenIsNotReplacedByTheNextOne)
{
    // Set after saving, so the file has 120 for each rackspace and a restore of the wrong one
    // would be visible.
    for (int i = 0; i < show().getNumRackSpaces(); ++i)
        show().getRackSpace (i)->bpm = 99.0f;

    test::ModalAnswers answers;
    // The removal runs while the question is open, after the command has started but before it is
    // confirmed. Pad then moves from index 2 to 1, so a command that trusted the old index would
    // overwrite it.
    answers.then ([this] (juce::Component& modal)
    {
        show().removeRackSpace (1);   // as OSC or a script might; "Pad" becomes current
        test::ModalAnswers::clickButton (modal, "OK");
    });

    RacksAndVariations::revertCurrentRackspace (window->getServices());
    // The command gives up silently: no error follows the question.
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Are you sure?"));
    ASSERT_EQ (show().getNumRackSpaces(), 2);

    for (int i = 0; i < show().getNumRackSpaces(); ++i)
        EXPECT_FLOAT_EQ (show().getRackSpace (i)->bpm, 99.0f) << show().getRackSpace (i)->getName() << " was not restored";

    // Giving up half way must not leave the show marked as loading.
    EXPECT_FALSE (show().isLoading());
}

} // namespace
} // namespace vux
