// The setlist tree over the program's own songs: its rows, what selecting, dragging and
// dropping rows does to the setlist, and the song part following rackspace switches.
#include "app/ModifierKeyState.h"
#include "ui/setlist/SetlistViewFixture.h"

namespace vux
{
namespace
{
// Checks the setlist tree, in which the root's children are the songs of the active setlist and
// each song's children are its parts. Tests change the songs, have the tree rebuilt directly or by
// a message, and then select rows or hand it drags as the user's mouse would. Selecting with
// notification acts on the setlist, while selecting without it only marks the row to be dragged.
// Drag tests depend on row positions, so they size the tree, rebuild it and run the pending
// messages before they aim at a row.
class SetlistTreeViewTest : public test::SetlistViewFixture
{
protected:
    void TearDown() override
    {
        // The key source is set through a free function and would otherwise stay in place for the
        // tests that follow.
        setModifierKeySource (nullptr);
        SetlistViewFixture::TearDown();
    }

    // The index must be within the root's children, since getSubItem gives a null pointer beyond
    // them. Looking the row up each time avoids holding one across a rebuild.
    juce::TreeViewItem& songRow (int index)   { return *tree().getRootItem()->getSubItem (index); }

    // Aims at the middle of the target row, so that row must already have been laid out. Nothing
    // in these details names the dragged row; the caller has to select it first.
    juce::DragAndDropTarget::SourceDetails dragOnto (const juce::String& description, juce::TreeViewItem& target)
    {
        const auto centre = target.getItemPosition (true).getCentre();
        return { description, &tree(), centre };
    }

    juce::StringArray songNames (const Setlist& setlist)
    {
        juce::StringArray names;

        for (auto* song : setlist.songs)
            names.add (song->songName);

        return names;
    }
};

TEST_F (SetlistTreeViewTest, RowsFollowTheActiveSetlistWithOnlyTheActiveSongOpen)
{
    tree().rebuild (false);
    EXPECT_EQ (tree().getRootItem()->getNumSubItems(), 0) << "the tree reads \"No Songs\"";

    makeSongs (master(), { "A", "B", "C" });
    master().activeSong = 1;
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_SETLIST_CHANGED);
    test::runPendingMessages();

    // An ASSERT, because songRow dereferences the row it looks up.
    ASSERT_EQ (tree().getRootItem()->getNumSubItems(), 3);
    EXPECT_EQ (songRow (1).getNumSubItems(), 3);
    EXPECT_TRUE (songRow (1).isOpen());
    EXPECT_FALSE (songRow (0).isOpen());
    EXPECT_TRUE (songRow (1).isSelected());
    // Three song rows plus the three parts of the open song make six; the root is not counted.
    EXPECT_EQ (tree().getNumRowsInTree(), 6);
}

TEST_F (SetlistTreeViewTest, SelectingASongRowEntersItUnlessShiftIsHeld)
{
    makeSongs (master(), { "A", "B", "C" });
    master().activeSong = 0;
    tree().rebuild (false);

    // Stands in for the real keyboard. It has to be set before the selection, whose handler runs
    // inside setSelected; for the same reason no message run is needed afterwards.
    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); });
    songRow (2).setSelected (true, true);
    EXPECT_EQ (master().activeSong, 0) << "Shift only selects";

    setModifierKeySource ([] { return juce::ModifierKeys(); });
    // Entering a song also makes its first part current.
    songRow (1).setSelected (true, true);
    EXPECT_EQ (master().activeSong, 1);
    EXPECT_EQ (master().getSong (1)->currentPart, 0);
}

TEST_F (SetlistTreeViewTest, SelectingAPartRowMakesThatPartCurrent)
{
    makeSongs (master(), { "A", "B" });
    master().activeSong = 0;
    tree().rebuild (false);

    songRow (0).getSubItem (2)->setSelected (true, true);
    EXPECT_EQ (master().getSong (0)->currentPart, 2);

    // The part rows of a closed song exist as well, so one can be selected without opening the
    // song.
    songRow (1).getSubItem (1)->setSelected (true, true);
    EXPECT_EQ (master().getSong (1)->currentPart, 1) << "the song need not be the active one";
    EXPECT_EQ (master().activeSong, 0);
}

TEST_F (SetlistTreeViewTest, DraggingASongOntoASongMovesIt)
{
    makeSongs (master(), { "A", "B", "C" });
    master().activeSong = 0;
    tree().setSize (300, 400);
    tree().rebuild (false);
    test::runPendingMessages();   // the tree places its rows on the message loop

    // Marks "A" as the dragged row without entering it, since no notification is sent.
    songRow (0).setSelected (true, true, juce::dontSendNotification);
    const auto details = dragOnto ("SONG", songRow (2));
    EXPECT_TRUE (tree().isInterestedInDragSource (details));
    // Asking for interest also records the row under the drag as the drop target; the drop clears
    // it again.
    EXPECT_EQ (tree().getDropTarget(), &songRow (2));

    tree().itemDropped (details);
    // The moved song takes the place of the one it was dropped on: "A" goes from index 0 to index
    // 2, and "B" and "C" move up.
    EXPECT_EQ (songNames (master()), juce::StringArray ({ "B", "C", "A" }));
    EXPECT_EQ (tree().getDropTarget(), nullptr);
}

