#include "ui/tools/MIDIMonitorWindow.h"

#include "app/AppSettings.h"
#include "app/StandInPanel.h"
#include "app/WindowPlacement.h"

namespace vux
{

MIDIMonitorWindow::MIDIMonitorWindow()
    : juce::DocumentWindow ("MIDI Monitor",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false)
{
    setContentOwned (new StandInPanel ("Incoming MIDI messages will be listed here.", 480, 600), true);
    setResizable (true, false);
    setResizeLimits (300, 400, 1024, 1500);
    setTopLeftPosition (60, 60);
    addToDesktopWithNativeTitleBar (*this);

    if (auto* settings = AppSettings::getInstance().userSettings)
        if (const auto state = settings->getValue ("midiWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, true);
}

MIDIMonitorWindow::~MIDIMonitorWindow() = default;

void MIDIMonitorWindow::closeButtonPressed()
{
    storePosition();
    setVisible (false);
}

void MIDIMonitorWindow::storePosition()
{
    if (auto* settings = AppSettings::getInstance().userSettings)
        settings->setValue ("midiWindowPos", getWindowStateAsString());
}

} // namespace vux
