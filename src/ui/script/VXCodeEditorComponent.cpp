#include "ui/script/VXCodeEditorComponent.h"

#include "document/RackSpace.h"
#include "ui/script/CodeTemplates.h"
#include "ui/script/ScriptHelperPanel.h"
#include "ui/script/ScriptView.h"
#include "script/runtime/VXScriptManager.h"

#include <regex>

namespace vux
{

namespace
{
using Position = juce::CodeDocument::Position;

constexpr int indentStep = 4;
constexpr int placeholderSearchLines = 20;

const char* const autoDeclareStart = "//$<AutoDeclare>";
const char* const autoDeclareEnd = "//$</AutoDeclare>";

bool isWhitespace (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

juce::String withoutLineBreaks (const juce::String& line)
{
    return line.removeCharacters ("\r\n");
}

juce::String leadingWhitespace (const juce::String& line)
{
    const auto text = withoutLineBreaks (line);
    int n = 0;

    while (n < text.length() && isWhitespace (text[n]))
        ++n;

    return text.substring (0, n);
}

juce::String trimmed (const juce::String& text)
{
    int start = 0, end = text.length();

    while (start < end && isWhitespace (text[start]))
        ++start;

    while (end > start && isWhitespace (text[end - 1]))
        --end;

    return text.substring (start, end);
}

bool isBlank (const juce::String& line)
{
    return trimmed (line).isEmpty();
}

// "{" opens, "}" closes; comments and quoted runs do not count.
int braceCount (const juce::String& line)
{
    const auto text = withoutLineBreaks (line);
    int count = 0;

    for (int i = leadingWhitespace (text).length(); i < text.length(); ++i)
    {
        const auto c = text[i];

        if (c == '{')
            ++count;
        else if (c == '}')
            --count;
        else if (c == '/' && text[i + 1] == '/')
            break;
        else if (c == '"' || c == '\'')
        {
            const int close = text.indexOfChar (i + 1, c);
            i = close < 0 ? text.length() : close;
        }
    }

    return count;
}

int lineOfFirst (const juce::String& text, const juce::String& marker)
{
    const int position = text.indexOf (marker);

    if (position < 0)
        return -1;

    // The head is kept in a variable: a pointer into a temporary would outlive its text.
    const auto head = text.substring (0, position);
    int line = 0;

    for (auto p = head.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n')
            ++line;

    return line;
}

const juce::String& placeholderPattern (bool anchored)
{
    static const juce::String unanchored ("(<\\s*[A-Za-z0-9 ]+\\s*(:\\s*[A-Za-z0-9\\s]+\\s*)?>)");
    static const juce::String fromStart ("^" + unanchored);
    return anchored ? fromStart : unanchored;
}
} // namespace

//==============================================================================
bool getIndentForCurrentBlock (Position position, const juce::String& tabText,
                               juce::String& blockIndent, juce::String& lastLineIndent)
{
    int count = 0;
    bool indentFound = false;

    while (position.getLineNumber() > 0)
    {
        position = position.movedByLines (-1);
        const auto line = position.getLineText();
        count += braceCount (line);

        if (count > 0)
        {
            blockIndent = leadingWhitespace (line);

            if (! indentFound)
                lastLineIndent = blockIndent + tabText;

            return true;
        }

        if (! indentFound && ! isBlank (line))
        {
            indentFound = true;
            lastLineIndent = leadingWhitespace (line);
        }
    }

    return false;
}

//==============================================================================
VXCodeEditorComponent::VXCodeEditorComponent (juce::CodeDocument& doc, juce::CodeTokeniser* tokeniser)
    : juce::CodeEditorComponent (doc, tokeniser)
{
    setLineNumbersShown (false);
}

VXCodeEditorComponent::~VXCodeEditorComponent()
{
    helpPanel.reset();
}

void VXCodeEditorComponent::setHelpPanel (std::unique_ptr<ScriptHelperPanel> panel)
{
    helpPanel = std::move (panel);

    if (helpPanel != nullptr)
        addChildComponent (*helpPanel);
}

juce::String VXCodeEditorComponent::getTabText() const
{
    return areSpacesInsertedForTabs() ? juce::String::repeatedString (" ", getTabSize()) : juce::String ("\t");
}

bool VXCodeEditorComponent::isHelpPanelVisible() const
{
    return helpPanel != nullptr && helpPanel->isVisible();
}

void VXCodeEditorComponent::hideHelpPanel()
{
    if (helpPanel != nullptr)
        helpPanel->setVisible (false);
}

void VXCodeEditorComponent::updateHelpPanelFilter()
{
    if (isHelpPanelVisible())
        helpPanel->getSuggestionList().setFilter (getWordAtCaret());
}

void VXCodeEditorComponent::showHelpPanel()
{
    if (helpPanel == nullptr)
        return;

    helpPanel->rebuildSuggestions();
    helpPanel->getSuggestionList().setFilter (getWordAtCaret());
    const auto caret = getCharacterBounds (getCaretPos());
    helpPanel->setTopLeftPosition (caret.getX(), caret.getBottom());
    helpPanel->setVisible (true);
}

void VXCodeEditorComponent::notifyScriptChanged()
{
    if (auto* view = findParentComponentOfClass<ScriptView>())
        if (auto* manager = view->getScriptManager())
            manager->scriptChanged();
}

void VXCodeEditorComponent::setHighlightedLine (int line)
{
    if (line == highlightedLine)
        return;

    highlightedLine = line;
    repaint();
}

void VXCodeEditorComponent::paint (juce::Graphics& g)
{
    juce::CodeEditorComponent::paint (g);

    if (highlightedLine < 0)
        return;

    const auto row = getCharacterBounds (Position (getDocument(), highlightedLine, 0));
    g.setColour (juce::Colour (0x26ff0000));
    g.fillRect (0, row.getY(), getWidth(), getLineHeight());
}

//==============================================================================
bool VXCodeEditorComponent::keyPressed (const juce::KeyPress& key)
{
    if (highlightedLine != -1)
        setHighlightedLine (-1);

    const auto mods = key.getModifiers();
    const bool noModifiers = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    const bool plainArrow = noModifiers && (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey);
    bool result;

    if (key.getKeyCode() == juce::KeyPress::spaceKey && mods.isShiftDown() && mods.isCommandDown())
    {
        showHelpPanel();
        result = true;
    }
    else if (isHelpPanelVisible() && plainArrow)
    {
        helpPanel->keyPressed (key);
        result = true;
    }
    else if (key.getKeyCode() == juce::KeyPress::tabKey && noModifiers)
    {
        result = goToNextPlaceholder() || juce::CodeEditorComponent::keyPressed (key);
    }
    else if ((mods.isCommandDown() || mods.isCtrlDown()) && key.getTextCharacter() >= ' ')
    {
        // A character typed with Ctrl is a shortcut, not text (Ctrl+Shift+1 gives "!"): what is
        // not one of the editing keys goes on to the window's key listeners, the program's
        // commands, instead of landing in the script.
        const bool indentKey = key == juce::KeyPress ('[', juce::ModifierKeys::commandModifier, 0)
                            || key == juce::KeyPress (']', juce::ModifierKeys::commandModifier, 0);
        result = indentKey ? juce::CodeEditorComponent::keyPressed (key)
                           : juce::TextEditorKeyMapper<juce::CodeEditorComponent>::invokeKeyFunction (*this, key);
    }
    else
    {
        result = juce::CodeEditorComponent::keyPressed (key);
    }

    if (! plainArrow)
        updateHelpPanelFilter();

    return result;
}

void VXCodeEditorComponent::insertTextAtCaret (const juce::String& text)
{
    bool hidePanel = false;

    if (! isHighlightActive())
    {
        const auto caret = getCaretPos();

        if ((text == "{" || text == "}") && caret.getLineNumber() > 0 && isBlank (caret.getLineText()))
        {
            const int line = caret.getLineNumber();
            moveCaretTo (Position (getDocument(), line, 0), false);
            moveCaretTo (Position (getDocument(), line, std::numeric_limits<int>::max()), true);
            hidePanel = true;

            juce::String blockIndent, lastLineIndent;

            if (getIndentForCurrentBlock (getCaretPos(), getTabText(), blockIndent, lastLineIndent))
            {
                juce::CodeEditorComponent::insertTextAtCaret (blockIndent);

                if (text == "{")
                    insertTabAtCaret();
            }
        }
        else
        {
            hidePanel = text == " " || text == "(" || text == ")" || text == ";";
        }
    }

    juce::CodeEditorComponent::insertTextAtCaret (text);

    if (highlightedLine != -1)
        setHighlightedLine (-1);

    if (hidePanel)
        hideHelpPanel();
    else
        updateHelpPanelFilter();

    notifyScriptChanged();
}

void VXCodeEditorComponent::handleReturnKey()
{
    if (isHelpPanelVisible())
    {
        hideHelpPanel();
        const auto chosen = helpPanel->getSuggestionList().getSelectedInsertionText();

        if (chosen.isNotEmpty())
            replaceWordAtCaret (chosen);

        notifyScriptChanged();
        return;
    }

    auto& doc = getDocument();
    insertTextAtCaret (doc.getNewLineCharacters());

    juce::String blockIndent, lastLineIndent;
    getIndentForCurrentBlock (getCaretPos(), getTabText(), blockIndent, lastLineIndent);

    const auto rest = withoutLineBreaks (getCaretPos().getLineText());
    const int n = leadingWhitespace (rest).length();

    if (n > 0)
        doc.deleteSection (getCaretPos(), getCaretPos().movedBy (n));

    insertTextAtCaret (rest.substring (n).startsWith ("}") ? blockIndent : lastLineIndent);

    const auto above = trimmed (getCaretPos().movedByLines (-1).getLineText());

    if (above.startsWith ("if ") || above.startsWith ("if(") || above.startsWith ("for ") || above.startsWith ("for(")
        || above.startsWith ("while(") || above.startsWith ("while ") || above.startsWith ("then"))
        insertTabAtCaret();
    else if (above == "end")
        reindentEndLine();

    notifyScriptChanged();
}

void VXCodeEditorComponent::reindentEndLine()
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();

    if (caret.getLineNumber() == 0 || ! isBlank (caret.getLineText()))
        return;

    const int endLine = caret.getLineNumber() - 1;
    const auto endIndent = leadingWhitespace (doc.getLine (endLine));

    if (endIndent.length() < indentStep)
        return;

    auto newIndent = endIndent.substring (indentStep);

    for (int line = endLine - 1; line >= 1; --line)
    {
        const auto text = withoutLineBreaks (doc.getLine (line));
        const auto indent = leadingWhitespace (text);

        if (indent.length() <= newIndent.length())
        {
            if (text.substring (indent.length()).startsWith ("then") && indent.length() >= indentStep)
                newIndent = newIndent.substring (indentStep);

            break;
        }
    }

    const Position start (doc, endLine, 0);
    const auto replacement = newIndent + "end" + doc.getNewLineCharacters() + newIndent;
    const int startOffset = start.getPosition();
    doc.deleteSection (start, caret);
    doc.insertText (startOffset, replacement);
    moveCaretTo (Position (doc, startOffset + replacement.length()), false);
}

void VXCodeEditorComponent::handleTabKey()
{
    hideHelpPanel();
    insertTabAtCaret();
    notifyScriptChanged();
}

void VXCodeEditorComponent::handleEscapeKey()
{
    hideHelpPanel();
    juce::CodeEditorComponent::handleEscapeKey();
}

//==============================================================================
bool VXCodeEditorComponent::findPlaceholder (const juce::String& lineText, int startIndex, int& index,
                                             juce::String& text, bool anchored)
{
    index = -1;
    text = {};

    const auto searched = startIndex < 1 ? lineText : lineText.substring (startIndex);
    const std::wstring subject (searched.toWideCharPointer());
    const std::wregex pattern (placeholderPattern (anchored).toWideCharPointer(), std::regex::ECMAScript);
    std::wsmatch match;

    if (! std::regex_search (subject, match, pattern))
        return false;

    index = juce::jmax (0, startIndex) + (int) match.position (0);
    text = juce::String (match.str (0).c_str());
    return true;
}

bool VXCodeEditorComponent::goToNextPlaceholder()
{
    auto& doc = getDocument();
    int line = getCaretPos().getLineNumber();
    int from = getCaretPos().getIndexInLine();

    for (int search = 0; search < placeholderSearchLines; ++search, ++line, from = 0)
    {
        if (line >= doc.getNumLines())
            break;

        int index = -1;
        juce::String text;

        if (findPlaceholder (doc.getLine (line), from, index, text, false) && index >= 0 && text.isNotEmpty())
        {
            const Position start (doc, line, index);
            moveCaretTo (start, false);
            moveCaretTo (start.movedBy (text.length()), true);
            return true;
        }
    }

    return false;
}

void VXCodeEditorComponent::createCodeTemplateMenu (juce::PopupMenu& menu)
{
    juce::PopupMenu group;

    for (int row = 0; row < numCodeTemplates; ++row)
    {
        const auto& entry = codeTemplates[(size_t) row];

        if (entry.isGroup())
        {
            menu.addSubMenu (entry.group, group, true);
            group = {};
        }
        else
        {
            group.addItem (firstTemplateItemId + row, entry.name, true);
        }
    }
}

void VXCodeEditorComponent::insertTemplate (int row)
{
    if (row < 0 || row >= numCodeTemplates || codeTemplates[(size_t) row].isGroup())
        return;

    const auto line = getCaretPos().getLineNumber();
    insertTextAtCaret (juce::String (codeTemplates[(size_t) row].text) + "\r\n");
    const auto afterInsertion = getCaretPos();

    moveCaretTo (Position (getDocument(), line, 0), false);

    if (! goToNextPlaceholder())
        moveCaretTo (afterInsertion, false);
}

juce::String VXCodeEditorComponent::getWordAtCaret() const
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();
    const bool afterSpace = caret.getPosition() > 0 && caret.movedBy (-1).getCharacter() == ' ';
    const auto start = afterSpace ? caret : doc.findWordBreakBefore (caret);
    const auto end = doc.findWordBreakAfter (caret);
    return trimmed (doc.getTextBetween (start, end));
}

void VXCodeEditorComponent::replaceWordAtCaret (const juce::String& text)
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();
    const int caretLine = caret.getLineNumber();

