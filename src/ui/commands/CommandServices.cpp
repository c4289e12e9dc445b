#include "ui/commands/CommandServices.h"

#include "platform/MessageLoop.h"

namespace vux::commands
{

void showWarningBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
}

void runMessageLoop (int milliseconds)
{
    if (milliseconds > 0)
        MessageLoop::runFor (milliseconds);
}

} // namespace vux::commands
