/*
 * Edits a rackspace's script text in a top-level window and moves that text to and from script
 * files. Windows are kept in a singleton list and found by the rackspace's uid, so showing the
 * same rackspace again brings back its existing window. A document listener copies edits into the
 * rackspace, and loading a file goes through the same document and so reaches the rackspace the
 * same way. When a rackspace is about to be deleted, the singleton is told and deletes its
 * windows, since their content holds a reference to it.
 */
#include "script/editor/ScriptEditorWindow.h"

#include "app/AppSettings.h"
#include "app/WindowPlacement.h"
#include "engine/RackSpace.h"

namespace vux
{

namespace
{
// Far more than any script; a larger file is something else.
constexpr juce::int64 maxScriptFileBytes = 16 * 1024 * 1024;

/** The editor windows there are; deleted when the class library shuts down. A rackspace
    that leaves the show takes its editor windows with it. */
class EditorWindows final : public juce::DeletedAtShutdown,
                            private RackSpace::DeletionListener
{
public:
    EditorWindows()           { RackSpace::addDeletionListener (this); }

    ~EditorWindows() override
    {
        RackSpace::removeDeletionListener (this);
        // Resets the static instance pointer, which would otherwise still point at this deleted
        // object.
        clearSingletonInstance();
    }

    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override
    {
        ScriptEditorWindow::forget (rackSpaceUid);
    }

    // Owns the windows: taking one out of the array with remove() deletes it.
    juce::OwnedArray<ScriptEditorWindow> windows;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EditorWindows)
};

JUCE_IMPLEMENT_SINGLETON (EditorWindows)

juce::OwnedArray<ScriptEditorWindow>& openWindows()
{
    // The first call creates the singleton, which is also when it starts listening for deleted
    // rackspaces.
    return EditorWindows::getInstance()->windows;
}

// Reads the stored list, puts the file at its head and writes it back. A file already listed moves
// to the front instead of appearing twice, and beyond ten entries the oldest drop out. Without
// user settings nothing is remembered.
void rememberRecentScript (const juce::File& file)
{
    auto* settings = AppSettings::getInstance().userSettings;

    if (settings == nullptr)
        return;

    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);
    recent.restoreFromString (settings->getValue ("recentScriptFiles"));
    recent.addFile (file);
    settings->setValue ("recentScriptFiles", recent.toString());
}
} // namespace

class ScriptEditorContent::TextListener final : public juce::CodeDocument::Listener
{
public:
    explicit TextListener (ScriptEditorContent& o) : owner (o) {}

    void codeDocumentTextInserted (const juce::String&, int) override  { update(); }
    void codeDocumentTextDeleted (int, int) override                   { update(); }

private:
    // Copies the whole document at each insertion or deletion, so the rackspace's text is current
    // without a separate save step.
    void update() { owner.rackSpace.scriptText = owner.document.getAllContent(); }

    ScriptEditorContent& owner;
};

ScriptEditorContent::ScriptEditorContent (RackSpace& r)
    : rackSpace (r)
{
    // The text goes in before the listener is attached, so filling the editor doesn't write back
    // to the rackspace. Clearing the history keeps undo from going back to the empty document.
    document.replaceAllContent (rackSpace.scriptText);
    document.clearUndoHistory();
    textListener = std::make_unique<TextListener> (*this);
    document.addListener (textListener.get());
    addAndMakeVisible (editor);
    setSize (700, 500);
}

ScriptEditorContent::~ScriptEditorContent()
{
    // The listener is destroyed before the document, being declared after it, so it has to be
    // detached first.
    document.removeListener (textListener.get());
}

void ScriptEditorContent::resized()
{
    editor.setBounds (getLocalBounds());
}

//==============================================================================
ScriptEditorWindow::ScriptEditorWindow (RackSpace& rackSpace)
    : juce::DocumentWindow ("Script Editor - " + rackSpace.getName(),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons, false),
      rackSpaceUid (rackSpace.uid)
{
    content = new ScriptEditorContent (rackSpace);
    // The window takes ownership here and sizes itself to the content's 700 x 500; the raw content
    // pointer is valid as long as the window keeps this component.
    setContentOwned (content, true);
    setResizable (true, true);
    addToDesktopWithNativeTitleBar (*this);
    centreWithSize (getWidth(), getHeight());
}

ScriptEditorWindow::~ScriptEditorWindow() = default;

void ScriptEditorWindow::closeButtonPressed()
{
    // Hiding instead of deleting keeps the undo history, caret and current file for the next
    // showFor().
    setVisible (false);
}

ScriptEditorWindow& ScriptEditorWindow::showFor (RackSpace& rackSpace)
{
    ScriptEditorWindow* window = nullptr;

    for (auto* open : openWindows())
        if (open->getRackSpaceUid() == rackSpace.uid)
            window = open;

    if (window == nullptr)
        window = openWindows().add (new ScriptEditorWindow (rackSpace));

    window->setVisible (true);
    window->toFront (true);
    window->getEditorContent().getEditor().grabKeyboardFocus();
    return *window;
}

void ScriptEditorWindow::forget (const juce::String& rackSpaceUid)
{
    // Runs backwards because a removal shifts the later entries down: removing index 1 of three
    // moves index 2 to 1, and that window has already been checked.
    auto& windows = openWindows();

    for (int i = windows.size(); --i >= 0;)
        if (windows[i]->getRackSpaceUid() == rackSpaceUid)
            windows.remove (i);
}

//==============================================================================
void showScriptHelper (ScriptEditorContent& content)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Script helper",
                                            "Templates and help for the script language will be offered here.",
                                            "OK", &content);
}

bool saveScriptFile (ScriptEditorContent& content)
{
    juce::FileChooser chooser ("Save script to file", content.currentFile, "*.vxscript");

    if (! chooser.browseForFileToSave (true))
        return false;

    // Replaces whatever extension was entered, so "lead.txt" is written as "lead.vxscript".
    const auto file = chooser.getResult().withFileExtension ("vxscript");

    if (! file.replaceWithText (content.getDocument().getAllContent()))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                "Couldn't write to the file " + file.getFullPathName());
        return false;
    }

    // Reached after a successful write, so a cancelled or failed save leaves the current file and
    // the recent list as they were.
    content.currentFile = file;
    rememberRecentScript (file);
    return true;
}

bool loadScriptFile (ScriptEditorContent& content, const juce::File& file)
{
    auto chosen = file;

    // An empty File is the caller's way to ask for the file chooser; a given file skips it.
    if (chosen == juce::File())
    {
        juce::FileChooser chooser ("Open script from file", content.currentFile, "*.vxscript");

        if (! chooser.browseForFileToOpen())
            return false;

        chosen = chooser.getResult();
    }

    if (! chosen.existsAsFile())
        return false;

    // Checked before reading, so an oversized file isn't pulled into memory. A file of exactly
    // 16,777,216 bytes still loads.
    if (chosen.getSize() > maxScriptFileBytes)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                "The file " + chosen.getFullPathName() + " is too large to be a script.");
        return false;
    }

    // The text listener passes the new text on to the rackspace. The undo history isn't cleared
    // here, unlike in the constructor.
    content.getDocument().replaceAllContent (chosen.loadFileAsString());
    content.currentFile = chosen;
    rememberRecentScript (chosen);
    return true;
}

} // namespace vux
