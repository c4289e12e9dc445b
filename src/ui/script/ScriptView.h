#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace vux
{

class CodeEditorTab;
class VXCodeEditorComponent;
class VXScriptManager;

/** The content of a script editor window: the icon buttons, the tabs of code editors, the
    Compile button and the box that shows the outcome of the last compile.

    Tab 0, the live tab, edits the rackspace's own script: its text is the script the
    rackspace keeps and saves with the show, from the first keystroke on; the running program
    changes only when Compile compiles it. Further tabs are scratch scripts that live only in
    the window. Message thread only. */
class ScriptView : public juce::Component,
                   private juce::Button::Listener
{
public:
    explicit ScriptView (VXScriptManager* manager);
    ~ScriptView() override;

    VXScriptManager* getScriptManager() const noexcept   { return scriptManager; }

    /** Adds an editor tab after the last one and makes it current. */
    void addEditorTab();

    juce::TabbedComponent& getTabs() noexcept            { return tabs; }
    const juce::String& getLiveTabSuffix() const noexcept { return liveTabSuffix; }

    CodeEditorTab* getTab (int index) const;
    CodeEditorTab* getCurrentTab() const;
    VXCodeEditorComponent* getCurrentEditor() const;

    /** Loads the rackspace's script into the live tab, with no undo history, and from then
        on keeps the rackspace's script in step with it. */
    void loadLiveScript (const juce::String& text);

    /** Names the live tab after the manager again. */
    void renameLiveTab();

    juce::TextButton& getCompileButton() noexcept        { return btnCompile; }
    juce::TextEditor& getResultBox() noexcept            { return edtLog; }
    juce::Button& getButton (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Public so that tests and the window's commands press them as a user would.
    void buttonClicked (juce::Button* button) override;

    /** Where the template menu's choice comes from: the real menu unless a test answers. */
    static std::function<int (juce::PopupMenu&, juce::Component& target)> templateMenuChooser;

private:
    class LiveTextListener;

    void compile();
    void showCodeHelper();
    void insertTemplate();
    void copyToLiveTab();
    void removeTab();
    void focusCurrentEditor();

    VXScriptManager* scriptManager = nullptr;
    juce::Image backgroundImage;
    const juce::String liveTabSuffix { " (Live)" };

    juce::LookAndFeel_V1 tabsLookAndFeel;
    juce::TextButton btnCompile { "Compile" };
    juce::TextEditor edtLog { "edtLog" };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::ImageButton btnShowCodeHelper { "btnShowCodeHelper" };
    juce::ImageButton btnInsertTemplate { "btnInsertTemplate" };
    juce::ImageButton btnCopyToRackspace { "btnCopyToRackspace" };
    juce::ImageButton btnRemoveTab { "btnRemoveTab" };
    juce::ImageButton btnAddTab { "btnAddTab" };

    std::unique_ptr<LiveTextListener> liveTextListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptView)
};

} // namespace vux
