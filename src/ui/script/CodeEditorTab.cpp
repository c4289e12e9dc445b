/*
 * Builds one script tab by joining a document, a tokeniser, a code editor and a helper panel
 * around one script manager, and keeps the editor filling the tab.
 */
#include "ui/script/CodeEditorTab.h"

#include "ui/script/ScriptHelperPanel.h"
#include "ui/script/VXCodeEditorComponent.h"
#include "ui/script/VXScriptCodeTokeniser.h"

namespace vux
{

CodeEditorTab::CodeEditorTab (VXScriptManager* manager, int height)
    : fontHeight (height), scriptManager (manager)
{
    tokeniser = std::make_unique<VXScriptCodeTokeniser>();
    editor = std::make_unique<VXCodeEditorComponent> (document, tokeniser.get());
    editor->setScriptManager (manager);

    auto panel = std::make_unique<ScriptHelperPanel> (manager);
    // Filled before the move below, which leaves panel null and the editor owning it.
    panel->rebuildSuggestions();
    editor->setHelpPanel (std::move (panel));

    editor->setFont (editor->getFont().withHeight ((float) fontHeight));
    addAndMakeVisible (*editor);
}

// The editor refers to the tokeniser and the document: it goes first.
CodeEditorTab::~CodeEditorTab()
{
    editor.reset();
    tokeniser.reset();
}

void CodeEditorTab::resized()
{
    editor->setBounds (getLocalBounds());
}

} // namespace vux
