/*
 * Builds the script editor panel and routes its buttons to whichever editor tab is current. The
 * constructor's call to addEditorTab creates tab 0, then loadLiveScript fills it and attaches a
 * listener that copies later edits into the manager's scriptText. Compiling tab 0 turns the
 * manager's result into a log message and colour, a caret position and a highlighted line. Text in
 * the other tabs gets into scriptText only by being copied to tab 0. The listener refers to tab
 * 0's document, so it has to go before that tab does.
 */
#include "ui/script/ScriptView.h"

#include "app/Globals.h"
#include "app/PlatformText.h"
#include "script/runtime/VXScriptManager.h"
#include "ui/script/CodeEditorTab.h"
#include "ui/script/VXCodeEditorComponent.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
const juce::Colour successColour (0xff006400);
const juce::Colour errorColour (0xff8b0000);

enum class Icon { help, templateInsert, copy, remove, add };

/** The key the code editor answers with the code helper. */
juce::KeyPress codeHelperKey()
{
    // Both the tooltip and showCodeHelper take the key from here, so it has to keep matching the
    // Shift+Command+Space test in VXCodeEditorComponent::keyPressed.
    return juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, ' ');
}

// The five 32 x 32 icons: grey discs with a symbol, drawn here.
juce::Image drawIcon (Icon icon)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff9a9a9a));
    g.fillEllipse (1.0f, 1.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawEllipse (1.0f, 1.0f, 30.0f, 30.0f, 1.0f);
    g.setColour (juce::Colours::white);

    switch (icon)
    {
        case Icon::help:
            g.setFont (juce::Font (22.0f, juce::Font::bold));
            g.drawText ("?", 0, 0, 32, 32, juce::Justification::centred);
            break;

        case Icon::templateInsert:
            g.setFont (juce::Font (18.0f, juce::Font::bold));
            g.drawText ("T", 4, 0, 20, 32, juce::Justification::centred);
            // The two bars cross at (22, 13), which makes a small plus to the upper right of the
            // letter.
            g.fillRect (21, 9, 2, 8);
            g.fillRect (18, 12, 8, 2);
            break;

        case Icon::copy:
        {
            juce::Path arrow;
            arrow.addArrow ({ 8.0f, 16.0f, 25.0f, 16.0f }, 3.0f, 10.0f, 8.0f);
            g.fillPath (arrow);
            break;
        }

        case Icon::remove:
            g.fillRect (8, 14, 16, 4);
            break;

        case Icon::add:
            g.fillRect (8, 14, 16, 4);
            g.fillRect (14, 8, 4, 16);
            break;
    }

    return image;
}

void setUpIconButton (juce::ImageButton& button, Icon icon, juce::Colour overlay, const juce::String& tooltip)
{
    const auto image = drawIcon (icon);
    // One image serves the normal, hover and pressed states, and only hovering tints it with the
    // overlay. The first argument keeps the button from resizing itself to the image, since its
    // bounds are set by the constructor and resized().
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, overlay,
                      image, 1.0f, juce::Colours::transparentBlack);
    button.setTooltip (tooltip);
}
} // namespace

// Empty by default, which makes insertTemplate show the real menu. It is static, so a function set
// here answers for all views until it is cleared.
std::function<int (juce::PopupMenu&, juce::Component&)> ScriptView::templateMenuChooser;

// The live tab's text is the rackspace's script: saving the show keeps what the user sees,
// and every change of it, typed, pasted or deleted, marks the show changed.
class ScriptView::LiveTextListener final : public juce::CodeDocument::Listener
{
public:
    LiveTextListener (VXScriptManager& m, juce::CodeDocument& d) : manager (m), document (d)
    {
        document.addListener (this);
    }

    // Unregisters through the stored reference, so the document must still exist when the listener
    // is destroyed.
    ~LiveTextListener() override { document.removeListener (this); }

    void codeDocumentTextInserted (const juce::String&, int) override  { update(); }
    void codeDocumentTextDeleted (int, int) override                   { update(); }

private:
    void update()
    {
        auto text = document.getAllContent();

        // Skips edits that leave the text equal to what the manager holds, so they do not report a
        // change.
        if (text == manager.scriptText)
            return;

        manager.scriptText = std::move (text);
        manager.scriptChanged();
    }

