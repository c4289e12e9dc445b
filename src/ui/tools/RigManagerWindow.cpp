#include "ui/tools/RigManagerWindow.h"

#include "app/AppSettings.h"
#include "app/StandInPanel.h"
#include "app/WindowPlacement.h"
#include "control/RigManager.h"

namespace vux
{

RigManagerWindow::RigManagerWindow (const RigManager& live)
    : juce::DocumentWindow ("Rig Manager",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      rigManager (std::make_unique<RigManager>())
{
    rigManager->copyFrom (live);
    setContentOwned (new StandInPanel ("The rig setup's devices and controls will be edited here.", 800, 500), true);

    const auto usable = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto maximum = usable != nullptr ? usable->userArea.getBottomRight() : juce::Point<int> (1920, 1080);
    setResizable (true, false);
    setResizeLimits (640, 400, juce::jmax (640, maximum.x), juce::jmax (400, maximum.y));
    setTopLeftPosition (60, 60);
    addToDesktopWithNativeTitleBar (*this);

    if (auto* settings = AppSettings::getInstance().userSettings)
        if (const auto state = settings->getValue ("rigManagerWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, false);
}

RigManagerWindow::~RigManagerWindow() = default;

void RigManagerWindow::closeButtonPressed()
{
    if (auto* settings = AppSettings::getInstance().userSettings)
        settings->setValue ("rigManagerWindowPos", getWindowStateAsString());

    setVisible (false);
}

} // namespace vux
