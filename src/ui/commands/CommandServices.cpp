/*
 * Puts a warning in front of the user and waits until it is closed.
 */
#include "ui/commands/CommandServices.h"

namespace vux::commands
{

void showWarningBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
}

} // namespace vux::commands
