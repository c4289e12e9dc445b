#include "ui/tools/LatencyTesterWindow.h"

#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "ui/tools/LatencyTesterComponent.h"

namespace vux
{

LatencyTesterWindow::LatencyTesterWindow (juce::AudioDeviceManager& deviceManager)
    : juce::DocumentWindow ("Latency Tool",
                            getWindowBackgroundColour(),
                            juce::DocumentWindow::closeButton, false)
{
    setContentOwned (std::make_unique<LatencyTesterComponent> (deviceManager).release(), true);
    setResizable (false, false);

    // Centred over the window the user works in.
    if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
        setCentrePosition (active->getScreenBounds().getCentre());
    else
        centreWithSize (getWidth(), getHeight());

    addToDesktopWithNativeTitleBar (*this);
    constrainWindowToScreen (this, true);
}

LatencyTesterWindow::~LatencyTesterWindow() = default;

void LatencyTesterWindow::closeButtonPressed()
{
    // The owner deletes this window, and with it onClose: the call runs on a copy.
    if (auto close = onClose)
        close();
}

void LatencyTesterWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
}

} // namespace vux
