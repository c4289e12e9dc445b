#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

class RackSpace;

/** What a script editor window shows: the rackspace's script text in a code editor. A plain
    editor for now, without colouring, templates or help; the text goes back to the
    rackspace as it is edited. */
class ScriptEditorContent : public juce::Component
{
public:
    explicit ScriptEditorContent (RackSpace& rackSpace);
    ~ScriptEditorContent() override;

    juce::CodeDocument& getDocument() noexcept   { return document; }
    juce::CodeEditorComponent& getEditor() noexcept { return editor; }

    /** The file the script was last loaded from or saved to. */
    juce::File currentFile;

    void resized() override;

private:
    class TextListener;

    RackSpace& rackSpace;
    juce::CodeDocument document;
    juce::CodeEditorComponent editor { document, nullptr };
    std::unique_ptr<TextListener> textListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditorContent)
};

/** The top-level window of one rackspace's script editor. One exists per rackspace once
    shown; its close button hides it. */
class ScriptEditorWindow : public juce::DocumentWindow
{
public:
    explicit ScriptEditorWindow (RackSpace& rackSpace);
    ~ScriptEditorWindow() override;

    /** The unique id of the rackspace whose script this window edits. */
    const juce::String& getRackSpaceUid() const noexcept   { return rackSpaceUid; }
    ScriptEditorContent& getEditorContent() noexcept       { return *content; }

    void closeButtonPressed() override;

    /** Creates the rackspace's editor window on first use, shows it, brings it to the front
        and gives the code editor the keyboard focus. */
    static ScriptEditorWindow& showFor (RackSpace& rackSpace);

    /** Closes the editor windows of a rackspace that leaves the show. */
    static void forget (const juce::String& rackSpaceUid);

private:
    const juce::String rackSpaceUid;
    ScriptEditorContent* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditorWindow)
};

/** Opens the script helper of that editor. */
void showScriptHelper (ScriptEditorContent& content);

/** Asks for a ".vxscript" file, writes the editor's script to it and remembers it in
    "recentScriptFiles". True when written. */
bool saveScriptFile (ScriptEditorContent& content);

/** Loads a script file into the editor, asking for one when none is given, and remembers it
    in "recentScriptFiles". True when loaded. */
bool loadScriptFile (ScriptEditorContent& content, const juce::File& file);

} // namespace vux
