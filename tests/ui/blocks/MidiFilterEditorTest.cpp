// The MIDI filter's editor: its rows painted from the block's table, the row menu that
// allows, blocks or maps a kind, the two buttons, and refreshes that come after it closed.
#include "ui/blocks/MidiFilterEditor.h"
#include "ui/blocks/MidiFilterEditorComponent.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "support/MessageLoop.h"
#include "support/SyntheticMouseEvent.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using CCListBox = MidiFilterEditorComponent::CCListBox;

// Opens the filter's editor on a block of its own and offers helpers for reading popup menus
// without showing them. Most tests drive the list directly, through applyMenuChoice or a replaced
// chooseFromMenu, and then compare the row's text and colour with the block's entry.
struct FilterEditor : ::testing::Test
{
    // Uses block, which is already constructed because it is declared before editor.
    FilterEditor() : editor (dynamic_cast<MidiFilterEditor*> (block.createEditorIfNeeded())) {}

    // Goes through the editor, so it must not be called once the editor has been reset.
    CCListBox& list() { return editor->getContent().getList(); }

    /** The items of a menu, by id, with their texts and whether they can be chosen. */
    static std::map<int, std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
    {
        std::map<int, std::pair<juce::String, bool>> items;

        // The true makes the iterator enter submenus as well, so the "Map to..." targets land in
        // the same map as the top-level items.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();

            // An ID of 0 belongs to entries that cannot be chosen, such as separators and submenu
            // headings.
            if (item.itemID != 0)
                items[item.itemID] = { item.text, item.isEnabled };
        }

        return items;
    }

    // Iterates without entering submenus, so only a submenu at the top level counts.
    static bool hasSubMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == name)
                return true;

        return false;
    }

    // Declared before the editor so that it is created first and destroyed last.
    MidiFilterProcessor block;
    std::unique_ptr<MidiFilterEditor> editor;
};

// Row order is the block's table order. Controller n is on row n + 5, so CC 7 is row 12; five rows
// come before the 128 controllers and the two note kinds after them: 5 + 128 + 2 = 135.
TEST_F (FilterEditor, AFreshBlockShowsEveryRowAllowed)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 450);
    EXPECT_EQ (editor->getHeight(), 450);
    EXPECT_EQ (list().getName(), "lbCCMessages");
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (8, 56, 432, 352));
    EXPECT_EQ (editor->getContent().getAllowAllButton().getBounds(), juce::Rectangle<int> (360, 416, 80, 24));
    EXPECT_EQ (editor->getContent().getBlockAllButton().getBounds(), juce::Rectangle<int> (272, 416, 80, 24));

    ASSERT_EQ (list().getNumRows(), 135);

    for (int row = 0; row < 135; ++row)
    {
        EXPECT_TRUE (list().getRowText (row).endsWith (" - Allowed")) << row;
        EXPECT_EQ (list().getRowColour (row), juce::Colour (0xff006400)) << row;
    }

    EXPECT_EQ (list().getRowText (0), "Pitchbend - Allowed");
    EXPECT_EQ (list().getRowText (12), "CC# 7 Volume - Allowed");
    EXPECT_EQ (list().getRowText (133), "NoteOn - Allowed");
    EXPECT_EQ (list().getRowText (134), "NoteOff - Allowed");
}

// Takes row 12 through blocked, mapped and allowed, checking the row, the block and what a
// parameter listener hears at each change.
TEST_F (FilterEditor, ClickingARowBlocksOrMapsItsKind)
{
    std::vector<float> heard;
    // Records only the changes of parameter 12, in the order they arrive.
    struct Listener : juce::AudioProcessorListener
    {
        std::vector<float>& values;
        explicit Listener (std::vector<float>& v) : values (v) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == 12)
                values.push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } listener (heard);
    block.addListener (&listener);

    list().applyMenuChoice (12, CCListBox::blockItem);
    EXPECT_EQ (list().getRowText (12), "CC# 7 Volume - Blocked");
    EXPECT_EQ (list().getRowColour (12), juce::Colour (0xff8b0000));
    EXPECT_EQ (block.getParameterValue (12), 1.0f);
    EXPECT_EQ (block.getParameterValueText (12), "Blocked");

    // "Map to..." controller 11: kind 16, item 17.
    list().applyMenuChoice (12, 17);
    // An entry of 0 means allowed, so a mapping is stored as the target kind plus one: kind 16
    // becomes 17, which is also its menu item ID.
    EXPECT_EQ (block.getEntry (12), 17);
    EXPECT_EQ (list().getRowText (12), "CC# 7 Volume -> " + block.getParameterNameOf (16));
    EXPECT_EQ (list().getRowColour (12), juce::Colour (123, 182, 33));
    // Kept for the comparison with the listener's record, as the next choices overwrite it.
    const auto mappedValue = block.getParameterValue (12);

    // Cancel, or a dismissed menu, changes nothing.
    for (const auto nothing : { CCListBox::cancelItem, 0 })
        list().applyMenuChoice (12, nothing);
    EXPECT_EQ (block.getEntry (12), 17);

    list().applyMenuChoice (12, CCListBox::allowItem);
    EXPECT_EQ (block.getEntry (12), 0);

    // Three changes, three notifications: block, map and allow. The two choices that changed
    // nothing must not notify.
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_EQ (heard[0], 1.0f);
    EXPECT_EQ (heard[1], mappedValue) << "the listeners hear what the parameter reads";
    EXPECT_EQ (heard[2], block.getParameterValue (12));
    // The listener is a local and the block belongs to the fixture, which outlives the test body,
    // so it is detached here.
    block.removeListener (&listener);
}

