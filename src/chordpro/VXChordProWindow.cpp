#include "chordpro/VXChordProWindow.h"

#include "app/AppSettings.h"
#include "app/StandInCalls.h"
#include "app/StandInPanel.h"
#include "app/WindowPlacement.h"

namespace vux
{

VXChordProWindow::VXChordProWindow()
    : juce::DocumentWindow ("Song Lyrics/Chords Editor",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons, false)
{
    setContentOwned (new StandInPanel ("The active song's lyrics and chords will be shown here.", 700, 600), true);
    setResizable (true, true);
    addToDesktopWithNativeTitleBar (*this);
    setTopLeftPosition (10, 10);
    setResizeLimits (530, 120, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    setName ("Song Lyrics/Chords Editor");

    if (auto* settings = AppSettings::getInstance().userSettings)
    {
        if (const auto state = settings->getValue ("chordProWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

        setAlwaysOnTop (settings->getBoolValue ("cpStayOnTop", false));
    }

    constrainWindowToScreen (this, true);
}

VXChordProWindow::~VXChordProWindow() = default;

void VXChordProWindow::closeButtonPressed()
{
    if (auto* settings = AppSettings::getInstance().userSettings)
        settings->setValue ("chordProWindowPos", getWindowStateAsString());

    setVisible (false);
}

void VXChordProWindow::loadFromFile()
{
    StandInCalls::record ("ChordProViewer::loadFromFile");
}

void VXChordProWindow::saveToFile()
{
    StandInCalls::record ("ChordProViewer::saveToFile");
}

} // namespace vux
