// The script code editor: indentation while typing, placeholders and Tab, templates, the
// helper panel, the context menu and the auto-declare section, and the error band.
#include "ui/script/CodeEditorTab.h"
#include "ui/script/CodeTemplates.h"
#include "ui/script/ScriptHelperPanel.h"
#include "ui/script/VXCodeEditorComponent.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using Position = juce::CodeDocument::Position;

struct Editor : ::testing::Test
{
    Editor() { tab.setSize (600, 400); }

    VXCodeEditorComponent& editor() { return tab.getEditor(); }
    juce::CodeDocument& document() { return tab.getDocument(); }

    /** Loads the text and puts the caret at the end of the line. */
    void load (const juce::String& text, int caretLine)
    {
        editor().loadContent (text);
        editor().moveCaretTo (Position (document(), caretLine, std::numeric_limits<int>::max()), false);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            editor().keyPressed (juce::KeyPress (c, 0, c));
    }

    void press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    {
        editor().keyPressed (juce::KeyPress (keyCode, mods, c));
    }

    juce::String caretLineText() { return editor().getCaretPos().getLineText().removeCharacters ("\r\n"); }
    int caretColumn() { return editor().getCaretPos().getIndexInLine(); }
    juce::String selection()
    {
        return document().getTextBetween (editor().getSelectionStart(), editor().getSelectionEnd());
    }

    CodeEditorTab tab { nullptr };
};

TEST_F (Editor, ReturnIndentsAsTheBlockStructureAsks)
{
    const struct { const char* text; int line; const char* lineAfter; int column; } cases[] = {
        { "    if x", 0, "", 8 },
        { "    If x", 0, "", 4 },
        { "for i = 0; i < 3; i = i + 1 do", 0, "", 4 },
        { "if x\r\n    then", 1, "", 8 },
        { "if x\r\n    then\r\n        y = 1\r\n        end", 3, "", 0 },
        { "for i = 0; i < 3; i = i + 1 do\r\n    y = 1\r\n    end", 2, "", 0 },
        { "if x\r\n    Then\r\n        y = 1\r\n        end", 3, "", 4 },
        { "   end", 0, "", 3 },
        { "x = 1 {", 0, "", 4 },
    };

    for (const auto& c : cases)
    {
        load (c.text, c.line);
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (caretLineText(), juce::String (c.lineAfter) + juce::String::repeatedString (" ", c.column)) << c.text;
        EXPECT_EQ (caretColumn(), c.column) << c.text;
    }

    // The "end" line itself moved under its "if".
    load ("if x\r\n    then\r\n        y = 1\r\n        end", 3);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (document().getLine (3).removeCharacters ("\r\n"), "end");
}

TEST_F (Editor, ReturnDropsTheSpacesAfterTheCaret)
{
    load ("    x = 1      y", 0);
    editor().moveCaretTo (Position (document(), 0, 9), false);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (document().getAllContent(), "    x = 1\r\n    y");
}

TEST_F (Editor, BracesOnBlankLinesTakeTheBlockColumn)
{
    load ("    while x {\r\n          ", 1);
    type ("}");
    EXPECT_EQ (caretLineText(), "    }");

    load ("    while x {\r\n          ", 1);
    type ("{");
    EXPECT_EQ (caretLineText(), "        {");

    load ("  ", 0);
    type ("}");
    EXPECT_EQ (caretLineText(), "  }");
}

TEST_F (Editor, TabSelectsTheNextPlaceholderWithinTwentyLines)
{
    juce::String text ("x <first> <second : type>\r\n");

    load (text, 0);
    editor().moveCaretTo (Position (document(), 0, 0), false);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (selection(), "<first>");
    press (juce::KeyPress::tabKey);   // from the end of the first
    EXPECT_EQ (selection(), "<second : type>");

    // Inside a placeholder: the next one, not the start of this one.
    editor().moveCaretTo (Position (document(), 0, 4), false);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (selection(), "<second : type>");

    // 19 lines below is the last line searched; 20 is too far, and Tab indents instead.
    load ("x" + juce::String::repeatedString ("\r\n", 19) + "<near>", 0);
    editor().moveCaretTo (Position (document(), 0, 0), false);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (selection(), "<near>");

    load ("x" + juce::String::repeatedString ("\r\n", 20) + "<far>", 0);
    editor().moveCaretTo (Position (document(), 0, 1), false);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (selection(), "");
    EXPECT_EQ (caretLineText(), "x   ");
}