// A row for a single kind offers a submenu of targets; rows 4, 133 and 134 offer only the three
// basic choices.
TEST_F (FilterEditor, TheRowMenuOffersMappingOnlyForSingleKinds)
{
    const auto controllerMenu = list().createRowMenu (12);
    EXPECT_TRUE (hasSubMenu (controllerMenu, "Map to..."));

    const auto items = itemsOf (controllerMenu);
    EXPECT_EQ (items.at (CCListBox::allowItem).first, "Allow");
    EXPECT_EQ (items.at (CCListBox::blockItem).first, "Block");
    EXPECT_EQ (items.at (CCListBox::cancelItem).first, "Cancel");

    for (int kind = 0; kind < 135; ++kind)
    {
        // Target items are numbered kind + 1, which keeps ID 0 free for a dismissed menu. A
        // missing item makes at() throw and fails the test.
        const auto& [text, enabled] = items.at (kind + 1);
        EXPECT_EQ (text, block.getParameterNameOf (kind));
        // All kinds are listed, but 2, 4, 133 and 134 are disabled and cannot be mapped to.
        EXPECT_EQ (enabled, kind != 2 && kind != 4 && kind != 133 && kind != 134) << kind;
    }

    for (const auto row : { 4, 133, 134 })
    {
        const auto menu = list().createRowMenu (row);
        EXPECT_FALSE (hasSubMenu (menu, "Map to...")) << row;
        // Allow, Block and Cancel; submenu items would be counted too.
        EXPECT_EQ (itemsOf (menu).size(), 3u) << row;
    }
}

TEST_F (FilterEditor, AClickOnARowAsksTheMenuAndSelectsTheRow)
{
    // Stands in for showing the menu and returns the choice at once.
    list().chooseFromMenu = [] (const juce::PopupMenu&) { return CCListBox::blockItem; };
    editor->setVisible (true);
    // The true asks for the position relative to the list itself, which is the component the mouse
    // event is made for.
    const auto row = list().getRowPosition (3, true);
    list().listBoxItemClicked (3, test::mouseEventAt (list(), row.getCentre().toFloat()));
    EXPECT_EQ (list().getSelectedRow(), 3);
    EXPECT_EQ (block.getEntry (3), MidiFilterProcessor::blockedValue);
}

// Closes the editor from inside the menu callback, so listBoxItemClicked resumes after its own
// list has been deleted. It has to notice that before it touches the list or applies the choice.
TEST_F (FilterEditor, AChoiceMadeAfterTheEditorClosedChangesNothing)
{
    // The window closes while the row menu is open; the choice then comes back to nothing.
    list().chooseFromMenu = [this] (const juce::PopupMenu&)
    {
        // This deletes the list that is waiting for the answer, so only a constant is returned
        // afterwards.
        editor.reset();
        return CCListBox::blockItem;
    };
    // Taken beforehand, because list() would go through an editor that no longer exists once the
    // callback has run.
    auto& clicked = list();
    clicked.listBoxItemClicked (3, test::mouseEventAt (clicked, {}));
    // Shows that the callback really ran; otherwise the unchanged entry below would prove nothing.
    EXPECT_TRUE (editor == nullptr);
    EXPECT_EQ (block.getEntry (3), 0);
}

TEST_F (FilterEditor, BlockAllThenAllowAllLeavesEveryEntryAllowed)
{
    editor->getContent().getBlockAllButton().triggerClick();
    // The click is only posted, so it has to be delivered before the entries are read.
    test::runPendingMessages();

    // An assertion ends the test at the first wrong entry instead of reporting up to 135 of them.
    for (int entry = 0; entry < 135; ++entry)
        ASSERT_EQ (block.getEntry (entry), MidiFilterProcessor::blockedValue) << entry;

    editor->getContent().getAllowAllButton().triggerClick();
    test::runPendingMessages();

    for (int entry = 0; entry < 135; ++entry)
        ASSERT_EQ (block.getEntry (entry), 0) << entry;
}

// The write comes from another thread and its refresh is still pending when the editor closes.
TEST_F (FilterEditor, ARefreshArrivingAfterTheEditorClosedDoesNothing)
{
    std::thread ([&] { block.setParameterValue (12, 1.0f); }).join();
    editor.reset();
    EXPECT_EQ (block.getActiveEditor(), nullptr);
    test::runPendingMessages();
    // Only the refresh is dropped; the parameter change itself stays in the block.
    EXPECT_EQ (block.getEntry (12), MidiFilterProcessor::blockedValue);
}

} // namespace
} // namespace vux
