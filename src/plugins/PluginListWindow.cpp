/*
 * Wraps the plug-in manager's table in a resizable native window and remembers its place. The
 * constructor builds the content, applies the stored state and only then lets storePosition()
 * write; from there on moves, resizes and destruction keep the setting current. Closing is left to
 * the owner's function.
 */
#include "plugins/PluginListWindow.h"

#include "app/AppSettings.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "plugins/PluginManagerComponent.h"

namespace vux
{

PluginListWindow::PluginListWindow (PluginManager& scanJob, juce::AudioPluginFormatManager& formats, AppSettings& settingsToUse,
                                    std::function<void()> closeAction)
    : juce::DocumentWindow ("Available Plugins",
                            getWindowBackgroundColour(),
                            juce::DocumentWindow::closeButton, false),
      onClose (std::move (closeAction)),
      settings (settingsToUse)
{
    setContentOwned (new PluginManagerComponent (scanJob, formats, settings), true);
    setResizable (true, false);
    setResizeLimits (300, 400, 1024, 1500);
    setTopLeftPosition (60, 60);
    addToDesktopWithNativeTitleBar (*this);

    // Without settings or a stored state the window keeps the default place set above.
    if (auto* userSettings = settings.userSettings)
        if (const auto state = userSettings->getValue ("listWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, false);
    restoring = false;
    setVisible (true);
}

PluginListWindow::~PluginListWindow()
{
    storePosition();
}

PluginManagerComponent& PluginListWindow::getManager() const
{
    return *static_cast<PluginManagerComponent*> (getContentComponent());
}

void PluginListWindow::closeButtonPressed()
{
    // A scan started here reports to the table: the window stays until it has finished.
    if (getManager().isScanning())
        return;

    // The function deletes this window, so no member may be touched after the call.
    if (onClose)
        onClose();
}

void PluginListWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
}

void PluginListWindow::moved()
{
    juce::DocumentWindow::moved();
    storePosition();
}

void PluginListWindow::resized()
{
    juce::DocumentWindow::resized();
    storePosition();
}

void PluginListWindow::storePosition()
{
    // The constructor's own moves come through here too: without the flag, the default 60, 60
    // would overwrite the stored place before it is read.
    if (restoring || ! isVisible())
        return;

    if (auto* userSettings = settings.userSettings)
        userSettings->setValue ("listWindowPos", getWindowStateAsString());
}

} // namespace vux
