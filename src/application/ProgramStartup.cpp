/*
 * Drives start-up as one fixed list of calls: the services come from Globals, while the splash,
 * the windows, the knob and the show come from ApplicationStartup. The object holds only
 * references to these and to the settings, so a temporary that lives for run() is enough. When the
 * audio device step reports failure the sequence ends there, and no knob, script thread or show is
 * made.
 */
#include "application/ProgramStartup.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "application/ApplicationStartup.h"

namespace vux
{

namespace
{
// A scan is wanted unless the user has turned it off; once branding is loaded, allowScanOnStart
// must be set as well.
bool isStartupScanWanted (const AppSettings& settings)
{
    return settings.userSettings->getBoolValue ("scanPluginsOnStart", true)
        && (! settings.brandingLoaded || settings.allowScanOnStart);
}
} // namespace

ProgramStartup::ProgramStartup (Globals& services, AppSettings& settingsToRead, ApplicationStartup& parts) noexcept
    : globals (services), settings (settingsToRead), startup (parts)
{
}

void ProgramStartup::run()
{
    const auto& user = *settings.userSettings;

    showSplashScreen();
    globals.resetStartupState();
    startup.createMidiMonitorWindow (globals);
    checkScriptingKey();

    if (! globals.openAudioDevice (user))
        return;

    globals.readExcludedMidiPorts (user);
    globals.openProgramMidiPorts();
    globals.openMidiInputs();
    globals.openSystemMidiOutputs();
    globals.readRigSetup (user);
    globals.getPluginServices();
    globals.refreshInternalPluginDescriptions();
    globals.readPluginSortMethod (user);
    globals.createActivityLights();

    // The knob outlives this sequence; Globals is never destroyed.
    startup.createMasterVolumeKnob ([&services = globals] (float value) { services.setMasterVolume (value); });

    auto& parts = *globals.getProgramParts();
    globals.getAudioDeviceManager().addMidiInputCallback ({}, &parts.getMidiControlInput());
    startup.createScriptScheduler();
    globals.getActionBroadcaster().addActionListener (&parts.getMidiControlNotifications());
    startup.createShow();

    for (auto number : AppSettings::getGlobalMIDIMappingOrder())
        settings.loadGlobalMIDIMapping (globals, number);

    globals.readProgramChangeSettings (user);
    globals.installWindowActivationHook();
    globals.watchAudioDevice();
}

void ProgramStartup::showSplashScreen()
{
    // The scan is decided before the splash exists, because the answer chooses whether it is made
    // with a progress bar.
    globals.setSplashScreen (startup.showSplashScreen (isStartupScanWanted (settings)));
}

void ProgramStartup::checkScriptingKey()
{
    // The key is read once, at this moment, so Alt must be held down when the sequence gets here.
    if (! isAltKeyDown())
        return;

    globals.disableScriptingAtStartup();

    // Shown once the message loop runs, so that start-up goes on meanwhile.
    juce::MessageManager::callAsync ([]
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Scripting disabled on startup",
                                                "You have disabled scripting on startup. You will need to explicitly "
                                                "recompile each rackspace script or restart Vuxstage to resume scripting support");
    });
}

} // namespace vux
