/*
 * Keeps one script editor window per rackspace, in a process-wide list that owns the windows and
 * finds them by rackspace uid. showFor reuses the window it finds or adds a new one; hideFor and
 * the close button only hide it, so its tabs and text stay. A window is deleted when forget is
 * called for its rackspace or when the list goes at shutdown. While visible, a window writes its
 * state string to the script manager after each move or resize, and the constructor reads that
 * string back.
 */
#include "ui/script/ScriptEditorWindow.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "document/RackSpace.h"
#include "ui/script/ScriptView.h"
#include "ui/script/VXCodeEditorComponent.h"

namespace vux
{

namespace
{
/** The editor windows there are; deleted when the class library shuts down. A rackspace
    that leaves the show takes its editor window with it. */
class EditorWindows final : public juce::DeletedAtShutdown,
                            private RackSpace::DeletionListener
{
public:
    EditorWindows()           { RackSpace::addDeletionListener (this); }

    // This body runs before the windows member is destroyed. With the instance pointer already
    // cleared, a findFor or forget call made while the windows are being deleted returns early
    // instead of reaching a half-destroyed list.
    ~EditorWindows() override
    {
        RackSpace::removeDeletionListener (this);
        clearSingletonInstance();
    }

    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override
    {
        ScriptEditorWindow::forget (rackSpaceUid);
    }

    juce::OwnedArray<ScriptEditorWindow> windows;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EditorWindows)
};

JUCE_IMPLEMENT_SINGLETON (EditorWindows)

juce::OwnedArray<ScriptEditorWindow>& openWindows()
{
    // Creates the list on first call. findFor and forget therefore test getInstanceWithoutCreating
    // first, so that a mere lookup does not build it.
    return EditorWindows::getInstance()->windows;
}
} // namespace

ScriptEditorWindow::ScriptEditorWindow (RackSpace& rackSpace)
    : juce::DocumentWindow ("Script Editor", getWindowBackgroundColour(), juce::DocumentWindow::allButtons, false),
      globals (rackSpace.getGlobals()),
      rackSpaceUid (rackSpace.uid),
      scriptManager (rackSpace)
{
    view = new ScriptView (&scriptManager);
    // The window owns the view from here on, so the view member is a plain pointer that must not
    // be deleted. Passing true sizes the window to the view.
    setContentOwned (view, true);
    setResizable (true, true);
    addToDesktopWithNativeTitleBar (*this);
    setTopLeftPosition (10, 10);
    setName ("Script Editor:  " + scriptManager.getName());
    view->loadLiveScript (scriptManager.scriptText);

    // With nothing stored yet, the window stays at 10, 10. The on-screen check comes after the
    // restore, because the stored position may lie outside the screens present now.
    if (scriptManager.scriptWindowPos.isNotEmpty())
        restoreWindowStateFromString (scriptManager.scriptWindowPos);

    constrainWindowToScreen (this, false);

    if (auto* commands = globals.getCommandManager())
        addKeyListener (commands->getKeyMappings());

    globals.getActionBroadcaster().addActionListener (this);
}

ScriptEditorWindow::~ScriptEditorWindow()
{
    globals.getActionBroadcaster().removeActionListener (this);
}

void ScriptEditorWindow::storePosition()
{
    scriptManager.scriptWindowPos = getWindowStateAsString();
}

void ScriptEditorWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();

    // moved and resized ignore a hidden window, so the state is taken once more as it is hidden.
    if (! isVisible())
        storePosition();
}

void ScriptEditorWindow::resized()
{
    juce::DocumentWindow::resized();

    // Sizing in the constructor also ends up here, before the window is visible. Storing then
    // would overwrite the saved state before the constructor has read it.
    if (isVisible())
        storePosition();
}

void ScriptEditorWindow::moved()
{
    juce::DocumentWindow::moved();

    if (isVisible())
        storePosition();
}

void ScriptEditorWindow::closeButtonPressed()
{
    setVisible (false);
}

void ScriptEditorWindow::actionListenerCallback (const juce::String& message)
{
    // The message carries no rackspace uid, so each open window rereads its own rackspace's name,
    // whichever one changed.
    if (message != MSG_RACK_SPACE_CHANGED)
        return;

    setName ("Script Editor:  " + scriptManager.getName());
    view->renameLiveTab();
}

ScriptEditorWindow* ScriptEditorWindow::findFor (const juce::String& uid)
{
    if (EditorWindows::getInstanceWithoutCreating() == nullptr)
        return nullptr;

    for (auto* window : openWindows())
        if (window->getRackSpaceUid() == uid)
            return window;

    return nullptr;
}

ScriptEditorWindow& ScriptEditorWindow::showFor (RackSpace& rackSpace)
{
    auto* window = findFor (rackSpace.uid);

    if (window == nullptr)
        window = openWindows().add (new ScriptEditorWindow (rackSpace));

    window->setVisible (true);
    constrainWindowToScreen (window, false);
    window->toFront (true);

    // Again once the window is on the screen: a window that was only just mapped may not take
    // the focus yet.
    if (auto* editor = window->getScriptView().getCurrentEditor())
    {
        editor->grabKeyboardFocus();

        // The safe pointer turns null if the editor is deleted before the message loop runs this,
        // and isShowing covers a window hidden in the meantime.
        juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<juce::Component> (editor)]
        {
            if (safeEditor != nullptr && safeEditor->isShowing())
                safeEditor->grabKeyboardFocus();
        });
    }

    return *window;
}

void ScriptEditorWindow::hideFor (const RackSpace& rackSpace)
{
    if (auto* window = findFor (rackSpace.uid))
        window->setVisible (false);
}

void ScriptEditorWindow::forget (const juce::String& uid)
{
    if (EditorWindows::getInstanceWithoutCreating() == nullptr)
        return;

    auto& windows = openWindows();

    // Runs backwards because remove shifts the later windows down by one. It also deletes the
    // window, since the array owns it.
    for (int i = windows.size(); --i >= 0;)
        if (windows[i]->getRackSpaceUid() == uid)
            windows.remove (i);
}

} // namespace vux
