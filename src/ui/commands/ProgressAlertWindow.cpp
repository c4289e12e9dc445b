/*
 * Creates the alert window through the default look-and-feel and runs the message loop briefly
 * between pieces of work, since that work holds the message thread.
 */
#include "ui/commands/ProgressAlertWindow.h"

#include "ui/commands/CommandServices.h"

namespace vux
{

int ProgressAlertWindow::stepMilliseconds = 50;

ProgressAlertWindow::ProgressAlertWindow (const juce::String& title, bool withProgressBar)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    window.reset (lookAndFeel.createAlertWindow (title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));
    window->setAlwaysOnTop (true);
    window->setEscapeKeyCancels (false);

    // The bar keeps a reference to progress, so step() only has to change the member.
    if (withProgressBar)
        window->addProgressBarComponent (progress);

    window->setVisible (true);
}

ProgressAlertWindow::~ProgressAlertWindow() = default;

std::unique_ptr<ProgressAlertWindow> ProgressAlertWindow::showWaiting()
{
    auto waiting = std::make_unique<ProgressAlertWindow> ("Sorting ... please wait.", false);
    commands::runMessageLoop (10);
    return waiting;
}

void ProgressAlertWindow::step (const juce::String& itemName, int numItems)
{
    window->setMessage ("Exporting " + itemName);
    // The lower limit of 1 prevents a division by zero; with 4 items each step adds 0.25.
    progress += 1.0 / juce::jmax (1, numItems);
    commands::runMessageLoop (stepMilliseconds);
}

} // namespace vux