TEST_F (SetlistTreeViewTest, APartMovesOnlyWithinItsOwnSong)
{
    makeSongs (master(), { "A", "B" });
    master().activeSong = 0;
    tree().setSize (300, 600);
    tree().rebuild (false);
    // Only the active song is opened by the rebuild, and the other song's parts need to be laid
    // out before a drag can aim at them.
    songRow (1).setOpen (true);
    test::runPendingMessages();

    auto& dragged = *songRow (0).getSubItem (0);
    dragged.setSelected (true, true, juce::dontSendNotification);

    const auto otherSong = dragOnto ("SONGPART", *songRow (1).getSubItem (2));
    EXPECT_FALSE (tree().isInterestedInDragSource (otherSong)) << "no indicator on another song's part";
    tree().itemDropped (otherSong);
    EXPECT_EQ (master().getSong (0)->parts[0]->songPartName, "Intro");
    EXPECT_EQ (master().getSong (1)->parts.size(), 3);

    // Fetched from the root again instead of reusing the earlier reference, so the step holds even
    // if the refused drop has rebuilt the rows.
    songRow (0).getSubItem (0)->setSelected (true, true, juce::dontSendNotification);
    tree().itemDropped (dragOnto ("SONGPART", *songRow (0).getSubItem (2)));
    // Dropped on "Chorus" at index 2, "Intro" takes that index and the order becomes Verse,
    // Chorus, Intro.
    EXPECT_EQ (master().getSong (0)->parts[2]->songPartName, "Intro");
}

TEST_F (SetlistTreeViewTest, OnlyExistingSongFilesWithTheExactExtensionAreTakenFromADrop)
{
    // createTempFile only picks an unused name; the folder itself has to be created.
    const auto folder = juce::File::createTempFile ("drop");
    folder.createDirectory();
    const auto lower = folder.getChildFile ("a.vxsong"), upper = folder.getChildFile ("b.VXSONG");
    lower.replaceWithText ("<SONGFILE/>");
    upper.replaceWithText ("<SONGFILE/>");

    juce::StringArray imported;
    // Replaces the import with a recorder, so the files need only exist and are not loaded as
    // songs.
    tree().importFiles = [&imported] (const juce::StringArray& paths) { imported = paths; };

    EXPECT_FALSE (tree().isInterestedInFileDrag ({ upper.getFullPathName() }));
    EXPECT_FALSE (tree().isInterestedInFileDrag ({ folder.getChildFile ("missing.vxsong").getFullPathName() }));
    // One acceptable file is enough to make the whole drag welcome.
    EXPECT_TRUE (tree().isInterestedInFileDrag ({ upper.getFullPathName(), lower.getFullPathName() }));

    // The drop filters the paths itself and does not rely on the interest check having been made
    // before.
    tree().filesDropped ({ upper.getFullPathName() }, 0, 0);
    EXPECT_TRUE (imported.isEmpty());
    tree().filesDropped ({ lower.getFullPathName() }, 0, 0);
    EXPECT_EQ (imported, juce::StringArray ({ lower.getFullPathName() }));
    // The checks above are EXPECTs, which do not leave the test, so the folder is removed even
    // when one of them fails.
    folder.deleteRecursively();
}

TEST_F (SetlistTreeViewTest, InSetlistModeAnUnlockedSongsPartFollowsAVariationSwitch)
{
    makeRackSpaces (2);
    makeSongs (master(), { "Song" });
    master().activeSong = 0;
    auto& song = *master().getSong (0);
    song.parts[0]->setRackspaceAndVariation (0, 0, true);
    Globals::getInstance().setSetlistMode (true);

    // The target differs from the part's starting values 0 and 0 in both numbers, so each is seen
    // to follow.
    ASSERT_TRUE (show().switchToRackSpace (1, 2, false));
    test::runPendingMessages();
    EXPECT_EQ (song.parts[0]->rackspace, 1);
    EXPECT_EQ (song.parts[0]->variation, 2);

    song.locked = true;
    // This switch must succeed too, otherwise the unchanged part would prove nothing about the
    // lock.
    ASSERT_TRUE (show().switchToRackSpace (0, 1, false));
    test::runPendingMessages();
    EXPECT_EQ (song.parts[0]->rackspace, 1) << "a locked song keeps its parts";
    EXPECT_EQ (song.parts[0]->variation, 2);
}

} // namespace
} // namespace vux