    VXScriptManager& manager;
    juce::CodeDocument& document;
};

//==============================================================================
ScriptView::ScriptView (VXScriptManager* manager)
{
    // The constructor argument "Compile" became both name and caption. This changes the name
    // alone, so getButton ("btnCompile") finds the button while it still reads "Compile".
    btnCompile.setName ("btnCompile");
    btnCompile.setTooltip ("Compiles this script and runs its initialization callback ");
    btnCompile.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff006000));

    edtLog.setMultiLine (true, true);
    edtLog.setReturnKeyStartsNewLine (false);
    edtLog.setReadOnly (true);
    edtLog.setScrollbarsShown (true);
    edtLog.setCaretVisible (false);
    edtLog.setPopupMenuEnabled (true);

    tabs.setTabBarDepth (30);
    tabs.setOutline (0);
    tabs.setLookAndFeel (&tabsLookAndFeel);

    setUpIconButton (btnShowCodeHelper, Icon::help, juce::Colour (0x64008000), "Code helper. (" + PlatformText::describeKeyPress (codeHelperKey()) + ")");
    setUpIconButton (btnInsertTemplate, Icon::templateInsert, juce::Colour (0x64008000), "Insert a code template");
    setUpIconButton (btnCopyToRackspace, Icon::copy, juce::Colour (0x64008000), "Replace current Rackspace script with this one");
    setUpIconButton (btnRemoveTab, Icon::remove, juce::Colour (0x64800000), "Remove the current editor tab");
    setUpIconButton (btnAddTab, Icon::add, juce::Colour (0x64008000), "Add a new editor tab");

    for (auto* child : std::initializer_list<juce::Component*> { &btnCompile, &edtLog, &tabs, &btnShowCodeHelper,
                                                                  &btnInsertTemplate, &btnCopyToRackspace,
                                                                  &btnRemoveTab, &btnAddTab })
        addAndMakeVisible (child);

    for (auto* button : std::initializer_list<juce::Button*> { &btnCompile, &btnShowCodeHelper, &btnInsertTemplate,
                                                                &btnCopyToRackspace, &btnRemoveTab, &btnAddTab })
        button->addListener (this);

    btnShowCodeHelper.setBounds (48, 8, 32, 32);
    btnInsertTemplate.setBounds (16, 8, 32, 32);

    if (auto* theme = Globals::getLookAndFeel())
        backgroundImage = theme->getEditorBackgroundImage();

    // Has to be set before addEditorTab, which hands the manager to the new tab and takes the live
    // tab's name from it.
    scriptManager = manager;
    edtLog.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xfff5f5f5));
    edtLog.setColour (juce::TextEditor::textColourId, juce::Colours::black);

    addEditorTab();
    // Triggers the first resized(), which places the children that depend on the window size.
    setSize (600, 400);
}

ScriptView::~ScriptView()
{
    // The listener's destructor touches tab 0's document, so it runs before clearTabs deletes the
    // tabs.
    liveTextListener.reset();
    tabs.clearTabs();
    tabs.setLookAndFeel (nullptr);
}

void ScriptView::addEditorTab()
{
    auto tab = std::make_unique<CodeEditorTab> (scriptManager);
    tab->getEditor().setLookAndFeel (Globals::getLookAndFeel());
    // Read before the tab is added: a count of 0 means this one will be tab 0, the live one. With
    // a manager named "Main" it is called "Main Script (Live)".
    const bool live = tabs.getNumTabs() == 0;
    const auto name = live ? (scriptManager != nullptr ? scriptManager->getName() : juce::String()) + " Script" + liveTabSuffix
                           : juce::String ("New Script");
    // The final true makes the tabbed component own the released tab and delete it on removal.
    tabs.addTab (name, live ? successColour : juce::Colours::white, tab.release(), true);
    tabs.setCurrentTabIndex (tabs.getNumTabs() - 1);
}

