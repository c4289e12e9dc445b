// The main window's part of start-up: the start-up plug-in scan, the rest of start-up once it
// has ended, the MIDI clock handlers, and the notifications the window listens to.
#include "ui/window/MainWindow.h"

#include "app/ActivityLight.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "platform/Updater.h"
#include "plugins/PluginServices.h"
#include "ui/window/MainPanel.h"

namespace vux
{

namespace
{
bool brandingAllows (const AppSettings& settings, bool brandSwitch)
{
    return ! settings.brandingLoaded || brandSwitch;
}
} // namespace

const juce::StringArray& MainWindow::getSplashSayings()
{
    static const juce::StringArray sayings { "Break a leg!", "Your rig, your stage.", "Own the stage!" };
    return sayings;
}

void MainWindow::openStartupShow (const juce::String& fileToOpen, bool shiftHeld)
{
    auto& userSettings = *services.settings.userSettings;
    const auto autoLoad = userSettings.getBoolValue ("autoLoadLastVUX", true);

    if (autoLoad && ! shiftHeld && fileToOpen.isEmpty())
    {
        juce::RecentlyOpenedFilesList recent;
        recent.setMaxNumberOfItems (10);
        recent.restoreFromString (userSettings.getValue ("recentVuxRackFiles"));

        if (recent.getNumFiles() > 0 && recent.getFile (0).exists())
            services.show.loadFrom (recent.getFile (0), true);
        else
            startNewDocumentUnlessModal();

        return;
    }

    // A file handed over on the command line is opened whatever Shift and the setting say.
    if (fileToOpen.isNotEmpty())
    {
        const juce::File file (fileToOpen);

        // A folder or a pipe is refused with a word to the user, over a new show; a path
        // that names nothing is said in the log and on the panel over a new show.
        if (! file.exists() || GuardedXmlReader::checkRegularFile (file).failed())
            startNewDocumentUnlessModal();

        if (file.exists())
            openShowFile (file);
        else
            reportMissingStartupShow (file);

        return;
    }

    startNewDocumentUnlessModal();
}

void MainWindow::reportMissingStartupShow (const juce::File& file)
{
    juce::Logger::writeToLog ("Vuxstage: the show " + file.getFullPathName() + " does not exist; a new show is open instead.");
    showStatusMessage ("Show not found: " + file.getFileName());
}

void MainWindow::startNewDocumentUnlessModal()
{
    if (isModalDialogOpen())
    {
        services.globals.getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
        return;
    }

    services.show.newDocument();
}

//==============================================================================
void MainWindow::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_START_PLUGIN_SCAN)
    {
        startStartupScan();
    }
    else if (message == MSG_PLUGIN_SCAN_FINISHED)
    {
        // Start-up goes on once, however many scans end after it.
        if (! startupFinished && ! continuingStartup)
            continueStartup();
    }
    else if (message == MSG_VUX_NAME_CHANGED)
    {
        auto title = services.show.getDocumentTitle();

        if (const auto& instance = services.globals.getInstanceName(); instance.isNotEmpty())
            title << " (" << instance << ")";

        setName (title);
    }

    menuItemsChanged();
}

void MainWindow::startStartupScan()
{
    auto& globals = services.globals;
    const auto wanted = services.settings.userSettings->getBoolValue ("scanPluginsOnStart", true)
                        && brandingAllows (services.settings, services.settings.allowScanOnStart);

    if (! wanted)
    {
        globals.getActionBroadcaster().sendActionMessage (MSG_PLUGIN_SCAN_FINISHED);
        return;
    }

    globals.updateSplashScreen ("Scanning for new or updated plugins.\nPlease wait...", 0.0, 0.0);

    auto& manager = globals.getPluginServices().getPluginManager();
    manager.setNotifyWhenFinished (true);
    manager.startScanning ([&globals] (float progress, const juce::String& text)
    {
        globals.updateSplashScreen (text, progress, 0.0);
    });
}

void MainWindow::continueStartup()
{
    const juce::ScopedValueSetter<bool> continuing (continuingStartup, true);
    auto& globals = services.globals;
    auto& userSettings = *services.settings.userSettings;

    // The scan of the start-up is over; later scans of the plug-in manager tell nobody.
    globals.getPluginServices().getPluginManager().setNotifyWhenFinished (false);

    const auto& sayings = getSplashSayings();
    globals.updateSplashScreen (sayings[juce::Random::getSystemRandom().nextInt (sayings.size())], 1.0, 3.0);

    if (globals.isFirstTime())
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "New instance created.",
                                           "You just created a new instance of Vuxstage.\n"
                                           "You can open this instance from the main application File menu\n\n"
                                           "This instance is a complete new environment\n"
                                           "Please assign devices that can send Program Change Messages into it "
                                           "along with other MIDI and OSC properties.\n\n"
                                           "IMPORTANT: Do not open the same instance twice.");

    if (userSettings.getBoolValue ("songViewStart", false))
        if (auto* panel = getMainPanel())
        {
            panel->showFrontOrBackView (0);
            panel->showSetlistView (true);
        }

    const auto shiftHeld = isShiftHeld ? isShiftHeld() : isShiftKeyDown();
    openStartupShow (fileToOpenAtStartup, shiftHeld);

    auto& updater = Updater::getShared();
    updater.setAutomaticallyChecksForUpdates (userSettings.getBoolValue ("autoUpdate", true)
                                              && brandingAllows (services.settings, services.settings.allowUpdates));
    updater.setFeedURL ({});

    startTimer (timerIntervalMs);
    startupFinished = true;
    installMidiClockCallbacks();
}

void MainWindow::installMidiClockCallbacks()
{
    auto& globals = services.globals;

    services.show.installMidiClockCallbacks (globals.getAudioDeviceManager(), [&globals]
    {
        // A quarter note of the followed clock: lit on the message thread, asked for here
        // without a lock or an allocation.
        if (auto* light = globals.getMidiClockIndicator())
            light->flash();
    });
}

} // namespace vux