TEST_F (Editor, PlaceholdersAreFoundAsTheirSyntaxSays)
{
    const struct { const char* line; int start; bool anchored; int index; const char* text; } cases[] = {
        { "  <statements> x", 0, false, 2, "<statements>" },
        { "  <statements> x", 2, true, 2, "<statements>" },
        { "  <statements> x", 1, true, -1, "" },
        { "  <statements> x", 3, false, -1, "" },
        { "a <variable : type>", 0, false, 2, "<variable : type>" },
        { "<> <a-b> <C1..C2>", 0, false, -1, "" },
        { "\xc3\xa9t\xc3\xa9 <x>", 0, false, 4, "<x>" },
    };

    for (const auto& c : cases)
    {
        int index = 0;
        juce::String text;
        EXPECT_EQ (VXCodeEditorComponent::findPlaceholder (juce::String::fromUTF8 (c.line), c.start, index, text, c.anchored), c.index >= 0) << c.line;
        EXPECT_EQ (index, c.index) << c.line;
        EXPECT_EQ (text, c.text) << c.line;
    }
}

TEST_F (Editor, TheTemplateTableKeepsItsRowsAsUsersKnowThem)
{
    ASSERT_EQ (codeTemplates.size(), 47u);
    EXPECT_STREQ (codeTemplates[3].name, "New function'");
    EXPECT_STREQ (codeTemplates[39].name, "Beat changed (Experimental) ");
    EXPECT_STREQ (codeTemplates[45].name, "AutoSustain template");
    EXPECT_TRUE (juce::String (codeTemplates[45].text).contains ("// Our built-in object for sustaining notes  \n"));
    EXPECT_TRUE (juce::String (codeTemplates[18].text).startsWith ("On Deactivate\n// Called when you switch away"));
    EXPECT_TRUE (codeTemplates[46].isGroup());

    juce::PopupMenu menu;
    VXCodeEditorComponent::createCodeTemplateMenu (menu);
    juce::StringArray groups;
    int items = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        groups.add (it.getItem().text);
        ASSERT_NE (it.getItem().subMenu, nullptr);

        for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        {
            const int row = sub.getItem().itemID - 0x50000;
            EXPECT_STREQ (codeTemplates[(size_t) row].name, sub.getItem().text.toRawUTF8());
            ++items;
        }
    }

    EXPECT_EQ (groups.joinIntoString ("|"), "General|Basic variable declarations|Blocks and widget declarations|"
                                             "Rackspace management callbacks|MIDI callbacks|Widget, plugins and OSC callbacks|"
                                             "Time callbacks|System callbacks|Examples");
    EXPECT_EQ (items, 38);
}

TEST_F (Editor, ATemplateIsInsertedAtTheCaretWithItsFirstPlaceholderSelected)
{
    load ("        ", 0);
    editor().performPopupMenuAction (0x50000 + 2);
    EXPECT_TRUE (document().getLine (0).startsWith ("        If <boolean expression>"));
    EXPECT_EQ (document().getLine (1).removeCharacters ("\r\n"), "\tThen");
    EXPECT_EQ (selection(), "<boolean expression>");

    // No placeholder: the caret stays after the inserted text.
    load ("", 0);
    editor().performPopupMenuAction (0x50000 + 43);
    EXPECT_EQ (selection(), "");
    EXPECT_EQ (editor().getCaretPos().getPosition(), document().getNumCharacters());
}