void ScriptView::loadLiveScript (const juce::String& text)
{
    if (auto* tab = getTab (0))
    {
        // With the old listener gone, loading the text does not count as an edit and leaves the
        // show unmarked. The new listener is attached only after the load, and not at all without
        // a manager.
        liveTextListener.reset();
        tab->getEditor().loadContent (text);

        if (scriptManager != nullptr)
            liveTextListener = std::make_unique<LiveTextListener> (*scriptManager, tab->getDocument());
    }
}

void ScriptView::renameLiveTab()
{
    if (scriptManager != nullptr && tabs.getNumTabs() > 0)
        tabs.setTabName (0, scriptManager->getName() + " Script" + liveTabSuffix);
}

CodeEditorTab* ScriptView::getTab (int index) const
{
    // Gives null for an index outside the tabs, including the -1 that stands for no current tab,
    // so callers can test the result alone.
    return dynamic_cast<CodeEditorTab*> (tabs.getTabContentComponent (index));
}

CodeEditorTab* ScriptView::getCurrentTab() const
{
    return getTab (tabs.getCurrentTabIndex());
}

VXCodeEditorComponent* ScriptView::getCurrentEditor() const
{
    auto* tab = getCurrentTab();
    return tab != nullptr ? &tab->getEditor() : nullptr;
}

juce::Button& ScriptView::getButton (const juce::String& name)
{
    for (auto* button : std::initializer_list<juce::Button*> { &btnCompile, &btnShowCodeHelper, &btnInsertTemplate,
                                                                &btnCopyToRackspace, &btnRemoveTab, &btnAddTab })
        if (button->getName() == name)
            return *button;

    // An unknown name stops a debug build here; a release build falls back to the Compile button.
    jassertfalse;
    return btnCompile;
}

void ScriptView::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillAll();
    }
    else
    {
        g.fillAll (juce::Colour (0xffd3d3d3));
    }
}

void ScriptView::resized()
{
    // At 600 x 400 the log spans x 8 to 498 and Compile 506 to 586, while the tabs end at y 322,
    // just above the log at 326.
    const int w = getWidth(), h = getHeight();
    btnCompile.setBounds (w - 94, h - 70, 80, 56);
    edtLog.setBounds (8, h - 74, w - 110, 64);
    tabs.setBounds (8, 40, w - 22, h - 118);
    btnCopyToRackspace.setBounds (w - 126, 8, 32, 32);
    btnRemoveTab.setBounds (w - 86, 8, 32, 32);
    btnAddTab.setBounds (w - 54, 8, 32, 32);
}

void ScriptView::buttonClicked (juce::Button* button)
{
    if (button == &btnCompile)
        compile();
    else if (button == &btnShowCodeHelper)
        showCodeHelper();
    else if (button == &btnInsertTemplate)
        insertTemplate();
    else if (button == &btnCopyToRackspace)
        copyToLiveTab();
    else if (button == &btnRemoveTab)
        removeTab();
    else if (button == &btnAddTab)
    {
        addEditorTab();
        focusCurrentEditor();
    }
}

void ScriptView::focusCurrentEditor()
{
    if (auto* editor = getCurrentEditor())
        if (editor->isShowing())
            editor->grabKeyboardFocus();
}