    const bool atWordStart = caret.getIndexInLine() == 0 || caret.movedBy (-1).getCharacter() == ' ';
    const auto wordStart = atWordStart ? caret : doc.findWordBreakBefore (caret);
    auto wordEnd = wordStart;

    const bool noWord = isWhitespace (wordStart.getCharacter())
                         && (wordStart.getIndexInLine() == 0 || isWhitespace (wordStart.movedBy (-1).getCharacter()));

    if (! noWord)
    {
        wordEnd = doc.findWordBreakAfter (wordStart);

        if (wordEnd.getLineNumber() > wordStart.getLineNumber())
            wordEnd = Position (doc, wordStart.getLineNumber(), std::numeric_limits<int>::max());

        // The word break lies past the spaces after the word; they stay.
        while (wordEnd.getPosition() > wordStart.getPosition() && isWhitespace (wordEnd.movedBy (-1).getCharacter()))
            wordEnd.moveBy (-1);
    }

    const int startOffset = wordStart.getPosition();
    const int endOffset = wordEnd.getPosition();

    if (text.isNotEmpty())
        doc.insertText (endOffset, text);

    if (startOffset < endOffset)
        doc.deleteSection (startOffset, endOffset);

    moveCaretTo (Position (doc, caretLine, 0), false);

    if (! goToNextPlaceholder())
        moveCaretTo (Position (doc, startOffset + text.length()), false);

