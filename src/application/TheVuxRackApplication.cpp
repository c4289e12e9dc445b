#include "application/TheVuxRackApplication.h"

#include "app/AppSettings.h"
#include "app/AudioDeviceStartup.h"
#include "app/Globals.h"
#include "app/MasterVolumeCurve.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "application/ApplicationStartup.h"
#include "application/StandardUserInterfaceFactory.h"
#include "osc/OSCServer.h"
#include "control/OSCUtils.h"
#include "document/RackSpaceManager.h"
#include "platform/MidiDevices.h"
#include "platform/ProgramFiles.h"
#include "platform/ProgramLog.h"
#include "platform/SharedImageSegments.h"
#include "platform/SingleInstanceChannel.h"
#include "platform/SystemFontScan.h"
#include "platform/TerminationSignalWatcher.h"
#include "platform/WindowTitlePublisher.h"
#include "platform/XEventQueueWatcher.h"
#include "setlist/SetlistManager.h"
#include "ui/commands/CommandDispatcher.h"
#include "ui/window/MainWindow.h"
#include "ui/plugin/StandardPluginEditorWindows.h"
#include "widgets/DefaultLookAndFeel.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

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

    // Only the process that runs on keeps a log: a start that handed its show over would
    // move the running instance's log aside.
    startLog (commandLine);

    settingsHolder = std::make_unique<juce::ApplicationProperties>();
    AppSettings::openSettingsFile (*settingsHolder, options.getInstanceName());
    AppSettings::useApplicationProperties (*settingsHolder);

    terminationWatcher = std::make_unique<TerminationSignalWatcher> ([this] { systemRequestedQuit(); });

    // From the first window on, what a closed window uncovers is repainted without waiting
    // for the mouse to move, and window-manager tools know each window by its title.
    xEventQueueWatcher = std::make_unique<XEventQueueWatcher>();
    windowTitlePublisher = std::make_unique<WindowTitlePublisher>();

    // The theme is in place before anything is shown, the start-up questions included. It is
    // made here rather than with the application object, so that a start that only hands its
    // document to the running instance never decodes the pictures. The splash draws with its
    // colours only: the pictures are decoded once the splash is on the screen.
    SystemFontScan::waitUntilDone();
    lookAndFeel = std::make_unique<DefaultLookAndFeel> (DefaultLookAndFeel::Pictures::later);
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    // Start-up runs the message loop (to show the splash, or for its questions); a quit
    // request meanwhile waits until the main window is there.
    const juce::ScopedValueSetter<bool> startingUp (starting, true);

    globals = &Globals::getInstance();
    appSettings = &AppSettings::getInstance();
    auto& settings = *appSettings;
    globals->setCommandManager (&commandManager);
    globals->setUserInterfaceFactory (std::make_unique<StandardUserInterfaceFactory>());
    globals->setStartupServices (std::make_unique<ApplicationStartup> (settings, [this] { lookAndFeel->loadPictures(); }));
    PluginEditorWindows::setRegistered (&pluginEditorWindows);
    globals->InitializeInternally();
    lookAndFeel->loadPictures(); // when start-up showed no splash
    options.applyInstanceSwitches (*globals, settings);

    // The OSC endpoint, then the notifications it sends to the remote client.
    oscServer = &OSCServer::getInstance();
    oscServer->applySettings();
    oscUtils = &OSCUtils::getInstance();

    createMainWindow();
    mainWindow->fileToOpenAtStartup = options.getDocumentPath();
    applyStartupVolume (*globals, settings);

    globals->getActionBroadcaster().sendActionMessage (MSG_START_PLUGIN_SCAN);
}

