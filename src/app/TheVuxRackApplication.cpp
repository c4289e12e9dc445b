#include "app/TheVuxRackApplication.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/MasterVolumeCurve.h"
#include "app/NotificationNames.h"
#include "control/OSCServer.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "engine/BackgroundRackspace.h"
#include "platform/SingleInstanceChannel.h"
#include "platform/TerminationSignalWatcher.h"
#include "ui/MainWindow.h"
#include "widgets/DefaultLookAndFeel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vux
{

TheVuxRackApplication::TheVuxRackApplication() = default;
TheVuxRackApplication::~TheVuxRackApplication() = default;

const juce::String TheVuxRackApplication::getApplicationName() { return "Vuxstage3"; }
const juce::String TheVuxRackApplication::getApplicationVersion() { return VUX_VERSION_STRING; }

bool TheVuxRackApplication::moreThanOneInstanceAllowed()
{
    // The class library's own single-instance lock is one for the whole machine on this
    // platform and drops the documents of a second start; the default instance uses a
    // SingleInstanceChannel per settings folder instead (see handOverToRunningInstance).
    return true;
}

void TheVuxRackApplication::initialise (const juce::String& commandLine)
{
    options = CommandLineOptions::parse (commandLine, getCommandLineParameterArray());

    if (! CommandLineOptions::isUsableInstanceName (options.getInstanceName()))
    {
        std::cerr << "Vuxstage: " << CommandLineOptions::describeUnusableInstanceName (options.getInstanceName()) << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    if (handOverToRunningInstance (commandLine))
    {
        quit();
        return;
    }

    settingsHolder = std::make_unique<juce::ApplicationProperties>();
    AppSettings::openSettingsFile (*settingsHolder, options.getInstanceName());
    AppSettings::useApplicationProperties (*settingsHolder);

    terminationWatcher = std::make_unique<TerminationSignalWatcher> ([this] { systemRequestedQuit(); });

    // The theme is in place before anything is shown, the start-up questions included. It is
    // made here rather than with the application object, so that a start that only hands its
    // document to the running instance never decodes the pictures.
    lookAndFeel = std::make_unique<DefaultLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    auto& globals = Globals::getInstance();
    globals.InitializeInternally();
    options.applyInstanceSwitches (globals, AppSettings::getInstance());

    // The OSC endpoint, then the notifications it sends to the remote client.
    OSCServer::getInstance().applySettings();
    OSCUtils::getInstance();

    createMainWindow();
    mainWindow->setCommandLineFile (options.getFileToOpen());
    applyStartupVolume();

    globals.getActionBroadcaster().sendActionMessage (MSG_START_PLUGIN_SCAN);
}

bool TheVuxRackApplication::handOverToRunningInstance (const juce::String& commandLine)
{
    // Named instances run beside anything; only the default instance is kept single.
    if (options.isNamedStart())
        return false;

    instanceChannel = std::make_unique<SingleInstanceChannel> (AppSettings::getSettingsFolder().getChildFile ("Vuxstage.running"));

    if (instanceChannel->isRunningInstance())
    {
        instanceChannel->onCommandLineReceived ([this] (const juce::String& other) { anotherInstanceStarted (other); });
        return false;
    }

    // The running instance has another working folder: name the document absolutely.
    const auto document = options.getFileToOpen();

    const auto handedOver = document.exists() ? document.getFullPathName().quoted() : commandLine;

    if (SingleInstanceChannel::handOver (instanceChannel->getRendezvousFile(), handedOver))
        return true;

    std::cerr << "Vuxstage: another Vuxstage seems to be running with the same settings but does not answer; "
                 "starting anyway." << std::endl;
    instanceChannel.reset();
    return false;
}

void TheVuxRackApplication::createMainWindow()
{
    mainWindow = std::make_unique<MainWindow>();
    commandManager.registerAllCommandsForTarget (this);
    mainWindow->addKeyListener (commandManager.getKeyMappings());
}

void TheVuxRackApplication::applyStartupVolume()
{
    // "startupVol" is a linear gain; the knob runs on a power curve that reaches +6 dB.
    const auto gain = AppSettings::getInstance().userSettings->getDoubleValue ("startupVol", 1.0);
    Globals::getInstance().setMasterVolume (MasterVolumeCurve::positionForGain (gain));
}

void TheVuxRackApplication::shutdown()
{
    terminationWatcher.reset();
    mainWindow.reset();
    instanceChannel.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void TheVuxRackApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    const auto document = options.getHandedOverDocument (commandLine);

    if (document == juce::File() || mainWindow == nullptr)
        return;

    if (! mainWindow->isStartupFinished())
        mainWindow->setCommandLineFile (document);
    else
        MainWindow::openShowFile (document);
}

void TheVuxRackApplication::systemRequestedQuit()
{
    // A second request (a signal, the close button) while the save question is up would
    // stack another question on top of it.
    if (quitInProgress)
        return;

    const juce::ScopedValueSetter<bool> inProgress (quitInProgress, true);

    if (auto* manager = RackSpaceManager::getInstance())
    {
        manager->hideAllRackSpaceWindows();

        if (! Globals::getInstance().isNoSave()
             && manager->saveIfNeededAndUserAgrees() != juce::FileBasedDocument::savedOk)
            return;
    }

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    // The process ends without tearing anything down: a running take's files are completed
    // here or never.
    if (auto* manager = RackSpaceManager::getInstance())
        if (auto* background = manager->getBackgroundRackspace())
            background->stopRecording();

    if (mainWindow != nullptr)
    {
        mainWindow->saveWindowState();
        mainWindow->setVisible (false);
    }

    // The audio server is told that the program leaves (a client that just vanishes leaves a
    // broken pipe in its log); closing is time-limited, so a server that does not answer
    // cannot keep the program from ending.
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();

    // Plug-ins and long-lived services are never torn down: ending here avoids every
    // crash a plug-in could cause on its way out. The settings are already on disk.
    std::fflush (nullptr);
    std::_Exit (0);
}

} // namespace vux