    notifyScriptChanged();
}

//==============================================================================
void VXCodeEditorComponent::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    juce::PopupMenu templates;
    createCodeTemplateMenu (templates);
    menu.addSubMenu ("Insert a code template", templates, true);
    menu.addSeparator();
    menu.addItem (autoDeclareItemId, "Auto declare blocks and widgets", true);
    menu.addSeparator();

    const bool selected = isHighlightActive();
    menu.addItem (juce::StandardApplicationCommandIDs::cut, "Cut", selected);
    menu.addItem (juce::StandardApplicationCommandIDs::copy, "Copy", selected);
    menu.addItem (juce::StandardApplicationCommandIDs::paste, "Paste", true);
    menu.addItem (juce::StandardApplicationCommandIDs::del, "Delete", true);
    menu.addSeparator();
    menu.addItem (juce::StandardApplicationCommandIDs::selectAll, "Select All", true);
    menu.addSeparator();
    menu.addItem (juce::StandardApplicationCommandIDs::undo, "Undo", getDocument().getUndoManager().canUndo());
    menu.addItem (juce::StandardApplicationCommandIDs::redo, "Redo", getDocument().getUndoManager().canRedo());
}

void VXCodeEditorComponent::performPopupMenuAction (int menuItemID)
{
    if (menuItemID == autoDeclareItemId)
        autoDeclare();
    else if (menuItemID >= firstTemplateItemId && menuItemID < firstTemplateItemId + numCodeTemplates)
        insertTemplate (menuItemID - firstTemplateItemId);
    else
        juce::CodeEditorComponent::performPopupMenuAction (menuItemID);
}

