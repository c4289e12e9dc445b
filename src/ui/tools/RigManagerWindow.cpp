/*
 * Ties the rig editor's content to a private setup copy, an observer registration and a stored
 * window position. The close button hands the edit state to the content, which can call back
 * through onCloseRequested, and that leads to the owner's onClose. Showing and hiding the window
 * drive the observer registration, and moves and resizes while it is visible write the position.
 */
#include "ui/tools/RigManagerWindow.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "midi/MIDIControlListener.h"
#include "midi/RigManager.h"
#include "ui/tools/RigManagerComponent.h"

namespace vux
{

RigManagerWindow::RigManagerWindow (const RigManager& applied, Globals& globalsToUse, AppSettings& settingsToUse)
    : juce::DocumentWindow ("Rig Manager",
                            getWindowBackgroundColour(),
                            juce::DocumentWindow::closeButton, false),
      globals (globalsToUse),
      settings (settingsToUse),
      editedSetup (std::make_unique<RigManager>())
{
    editedSetup->copyFrom (applied);

    auto component = std::make_unique<RigManagerComponent> (*editedSetup, globals);
    content = component.get();
    content->onCloseRequested = [this] { requestClose(); };
    setContentOwned (component.release(), true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto maximum = display != nullptr ? display->userArea.getBottomRight() : juce::Point<int> (1920, 1080);
    setResizable (true, false);
    setResizeLimits (640, 400, juce::jmax (640, maximum.x), juce::jmax (400, maximum.y));
    setTopLeftPosition (60, 60);
    setAlwaysOnTop (true);
    addToDesktopWithNativeTitleBar (*this);

    if (auto* userSettings = settings.userSettings)
        if (const auto state = userSettings->getValue ("rigManagerWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, true);
}

RigManagerWindow::~RigManagerWindow()
{
    // The observer is a plain pointer to the content, so it is taken back before the content is
    // deleted below.
    if (observing)
        globals.getMidiControlListener().setObserver (MIDIControlListener::rigManagerWindow, nullptr);

    storePosition();
    // The content works on editedSetup by reference. Left to the base class, it would be deleted
    // only after this class's members, the setup among them, are gone.
    clearContentComponent();
}

void RigManagerWindow::closeButtonPressed()
{
    content->closeWithPrompt (editedSetup->isChanged());
}

void RigManagerWindow::requestClose()
{
    // The owner deletes this window, and with it onClose: the call runs on a copy.
    if (auto close = onClose)
        close();
}

void RigManagerWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
    const auto visible = isVisible();

    if (visible != observing)
    {
        observing = visible;
        globals.getMidiControlListener().setObserver (MIDIControlListener::rigManagerWindow, visible ? content : nullptr);
    }

    if (visible)
        content->updateContent();
}

void RigManagerWindow::resized()
{
    juce::DocumentWindow::resized();

    if (isVisible())
        storePosition();
}

void RigManagerWindow::moved()
{
    juce::DocumentWindow::moved();

    // The constructor's own setTopLeftPosition (60, 60) arrives here while the window is still
    // hidden. Without this check it would overwrite the stored position before the constructor has
    // read it.
    if (isVisible())
        storePosition();
}

void RigManagerWindow::storePosition()
{
    if (auto* userSettings = settings.userSettings)
        userSettings->setValue ("rigManagerWindowPos", getWindowStateAsString());
}

} // namespace vux
