/*
 * Keeps the window's visibility, its MIDI feed and its panel's timer in step. visibilityChanged is
 * the hub: it registers or removes the window as observer, switches the panel's draining on or off
 * and starts each showing with an empty list. The atomic flag shown is written on the message
 * thread and read by midiMessageArrived on the input thread. Moves and resizes save the position
 * while the window is visible.
 */
#include "ui/tools/MIDIMonitorWindow.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "midi/MIDIControlListener.h"
#include "platform/MidiDevices.h"
#include "ui/tools/MIDIMonitorPanel.h"

namespace vux
{

MIDIMonitorWindow::MIDIMonitorWindow (Globals& services, AppSettings& settingsToUse)
    : juce::DocumentWindow ("MIDI Monitor",
                            getWindowBackgroundColour(),
                            juce::DocumentWindow::closeButton, false),
      globals (services), settings (settingsToUse)
{
    auto content = std::make_unique<MIDIMonitorPanel>();
    panel = content.get();
    setContentOwned (content.release(), true);
    setResizable (true, false);
    setResizeLimits (300, 400, 1024, 1500);
    setTopLeftPosition (60, 60);
    setUsingNativeTitleBar (true);
    // The panel starts its timer when built, but the window begins hidden.
    panel->setTakingMessages (false);

    // The place set above holds unless one was saved. resized and moved may already have run by
    // now, but they store nothing while the window is invisible, so the saved place is still there
    // to read.
    if (auto* user = settings.userSettings)
        if (const auto state = user->getValue ("midiWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, true);
}

MIDIMonitorWindow::~MIDIMonitorWindow()
{
    // Cleared before the observer is removed, so a message arriving in between is ignored.
    shown = false;
    globals.getMidiControlListener().setObserver (MIDIControlListener::midiMonitor, nullptr);
    storePosition();
}

void MIDIMonitorWindow::setVisible (bool shouldBeVisible)
{
    setVisibleOnDesktopOnlyWhileShown (*this, shouldBeVisible, [this] (bool visible) { juce::DocumentWindow::setVisible (visible); });
}

void MIDIMonitorWindow::closeButtonPressed()
{
    panel->clear();
    setVisible (false);
}

void MIDIMonitorWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
    const auto nowShown = isVisible();

    // A call without a real change must not clear the list the user is reading.
    if (nowShown == shown.load())
        return;

    shown = nowShown;
    globals.getMidiControlListener().setObserver (MIDIControlListener::midiMonitor, nowShown ? this : nullptr);
    panel->setTakingMessages (nowShown);

    // Once the listener has stopped handing messages over, nothing more can reach the
    // queue; monitoring starts afresh each time the window opens.
    if (nowShown)
    {
        panel->clear();
        showWhetherThereAreInputs();
    }
}

void MIDIMonitorWindow::resized()
{
    juce::DocumentWindow::resized();

    if (isVisible())
        storePosition();
}

void MIDIMonitorWindow::moved()
{
    juce::DocumentWindow::moved();

    if (isVisible())
        storePosition();
}

void MIDIMonitorWindow::midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message)
{
    if (shown.load())
        panel->addMessage (deviceName, message);
}

void MIDIMonitorWindow::showWhetherThereAreInputs()
{
    // Without any input the monitor could only stay empty; it says why instead.
    const auto noInputs = globals.getMidiDevices().getInputNames().isEmpty();
    // Looked up at each showing, so the text follows devices added or removed while the window was
    // hidden.
    panel->getList().setEmptyText (noInputs ? MidiDevices::noInputsText : "");
}

void MIDIMonitorWindow::storePosition()
{
    if (auto* user = settings.userSettings)
        user->setValue ("midiWindowPos", getWindowStateAsString());
}

} // namespace vux