//==============================================================================
juce::String VXCodeEditorComponent::makeAutoDeclareSection (const juce::Array<std::pair<juce::String, int>>& handles)
{
    juce::String body;

    for (const auto& [name, kind] : handles)
    {
        if (name.isEmpty())
            continue;

        const char* type = kind == 13 ? "MidiInBlock"
                         : kind == 14 ? "MidiOutBlock"
                         : kind == 15 ? "PluginBlock"
                         : kind == 17 ? "Widget"
                                      : "UnknownType";
        body << "   " << name << " : " << type << "\n";
    }

    if (body.isEmpty())
        body = juce::String ("\n// **************************************************\n")
             + "// * Nothing to declare. Please enable some widgets *\n"
             + "// * or blocks for scripting and auto declare again *\n// **************************************************\n\n";
    else
        body = "Var\n" + body;

    return juce::String (autoDeclareStart) + "\n// DO NOT EDIT THIS SECTION MANUALLY\n" + body + autoDeclareEnd + "\n";
}

juce::String VXCodeEditorComponent::insertAutoDeclareSection (const juce::String& text, const juce::String& section,
                                                              bool& sectionPutInFront)
{
    const int start = text.indexOf (autoDeclareStart);
    const int end = start >= 0 ? text.indexOf (start + 1, autoDeclareEnd) : -1;
    sectionPutInFront = start < 0 || end < 0;

    if (sectionPutInFront)
        return section + "\n\n" + text;

    // The end marker's whole line break goes, whichever it is: the script may have come from
    // a file written with CR LF, and the section brings its own.
    int cut = end + (int) strlen (autoDeclareEnd);

    if (text[cut] == '\r')
        ++cut;

    if (text[cut] == '\n')
        ++cut;

    return text.substring (0, start) + section + text.substring (cut);
}

