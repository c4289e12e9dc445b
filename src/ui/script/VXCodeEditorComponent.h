#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace vux
{

class ScriptHelperPanel;
class VXScriptManager;

/** The code editor of the script editor: the class library's code editor with the script
    language's indentation rules (braces, blocks opened by if/for/while/then, "end" lines),
    the function helper panel (Ctrl+Shift+Space), template placeholders that Tab jumps
    between, a context menu with the templates and the auto-declare command, and a red band
    on the line of the last compile error.

    Typed text, Return, Tab and an inserted suggestion tell the script manager that the
    script changed. Message thread only. */
class VXCodeEditorComponent : public juce::CodeEditorComponent
{
public:
    VXCodeEditorComponent (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser);
    ~VXCodeEditorComponent() override;

    void setScriptManager (VXScriptManager* manager) noexcept   { scriptManager = manager; }
    VXScriptManager* getScriptManager() const noexcept          { return scriptManager; }

    /** Takes the helper panel and adds it as a hidden child. */
    void setHelpPanel (std::unique_ptr<ScriptHelperPanel> panel);
    ScriptHelperPanel* getHelpPanel() const noexcept             { return helpPanel.get(); }

    //==============================================================================
    bool keyPressed (const juce::KeyPress& key) override;
    void insertTextAtCaret (const juce::String& text) override;
    void handleReturnKey() override;
    void handleTabKey() override;
    void handleEscapeKey() override;
    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* event) override;
    void performPopupMenuAction (int menuItemID) override;
    void paint (juce::Graphics& g) override;

    /** Marks a line (0-based) with the error band; -1 removes the mark. */
    void setHighlightedLine (int line);
    int getHighlightedLine() const noexcept { return highlightedLine; }

    //==============================================================================
    // Placeholders and templates.

    /** Looks for an angle-bracket placeholder in the line from `startIndex` (characters);
        anchored, it must start exactly there. */
    static bool findPlaceholder (const juce::String& lineText, int startIndex, int& index,
                                 juce::String& text, bool anchored);

    /** Selects the next placeholder from the caret on, within the rest of its line and the 19
        lines below. False, the caret unchanged, when there is none. */
    bool goToNextPlaceholder();

    /** Fills the menu with one submenu per template group; item ids are the template ids. */
    static void createCodeTemplateMenu (juce::PopupMenu& menu);

    /** Inserts the template of that row at the caret and selects its first placeholder. */
    void insertTemplate (int row);

    /** Puts a chosen suggestion in place of the word at the caret. */
    void replaceWordAtCaret (const juce::String& text);

    /** The word the helper panel filters by. */
    juce::String getWordAtCaret() const;

    //==============================================================================
    /** Writes or refreshes the section that declares the rackspace's script-enabled blocks
        and widgets at the top of the script. One undoable step. */
    void autoDeclare();

    /** The section text for a list of (handle, kind) pairs. */
    static juce::String makeAutoDeclareSection (const juce::Array<std::pair<juce::String, int>>& handles);

    /** The text with the section put in or replaced, and where the old section's end marker
        line and the new one's are (-1 when absent). */
    static juce::String insertAutoDeclareSection (const juce::String& text, const juce::String& section,
                                                  bool& sectionPutInFront);

    /** Replaces the whole text as one undoable step, caret at the start. */
    void replaceAllAsOneStep (const juce::String& text);

    static constexpr int autoDeclareItemId = 0x50031;

private:
    juce::String getTabText() const;
    void reindentEndLine();
    void notifyScriptChanged();
    void showHelpPanel();
    void updateHelpPanelFilter();
    bool isHelpPanelVisible() const;
    void hideHelpPanel();

    std::unique_ptr<ScriptHelperPanel> helpPanel;
    VXScriptManager* scriptManager = nullptr;
    int highlightedLine = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXCodeEditorComponent)
};

/** Looks for the block the position is in, from the line above it upwards: the leading
    whitespace of the line that opens it (an unclosed "{"), and the indentation a new line
    takes (that of the nearest non-blank line, or one step more than the block's opener). */
bool getIndentForCurrentBlock (juce::CodeDocument::Position position, const juce::String& tabText,
                               juce::String& blockIndent, juce::String& lastLineIndent);

} // namespace vux
