#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace vux
{

class VXCodeEditorComponent;
class VXScriptCodeTokeniser;
class VXScriptManager;

/** One script in the script editor: its text document, the tokeniser that colours it and
    the code editor (with its helper panel) that edits it. */
class CodeEditorTab : public juce::Component
{
public:
    explicit CodeEditorTab (VXScriptManager* manager, int fontHeight = 12);
    ~CodeEditorTab() override;

    VXCodeEditorComponent& getEditor() noexcept      { return *editor; }
    juce::CodeDocument& getDocument() noexcept       { return document; }
    VXScriptManager* getScriptManager() const noexcept { return scriptManager; }

    void resized() override;

private:
    const int fontHeight;
    juce::CodeDocument document;
    std::unique_ptr<VXScriptCodeTokeniser> tokeniser;
    std::unique_ptr<VXCodeEditorComponent> editor;
    VXScriptManager* scriptManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeEditorTab)
};

} // namespace vux
