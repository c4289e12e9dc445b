/*
 * Runs the top-level window and the start-up steps that hang on it. The constructor shows a
 * welcome page, restores the saved position and begins to listen for action messages. One message
 * starts the plugin scan or skips it; the scan-finished message then opens the file from the
 * command line, once. An atomic pointer lets other code find the current window.
 */
#include "ui/MainWindow.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "plugins/PluginServices.h"

#include <iostream>

namespace vux
{

namespace
{
class WelcomeComponent final : public juce::Component
{
public:
    // The window is fitted to its content, so this is also its size when no saved state can be
    // restored.
    WelcomeComponent() { setSize (1024, 700); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1e2126));
        // A band 120 pixels high across the middle: 70 for the name and the remaining 50 for the
        // version. At a height of 700 it starts at 290.
        auto area = getLocalBounds().withSizeKeepingCentre (getWidth(), 120);

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (48.0f, juce::Font::bold));
        g.drawText ("Vuxstage", area.removeFromTop (70), juce::Justification::centred);

        g.setColour (juce::Colours::lightgrey);
        g.setFont (juce::Font (18.0f));
        g.drawText ("Version " + juce::JUCEApplication::getInstance()->getApplicationVersion(),
                    area, juce::Justification::centredTop);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeComponent)
};

// Atomic, so it can be read from another thread without a lock. It does not keep the window alive.
std::atomic<MainWindow*> currentMainWindow { nullptr };

juce::String makeTitle()
{
    const auto& settings = AppSettings::getInstance();
    juce::String title ("Vuxstage");

    if (settings.brandingLoaded)
        title << " (" << settings.brandName << ")";

    return title;
}
} // namespace

MainWindow::MainWindow()
    : juce::DocumentWindow (makeTitle(), juce::Colours::black, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setContentOwned (new WelcomeComponent(), true);

    const auto state = AppSettings::getInstance().userSettings->getValue ("mainWindowState");

    // A first start has no saved state, and a saved string may fail to parse; both end in a
    // centred window.
    if (state.isEmpty() || ! restoreWindowStateFromString (state))
        centreWithSize (getWidth(), getHeight());

    Globals::getInstance().getActionBroadcaster().addActionListener (this);
    currentMainWindow = this;
    setVisible (true);
}

MainWindow::~MainWindow()
{
    MainWindow* self = this;
    // Clears the pointer only if it still names this window, so a newer window stays registered. A
    // failed exchange overwrites its first argument, hence the local copy.
    currentMainWindow.compare_exchange_strong (self, nullptr);

    Globals::getInstance().getActionBroadcaster().removeActionListener (this);
}

MainWindow* MainWindow::getInstance() noexcept
{
    return currentMainWindow.load();
}

bool MainWindow::exists() noexcept
{
    return currentMainWindow.load() != nullptr;
}

void MainWindow::showMasterVolume (float decibels)
{
    shownMasterVolume = decibels;
}

void MainWindow::showMessage (const juce::String& text)
{
    shownMessage = text;
}

void MainWindow::saveWindowState()
{
    auto& settings = AppSettings::getInstance();
    // The constructor reads this key back through restoreWindowStateFromString, so the two must
    // agree on key and format.
    settings.userSettings->setValue ("mainWindowState", getWindowStateAsString());
    settings.saveIfNeeded();
}

void MainWindow::closeButtonPressed()
{
    // Asks the application to quit; the window does not delete itself here.
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void MainWindow::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_START_PLUGIN_SCAN)
        startPluginScan();
    else if (message == MSG_PLUGIN_SCAN_FINISHED && ! startupFinished)
        finishStartup();
}

void MainWindow::startPluginScan()
{
    auto& settings = AppSettings::getInstance();
    // Branding can only forbid the scan, not force it: with the setting on and allowScanOnStart
    // off there is none, and with the setting off there is none either way.
    const bool scanOnStart = settings.userSettings->getBoolValue ("scanPluginsOnStart", true)
                              && (! settings.brandingLoaded || settings.allowScanOnStart);

    if (! scanOnStart)
    {
        // Sent even though nothing was scanned, because finishStartup waits for this message.
        Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_PLUGIN_SCAN_FINISHED);
        return;
    }

    auto& manager = Globals::getInstance().getPluginServices().getPluginManager();
    manager.setNotifyWhenFinished (true);
    // The splash screen shows this progress once it exists; a callback keeps the modal
    // progress window away during start-up.
    manager.startScanning ([] (float, const juce::String&) {});
}

void MainWindow::finishStartup()
{
    // Set before the file is opened, so a finished message that arrives during loading does not
    // start this again.
    startupFinished = true;

    if (commandLineFile != juce::File())
        openShowFile (commandLineFile);
}

juce::Result MainWindow::openShowFile (const juce::File& file)
{
    auto* manager = RackSpaceManager::getInstance();

    // This failure is only returned, with no alert and no line on stderr.
    if (manager == nullptr)
        return juce::Result::fail ("No show is open.");

    // The document reports a failed load on screen itself, but takes anything that is not a
    // file for a missing one.
    auto result = GuardedXmlReader::checkRegularFile (file);

    if (result.wasOk())
        result = manager->loadFrom (file, true);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Failed to open file...",
                                                result.getErrorMessage());

    if (result.failed())
        std::cerr << "Vuxstage: " << file.getFullPathName() << " could not be opened: " << result.getErrorMessage() << std::endl;

    return result;
}

} // namespace vux