TEST_F (Editor, TheHelperFiltersInsertsAndHides)
{
    auto& panel = *editor().getHelpPanel();
    EXPECT_EQ (panel.getWidth(), 250);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_FALSE (panel.isVisible());

    load ("x = note", 0);
    press (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, ' ');
    ASSERT_TRUE (panel.isVisible());

    auto& list = panel.getSuggestionList();
    EXPECT_EQ (list.getFilter(), "note");
    ASSERT_GT (list.getNumRows(), 0);
    ASSERT_LT (list.getNumRows(), panel.getEntries().size());
    juce::String longest;

    for (int row = 0; row < list.getNumRows(); ++row)
    {
        const auto& text = list.getEntryForRow (row)->displayText;
        EXPECT_TRUE (text.containsIgnoreCase ("note")) << text;

        if (text.length() > longest.length())
            longest = text;
    }

    EXPECT_EQ (panel.getWidth(), (int) std::ceil (editor().getFont().getStringWidthFloat (longest)) + 20);

    // A filter nothing matches shows every entry again, keeping the width.
    const int width = panel.getWidth();
    list.setFilter ("qqqqqq");
    EXPECT_EQ (list.getNumRows(), panel.getEntries().size());
    EXPECT_EQ (panel.getWidth(), width);

    // Return on Sort replaces the word at the caret and selects the first placeholder.
    load ("x = Sor", 0);
    press (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, ' ');

    for (int row = 0; row < list.getNumRows(); ++row)
        if (list.getEntryForRow (row)->insertionText.startsWith ("Sort("))
            list.selectRow (row);

    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (document().getAllContent(), "x = Sort(<a : array>, <ascending : boolean>)");
    EXPECT_EQ (selection(), "<a : array>");
}

TEST_F (Editor, ArrowsMoveTheHelperSelectionOnlyWhileItShows)
{
    load ("a\r\nb", 1);
    press (juce::KeyPress::upKey);
    EXPECT_EQ (editor().getCaretPos().getLineNumber(), 0);

    editor().moveCaretTo (Position (document(), 1, 1), false);
    press (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, ' ');
    auto& list = editor().getHelpPanel()->getSuggestionList();
    list.setFilter ({});
    press (juce::KeyPress::downKey);
    EXPECT_EQ (list.getSelectedRow(), 1);
    EXPECT_EQ (editor().getCaretPos().getLineNumber(), 1);

    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (editor().getHelpPanel()->isVisible());
}

TEST_F (Editor, AnyKeyRemovesTheErrorBand)
{
    load ("a\r\nb", 1);

    for (const int key : { (int) juce::KeyPress::upKey, (int) 'x' })
    {
        editor().setHighlightedLine (1);
        press (key, {}, key == 'x' ? 'x' : 0);
        EXPECT_EQ (editor().getHighlightedLine(), -1);
    }

    // The band is drawn over the marked row: red shows there and nowhere else.
    load ("a\r\nb\r\nc", 0);
    editor().setHighlightedLine (1);
    const auto image = editor().createComponentSnapshot (editor().getLocalBounds());
    const int rowY = editor().getCharacterBounds (Position (document(), 1, 0)).getCentreY();
    const auto inBand = image.getPixelAt (300, rowY);
    const auto outside = image.getPixelAt (300, rowY + 3 * editor().getLineHeight());
    EXPECT_GT (inBand.getRed(), outside.getRed());
    EXPECT_LE (inBand.getGreen(), outside.getGreen());
    EXPECT_LE (inBand.getBlue(), outside.getBlue());
}

TEST_F (Editor, TheContextMenuOffersTemplatesAutoDeclareAndEditing)
{
    load ("abc", 0);
    juce::PopupMenu menu;
    editor().addPopupMenuItems (menu, nullptr);
    juce::StringArray texts;
    std::map<juce::String, bool> enabled;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
        enabled[it.getItem().text] = it.getItem().isEnabled;
    }

    EXPECT_EQ (texts.joinIntoString ("|"), "Insert a code template|-|Auto declare blocks and widgets|-|Cut|Copy|Paste|Delete|-|Select All|-|Undo|Redo");
    EXPECT_FALSE (enabled["Cut"]);
    EXPECT_FALSE (enabled["Copy"]);
    EXPECT_TRUE (enabled["Paste"]);
    EXPECT_TRUE (enabled["Delete"]);
    EXPECT_FALSE (enabled["Undo"]);
}

