#include "ui/tools/LatencyTesterWindow.h"

#include "app/StandInPanel.h"
#include "app/WindowPlacement.h"

namespace vux
{

LatencyTesterWindow::LatencyTesterWindow()
    : juce::DocumentWindow ("Latency Tool",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false)
{
    setContentOwned (new StandInPanel ("The round trip of an audio device will be measured here.", 500, 300), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    addToDesktopWithNativeTitleBar (*this);
    constrainWindowToScreen (this, false);
}

LatencyTesterWindow::~LatencyTesterWindow() = default;

void LatencyTesterWindow::closeButtonPressed()
{
    // The owner deletes this window, and with it onClose: the call runs on a copy.
    if (auto close = onClose)
        close();
}

} // namespace vux