//==============================================================================
void ScriptView::compile()
{
    auto* tab = getCurrentTab();

    if (scriptManager == nullptr || tab == nullptr)
        return;

    edtLog.clear();
    auto& document = tab->getDocument();
    auto& editor = tab->getEditor();
    const auto text = document.getAllContent();

    juce::String message;
    // -1 means no position. Lines from the manager count from 1 and editor lines from 0, while
    // columns are used unchanged.
    int line = -1, column = -1, markedLine = -1;

    // Outside tab 0 nothing is compiled: the message stays empty and any marked line is cleared.
    if (tabs.getCurrentTabIndex() != 0)
    {
        edtLog.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    }
    else
    {
        // Assigned here as well as by the listener, because there is no listener until
        // loadLiveScript has run.
        scriptManager->scriptText = text;
        const auto result = scriptManager->CompileAndRun();
        message = result.message;
        line = result.errorLine;
        column = result.errorColumn;

        if (result.status == ScriptCompileResult::compiledAndStarted)
            edtLog.setColour (juce::TextEditor::textColourId, successColour);
        else if (result.status == ScriptCompileResult::failed)
        {
            edtLog.setColour (juce::TextEditor::textColourId, errorColour);
            markedLine = line - 1;
        }
        else if (result.status == ScriptCompileResult::nothingToCompile)
            edtLog.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    }

    bool caretPlaced = false;

    if (message.contains ("Syntax Error:") && message.contains ("'<'"))
    {
        // A line number outside the document gives empty text, in which no placeholder is found,
        // so the manager's own message is kept.
        const auto lineText = line >= 1 && line <= document.getNumLines() ? document.getLine (line - 1) : juce::String();
        int index = -1;
        juce::String placeholder;

        // The anchored search accepts a placeholder only if it starts exactly at the error column.
        // For "x = <Value>;" and column 4 it finds "<Value>".
        if (VXCodeEditorComponent::findPlaceholder (lineText, column, index, placeholder, true))
        {
            message = "Syntax Error: Line " + juce::String (line) + ", Col " + juce::String (column)
                    + ": Code template " + placeholder + " not replaced. \nPress TAB within the editor to highlight a template and replace it.";
            // The caret lands just before the "<", where goToNextPlaceholder starts looking, so
            // the next TAB selects this placeholder.
            editor.moveCaretTo ({ document, line - 1, column }, false);
        }

        caretPlaced = true;
    }

    if (! caretPlaced && line > 0 && column >= 0)
        editor.moveCaretTo ({ document, line - 1, column }, false);

    edtLog.moveCaretToEnd();
    // Font and text colour apply to text inserted afterwards, so both are set before the message
    // goes in.
    edtLog.setFont (edtLog.getFont().boldened());
    edtLog.insertTextAtCaret (message);
    edtLog.insertTextAtCaret ("\n");

    // Passing -1 removes the mark of an earlier failure. Otherwise the mark stays until the next
    // key press or inserted text.
    editor.setHighlightedLine (markedLine);
    focusCurrentEditor();
}

void ScriptView::showCodeHelper()
{
    if (auto* editor = getCurrentEditor())
    {
        focusCurrentEditor();
        // Replays the shortcut, so button and keyboard open the helper panel by the same route.
        editor->keyPressed (codeHelperKey());
    }
}

void ScriptView::insertTemplate()
{
    juce::PopupMenu menu;
    VXCodeEditorComponent::createCodeTemplateMenu (menu);

    // The real menu blocks until it closes and returns 0 when dismissed. The editor is looked up
    // only afterwards.
    const int chosen = templateMenuChooser != nullptr
                         ? templateMenuChooser (menu, btnInsertTemplate)
                         : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&btnInsertTemplate));

    if (auto* editor = getCurrentEditor())
    {
        editor->performPopupMenuAction (chosen);
        focusCurrentEditor();
    }
}

void ScriptView::copyToLiveTab()
{
    auto* current = getCurrentTab();

    if (current == nullptr)
        return;

    const auto text = current->getDocument().getAllContent();
    // The replacement is a single undo step, and the listener passes the new text to the manager.
    // The running program stays as it is until Compile is pressed. A current tab exists at this
    // point, so tab 0 does too.
    getTab (0)->getEditor().replaceAllAsOneStep (text);
    tabs.setCurrentTabIndex (0);
}

void ScriptView::removeTab()
{
    const int index = tabs.getCurrentTabIndex();

    // Refuses tab 0 and also -1, no current tab. Keeping tab 0 in place keeps the listener's
    // document alive and gives copyToLiveTab its target.
    if (index < 1 || tabs.getNumTabs() == 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Cannot remove tab",
                                                "You cannot remove the active script tab.");
    }
    else
    {
        tabs.removeTab (index);
        // Selects the tab that moved into the gap, or the last one if there is none. Removing
        // index 1 of 3 selects 1 again; removing index 2 of 3 selects 1.
        tabs.setCurrentTabIndex (juce::jmin (index, tabs.getNumTabs() - 1));
    }

    focusCurrentEditor();
}

} // namespace vux