TEST_F (Editor, TheAutoDeclareSectionIsReplacedInPlaceAndUndoable)
{
    juce::Array<std::pair<juce::String, int>> handles;

    for (const auto& [name, kind] : { std::pair<const char*, int> { "kb", 13 }, { "out", 14 }, { "", 15 }, { "Vol", 17 }, { "odd", 3 } })
        handles.add ({ name, kind });

    const auto section = VXCodeEditorComponent::makeAutoDeclareSection (handles);
    EXPECT_EQ (section, "//$<AutoDeclare>\n// DO NOT EDIT THIS SECTION MANUALLY\nVar\n"
                        "   kb : MidiInBlock\n   out : MidiOutBlock\n   Vol : Widget\n   odd : UnknownType\n//$</AutoDeclare>\n");
    EXPECT_TRUE (VXCodeEditorComponent::makeAutoDeclareSection ({}).contains ("// * Nothing to declare. Please enable some widgets *\n"));

    // Reruns on CR LF text (as a saved script file has it) leave one section, the blank lines
    // below it not growing.
    bool inFront = false;
    auto text = VXCodeEditorComponent::insertAutoDeclareSection ("x = 1\r\n", section, inFront);
    EXPECT_TRUE (inFront);
    const auto once = text;
    text = VXCodeEditorComponent::insertAutoDeclareSection (text, section, inFront);
    EXPECT_FALSE (inFront);
    EXPECT_EQ (text, once);

    const auto crlf = once.replace ("\r\n", "\n").replace ("\n", "\r\n");
    EXPECT_EQ (VXCodeEditorComponent::insertAutoDeclareSection (crlf, section, inFront).replace ("\r\n", "\n"),
               once.replace ("\r\n", "\n"));

    // In the editor: the caret stays on its text, and one Undo brings the old text back.
    load ("x = 1\r\ny = 2", 1);
    editor().autoDeclare();
    EXPECT_EQ (caretLineText(), "y = 2");
    EXPECT_TRUE (document().getAllContent().startsWith ("//$<AutoDeclare>"));
    editor().autoDeclare();
    EXPECT_EQ (document().getAllContent().indexOf ("//$<AutoDeclare>"), document().getAllContent().lastIndexOf ("//$<AutoDeclare>"));
    editor().undo();
    editor().undo();
    EXPECT_EQ (document().getAllContent(), "x = 1\r\ny = 2");

    // A caret inside the old section goes to the line after the new one; one below it moves
    // down by as many lines as the section grew, keeping its column.
    load ("//$<AutoDeclare>\r\n//$</AutoDeclare>\r\nx = 1\r\ny = 2", 0);
    editor().autoDeclare();
    const int sectionEnd = document().getAllContent().replace ("\r\n", "\n").upToFirstOccurrenceOf ("//$</AutoDeclare>", false, false)
                               .retainCharacters ("\n").length();
    EXPECT_EQ (editor().getCaretPos().getLineNumber(), sectionEnd + 1);

    load ("//$<AutoDeclare>\r\n//$</AutoDeclare>\r\nx = 1\r\ny = 2", 3);
    editor().moveCaretTo (Position (document(), 3, 2), false);
    editor().autoDeclare();
    EXPECT_EQ (caretLineText(), "y = 2");
    EXPECT_EQ (caretColumn(), 2);
}

TEST_F (Editor, ACharacterTypedWithCtrlIsLeftToTheProgramsShortcuts)
{
    load ("x = 1", 0);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;

    // Ctrl+Shift+1 ("Show script logger") and Ctrl+, ("Preferences...") are not text.
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress ('!', ctrlShift, '!')));
    EXPECT_FALSE (editor().keyPressed (juce::KeyPress (',', ctrl, ',')));
    EXPECT_EQ (document().getAllContent(), "x = 1");

    // The same characters typed plainly are, and the editing keys stay the editor's.
    type ("!");
    EXPECT_EQ (document().getAllContent(), "x = 1!");
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('a', ctrl, 'a')));
    EXPECT_EQ (selection(), "x = 1!");
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (']', ctrl, ']')));
    EXPECT_EQ (document().getAllContent(), "    x = 1!");
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress ('z', ctrl, 'z')));
    EXPECT_EQ (document().getAllContent(), "x = 1!");
}

TEST_F (Editor, TheWordAtTheCaretIsTheWholeName)
{
    load ("x = NoteNumber + 1", 0);
    editor().moveCaretTo (Position (document(), 0, 8), false);
    EXPECT_EQ (editor().getWordAtCaret(), "NoteNumber");

    editor().moveCaretTo (Position (document(), 0, 6), false);
    editor().replaceWordAtCaret ("Velocity");
    EXPECT_EQ (document().getAllContent(), "x = Velocity + 1");

    load ("x = ", 0);
    editor().replaceWordAtCaret ("Abs(<x : double>)");
    EXPECT_EQ (document().getAllContent(), "x = Abs(<x : double>)");
    EXPECT_EQ (selection(), "<x : double>");
}

} // namespace
} // namespace vux