void VXCodeEditorComponent::replaceAllAsOneStep (const juce::String& text)
{
    auto& doc = getDocument();
    doc.newTransaction();
    doc.replaceAllContent (text);
    doc.newTransaction();
    moveCaretTo (Position (doc, 0), false);
    scrollToLine (0);
}

void VXCodeEditorComponent::autoDeclare()
{
    const auto caret = getCaretPos();
    const int caretLine = caret.getLineNumber();
    const int caretIndex = caret.getIndexInLine();

    juce::Array<std::pair<juce::String, int>> handles;

    if (auto* rackSpace = dynamic_cast<RackSpace*> (scriptManager))
        handles = rackSpace->getScriptEnabledNodeHandles();

    const auto oldText = getDocument().getAllContent();
    const int oldEndLine = lineOfFirst (oldText, autoDeclareEnd);

    bool putInFront = false;
    const auto newText = insertAutoDeclareSection (oldText, makeAutoDeclareSection (handles), putInFront);
    replaceAllAsOneStep (newText);

    const int newEndLine = lineOfFirst (newText, autoDeclareEnd);
    const int line = caretLine > oldEndLine ? caretLine + (newEndLine - oldEndLine) + (putInFront ? 2 : 0)
                                            : newEndLine + 1;
    moveCaretTo (Position (getDocument(), line, caretIndex), false);
}

} // namespace vux
