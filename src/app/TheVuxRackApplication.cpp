#include "app/TheVuxRackApplication.h"

namespace vux
{

namespace
{
class PlaceholderWindow final : public juce::DocumentWindow
{
public:
    PlaceholderWindow()
        : juce::DocumentWindow ("Vuxstage", juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (false);
        setResizable (true, false);
        centreWithSize (1024, 700);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};
} // namespace

const juce::String TheVuxRackApplication::getApplicationName() { return "Vuxstage"; }
const juce::String TheVuxRackApplication::getApplicationVersion() { return VUX_VERSION_STRING; }
bool TheVuxRackApplication::moreThanOneInstanceAllowed() { return true; }

void TheVuxRackApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<PlaceholderWindow>();
}

void TheVuxRackApplication::shutdown() { mainWindow.reset(); }

void TheVuxRackApplication::systemRequestedQuit() { quit(); }

void TheVuxRackApplication::anotherInstanceStarted (const juce::String&) {}

} // namespace vux