bool TheVuxRackApplication::handOverToRunningInstance (const juce::String& commandLine)
{
    // Named instances run beside anything; only the default instance is kept single.
    if (options.isNamedStart())
        return false;

    // Not named "Vuxstage.<something>": that is an instance's settings file.
    instanceChannel = std::make_unique<SingleInstanceChannel> (AppSettings::getSettingsFolder().getChildFile ("running-instance.rendezvous"));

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

void TheVuxRackApplication::startLog (const juce::String& commandLine)
{
    const auto& instance = options.getInstanceName();
    const auto header = juce::String ("Vuxstage ") + VUX_VERSION_STRING + ", started "
                        + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S") + " as process "
                        + juce::String ((int) ::getpid()) + ", instance \"" + instance + "\"\n"
                        + "Command line: " + commandLine + "\n"
                        + "Program: " + ProgramFiles::getExecutable().getFullPathName() + "\n"
                        + "Scanner: " + ProgramFiles::getScannerProgram().getFullPathName() + "\n"
                        + "Resources: " + ProgramFiles::getResourcesFolder().getFullPathName() + "\n";

    programLog = std::make_unique<ProgramLog> (ProgramLog::getFileFor (instance), ProgramLog::getPreviousFileFor (instance), header);

    if (! programLog->isLogging())
        std::cerr << "Vuxstage: no log file is kept: " << programLog->getError() << std::endl;
}

void TheVuxRackApplication::createMainWindow()
{
    // The window's commands are registered once it exists: their information needs its panel.
    services.emplace (ProgramServices { *globals, *appSettings, RackSpaceManager::createInstance(),
                                        SetlistManager::createInstance(), *oscServer, *oscUtils,
                                        globals->getMidiDevices() });
    mainWindow = std::make_unique<MainWindow> (commandManager, *services, CommandDispatcher::forWindow);
    commandManager.registerAllCommandsForTarget (this);
    commandManager.registerAllCommandsForTarget (mainWindow.get());
    mainWindow->menuItemsChanged();
}

void TheVuxRackApplication::applyStartupVolume (Globals& globals, const AppSettings& settings)
{
    // "startupVol" is a linear gain; the knob runs on a power curve that reaches +6 dB.
    const auto gain = settings.userSettings->getDoubleValue ("startupVol", 1.0);
    globals.setMasterVolume (MasterVolumeCurve::positionForGain (gain));
}

void TheVuxRackApplication::shutdown()
{
    // A start that ended before its theme was made: the class library deletes the font list
    // after this.
    SystemFontScan::waitUntilDone();
    terminationWatcher.reset();
    mainWindow.reset();
    PluginEditorWindows::setRegistered (nullptr);
    windowTitlePublisher.reset();
    xEventQueueWatcher.reset();
    // A start that ended before start-up (handed its show over) made no lyrics window.
    if (globals != nullptr)
        globals->deleteChordProWindow();
    instanceChannel.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    programLog.reset();
}

void TheVuxRackApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    const auto document = options.getHandedOverDocument (commandLine);

    if (document == juce::File() || mainWindow == nullptr)
        return;

    if (! mainWindow->startupFinished)
        mainWindow->fileToOpenAtStartup = document.getFullPathName();
    else
        openHandedOverShow (document);
}

void TheVuxRackApplication::openHandedOverShow (const juce::File& document)
{
    // The show open now may hold unsaved work: it is asked about as File > Open asks. A
    // show that arrives while a dialog, a command or a load runs the message loop waits for
    // it to end, so that the question never stacks on another one or meets a half-built show.
    if (! services.has_value() || mainWindow == nullptr)
        return;

    auto& manager = services->show;

    if (quitInProgress || isModalDialogOpen() || mainWindow->isRunningSomething() || manager.isLoading())
    {
        juce::Timer::callAfterDelay (100, [this, document] { openHandedOverShow (document); });
        return;
    }

    if (manager.saveIfNeededAndUserAgrees() == juce::FileBasedDocument::savedOk)
        mainWindow->openShowFile (document);
}

void TheVuxRackApplication::endDuringStartUp()
{
    // The audio server is told that the program leaves; closing is time-limited.
    if (globals != nullptr)
        globals->getAudioDeviceManager().closeAudioDevice();
    SharedImageSegments::releaseAllOfThisProcess();
    std::fflush (nullptr);
    ProgramLog::flush();
    std::_Exit (AudioDeviceStartup::getStatusForEndingNow());
}

void TheVuxRackApplication::systemRequestedQuit()
{
    // A second request (a signal, the close button) while the save question is up would
    // stack another question on top of it.
    if (quitInProgress || quitDeferred)
        return;

    // A request that arrives while start-up or a command runs the message loop (a new show
    // settles for half a second) would ask about a show that is half rebuilt, or end the
    // program before its window exists: it is taken up again once that is over.
    // A start-up question or alert waits for an answer that may never come (a start from a
    // terminal, a service): a termination request meanwhile ends the program now, as there
    // is no show to save and no window to keep yet. Otherwise start-up goes on and the
    // request is taken up once it is over (below).
    if (starting && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        endDuringStartUp();

    // Until the main window is made the show is not asked: start-up is still running then,
    // or it never ran.
    if (starting || (mainWindow != nullptr && mainWindow->isRunningSomething()) || (services.has_value() && services->show.isLoading()))
    {
        quitDeferred = true;
        juce::Timer::callAfterDelay (100, [this]
        {
            quitDeferred = false;
            systemRequestedQuit();
        });
        return;
    }

    const juce::ScopedValueSetter<bool> inProgress (quitInProgress, true);

    if (mainWindow == nullptr)
        quit();
    else if (mainWindow->offerToSaveBeforeQuitting())
        mainWindow->quitImmediately();
}

} // namespace vux
