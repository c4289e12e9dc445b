/*
 * Puts the main window together, runs its periodic work and takes it down again. The constructor
 * makes the commands first, then the panel, the saved placement, the script logger and the menu
 * bar. From then on menu and command calls pass straight to windowCommands, while a timer tick
 * drives the CPU figure, the low-volume blink, the MIDI check and the meters. Methods that touch
 * the panel ask getMainPanel() and cope with null, because saveWindowState() removes the panel
 * before the process ends. Quitting goes through offerToSaveBeforeQuitting(), then
 * quitImmediately().
 */
#include "ui/window/MainWindow.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "app/StartupSplash.h"
#include "app/UserDialogs.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/VXChordProWindow.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "internal/audio/IOAudioProcessor.h"
#include "platform/ProgramLog.h"
#include "platform/WindowManagerHints.h"
#include "platform/SharedImageSegments.h"
#include "plugins/PluginListWindow.h"
#include "setlist/SetlistManager.h"
#include "ui/window/MainPanel.h"
#include "ui/window/MainPanelBottomControls.h"
#include "ui/window/MainWindowScriptServices.h"
#include "ui/window/MasterVolumeDisplay.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/window/RightPane.h"
#include "ui/script/ScriptLogger.h"
#include "ui/tools/RigManagerComponent.h"
#include "ui/tools/RigManagerWindow.h"

#include <cstdio>
#include <cstdlib>

#include <iostream>
#include <utility>

namespace vux
{

namespace
{
// Set at the start of the constructor's body and cleared at the end of the destructor's. It is
// atomic because exists() may be asked from any thread.
std::atomic<MainWindow*> currentMainWindow { nullptr };

// Serves both as the text shown in the list of engines and as the value stored under
// "renderingEngine". Changing it would make a stored choice of OpenGL go unrecognised at the next
// start.
constexpr const char* openGLRendererName = "OpenGL Renderer";
} // namespace

//==============================================================================
MainWindow::MainWindow (juce::ApplicationCommandManager& commands, const ProgramServices& programServices,
                        const MainWindowCommands::Factory& makeCommands)
    : juce::DocumentWindow (juce::JUCEApplication::getInstance() != nullptr
                                ? juce::JUCEApplication::getInstance()->getApplicationName()
                                : juce::String ("Vuxstage3"),
                            getWindowBackgroundColour(), juce::DocumentWindow::allButtons, false),
      commandManager (commands),
      services (programServices)
{
    currentMainWindow = this;
    // The factory receives a window that has no panel, no menu bar and no final title yet. It may
    // keep the reference, but getMainPanel() still gives null here. It has to run before
    // setMenuBar(), which asks this window for its menu names and so reaches windowCommands.
    windowCommands = makeCommands (*this);

    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    addToDesktopWithNativeTitleBar (*this);
    setProgramWindowClass (*this);

    // The panel learns its window before it is added, since adding it already lays it out.
    // Ownership passes to the window, which deletes the panel in clearContentComponent() or on its
    // own destruction.
    auto panel = std::make_unique<MainPanel> (services);
    panel->ownerWindow = this;
    setContentOwned (panel.release(), true);

    fileToOpenAtStartup.clear();
    startupFinished = false;
    setResizeLimits (1024, 600, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

    applyWindowState();
    // makeTitle() builds on the current name, so this is done once: a second pass would append the
    // brand and the instance again.
    setName (makeTitle());
    setVisible (true);

    // The splash stays in front until it goes, also where no window manager keeps it there.
    if (auto* splash = services.globals.getSplashScreen())
        splash->keepAbove (*this);

    createScriptLogger();
    // The panel is looked up at each call rather than stored, so a script that calls after the
    // panel has gone gets null and not a dangling pointer.
    scriptWindowServices = std::make_unique<MainWindowScriptServices> ([this] { return getMainPanel(); });

    deviceCheckCountdown = deviceCheckTicks;
    // The announcer is in place before the first check. That check passes false for notify, the
    // timer's later ones pass true.
    midiDeviceWatcher.announce = [this] (const juce::String& text) { showStatusMessage (text); };
    checkMidiDevices (false);
    lastCpuPercent = 0;

    auto& globals = services.globals;
    globals.getActionBroadcaster().addActionListener (this);
    globals.setMainWindow (this);
    addKeyListener (commandManager.getKeyMappings());

    setMenuBar (this);
    commandManager.setFirstCommandTarget (this);

    constrainWindowToScreen (this, false);
    juce::Desktop::setScreenSaverEnabled (false);

    // Holding Ctrl during start-up skips the stored engine, which gives a way in when that engine
    // does not work on this machine. The choice is looked up by name because the list depends on
    // the platform; a name no longer offered gives -1 and is ignored.
    if (! isCtrlKeyDown())
    {
        const auto saved = services.settings.userSettings->getValue ("renderingEngine");
        const auto index = getRenderingEngines().indexOf (saved);

        if (saved.isNotEmpty() && index >= 0 && index != getActiveRenderingEngine())
            setRenderingEngine (index);
    }
}

// Undoes the constructor's registrations before the members go. The timer stops first so that no
// tick meets a half-dismantled window, and the menu bar is removed while windowCommands, its
// source of menus, still exists.
MainWindow::~MainWindow()
{
    stopTimer();
    commandManager.setFirstCommandTarget (nullptr);
    setMenuBar (nullptr);
    juce::Desktop::setScreenSaverEnabled (true);

    auto& globals = services.globals;
    globals.getActionBroadcaster().removeActionListener (this);

    // The shared pointers, here and for the log sink below, are cleared only if they still name
    // this window's objects, so a successor's registration is left alone.
    if (globals.getMainWindow() == this)
        globals.setMainWindow (nullptr);

    if (ScriptLogSink::getCurrent() == scriptLogger.get())
        ScriptLogSink::setCurrent (nullptr);

    scriptLogger.reset();
    scriptWindowServices.reset();

    if (openGLContext.isAttached())
        openGLContext.detach();

    latencyTesterWindow.reset();
    pluginListWindow.reset();

    // The exchange writes null only while the stored pointer is still this window. On a mismatch
    // it overwrites self, which is why a local copy is passed.
    MainWindow* self = this;
    currentMainWindow.compare_exchange_strong (self, nullptr);
}

bool MainWindow::exists() noexcept
{
    return currentMainWindow.load() != nullptr;
}

// Gives null before the constructor has set the content and again after saveWindowState() has
// cleared it.
MainPanel* MainWindow::getMainPanel() const noexcept
{
    return dynamic_cast<MainPanel*> (getContentComponent());
}

// Appends the brand, then the instance name, each in brackets and only when present: "Vuxstage3"
// with brand "Blue" and instance "Second" becomes "Vuxstage3 (Blue) (Second)".
juce::String MainWindow::makeTitle() const
{
    auto title = getName();
    const auto& settings = services.settings;

    if (settings.brandingLoaded)
        title << " (" << settings.brandName << ")";

    if (const auto& instance = services.globals.getInstanceName(); instance.isNotEmpty())
        title << " (" << instance << ")";

    return title;
}

void MainWindow::applyWindowState()
{
    auto& userSettings = *services.settings.userSettings;
    const auto state = userSettings.getValue ("mainWindowState");

    if (state.isNotEmpty())
        restoreWindowStateFromString (state);
    else
        fitWorkAreaOnFirstStart();

    if (auto* panel = getMainPanel())
    {
        auto& split = panel->getSplitter();
        // The splitter's present position is the default, so without a stored value it stays where
        // the panel put it.
        split.setSplitPosition (userSettings.getIntValue ("mainSplitterPos", split.getSplitPosition()));
    }
}

void MainWindow::fitWorkAreaOnFirstStart()
{
    // The panel asks for more than many screens hold below a panel or a dock. The window
    // manager frames the window only once it shows, and may put the frame where the window
    // was asked for: room for a title bar is left above and below.
    constexpr int titleBarAllowance = 40;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return;

    // The allowance comes off both top and bottom: a work area of 1366 x 728 leaves 1366 x 648. A
    // window of 1400 x 900 is cut to that size, while one of 1200 x 620 keeps its size and is just
    // centred.
    const auto area = display->userArea.reduced (0, titleBarAllowance);
    setBounds (area.withSizeKeepingCentre (juce::jmin (getWidth(), area.getWidth()), juce::jmin (getHeight(), area.getHeight())));
}

void MainWindow::createScriptLogger()
{
    scriptLogger = std::make_unique<ScriptLogger> (services.settings);
    // Lets the program's keyboard shortcuts work while the logger window has the focus.
    scriptLogger->addKeyListener (commandManager.getKeyMappings());

    // The scripts' messages go to it from now on.
    ScriptLogSink::setCurrent (scriptLogger.get());
}

//==============================================================================
void MainWindow::closeButtonPressed()
{
    if (offerToSaveBeforeQuitting())
        quitImmediately();
}

void MainWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
}

void MainWindow::minimisationStateChanged (bool isNowMinimised)
{
    if (isNowMinimised)
        return;

    if (auto* panel = getMainPanel())
    {
        // Called directly because JUCE calls resized() by itself only when the size has changed,
        // which restoring a window need not do.
        panel->resized();
        panel->resized();
    }
}

void MainWindow::timerCallback()
{
    // Nine ticks add a sample in the else branch and the tenth adds its own inside
    // updateCpuLoad(), so at 100 ms a tick the label and the blink are served once a second.
    if (--cpuCountdown <= 0)
    {
        updateCpuLoad();
        blinkLowVolume();
    }
    else
    {
        cpuSum += (int) (services.globals.getCpuUsage() * 100.0);
    }

    // The value is compared before it is decremented: starting from 20, the twentieth tick sees 1
    // and runs the check, which makes one every 2 s.
    if (deviceCheckCountdown-- <= 1)
    {
        checkMidiDevices (true);
        deviceCheckCountdown = deviceCheckTicks;
    }

    feedChannelMeters();
}

void MainWindow::feedChannelMeters()
{
    auto* panel = getMainPanel();
    auto* rackSpace = services.show.getCurrentRackSpace (false);

    if (panel == nullptr || rackSpace == nullptr)
        return;

    auto& strips = panel->getBottomPanelControls();

    // Sizes the array to the number of strips first, which is what makes setUnchecked() valid. A
    // rackspace without that audio block yields zeros, so its strips show silence instead of old
    // levels.
    const auto fill = [] (juce::Array<float>& levels, IOAudioProcessor* block, int count)
    {
        levels.resize (count);

        for (int i = 0; i < count; ++i)
            levels.setUnchecked (i, block != nullptr ? block->takeChannelPeak (i) : 0.0f);
    };

    fill (inputLevels, rackSpace->getAudioInput(), strips.getNumStrips (true));
    fill (outputLevels, rackSpace->getAudioOutput(), strips.getNumStrips (false));
    strips.updateOutputMeters (outputLevels);
    strips.updateInputMeters (inputLevels);
}

void MainWindow::updateCpuLoad()
{
    cpuSum += (int) (services.globals.getCpuUsage() * 100.0);
    // Averages ten whole-number percentages, dropping the fraction: a sum of 257 shows as 25%.
    const auto cpu = cpuSum / 10;
    cpuSum = 0;
    cpuCountdown = 10;

    // The label is touched only when the figure changes, which spares a repaint each second under
    // steady load.
    if (cpu != lastCpuPercent)
    {
        if (auto* panel = getMainPanel())
            panel->getCpuLabel().setText (juce::String (cpu) + "%", juce::dontSendNotification);

        lastCpuPercent = cpu;
    }
}

// Swaps the label's background on each call while the gain is at or below the threshold. Nothing
// is restored here once the gain rises; showMasterVolume() sets the background anew with the next
// level.
void MainWindow::blinkLowVolume()
{
    if (services.globals.getMasterGain() > MasterVolumeDisplay::lowVolumeGain)
        return;

    if (auto* panel = getMainPanel())
        panel->getMasterVolumeLabel().setColour (juce::Label::backgroundColourId,
                                                 MasterVolumeDisplay::lowVolumeWarningColour (lowVolumeBlinkRed));

    lowVolumeBlinkRed = ! lowVolumeBlinkRed;
}

//==============================================================================
void MainWindow::saveWindowState()
{
    // Everything that is read from the window must be read before clearContentComponent() below:
    // the splitter position comes from the panel. The timer stops first, so no tick runs during
    // the dismantling.
    stopTimer();

    auto& settings = *services.settings.userSettings;
    settings.setValue ("mainWindowState", getWindowStateAsString());

    if (auto* panel = getMainPanel())
        settings.setValue ("mainSplitterPos", panel->getSplitter().getSplitPosition());

    // Stored by name, not index, to match the lookup in the constructor.
    settings.setValue ("renderingEngine", getRenderingEngines()[getActiveRenderingEngine()]);

    if (auto* lyrics = services.globals.findChordProWindow())
        lyrics->setVisible (false);
    PluginWindow::closeAllWindows();

    // The sink holds a plain pointer to the logger, so it is withdrawn before the logger is
    // deleted.
    if (ScriptLogSink::getCurrent() == scriptLogger.get())
        ScriptLogSink::setCurrent (nullptr);

    scriptLogger.reset();
    scriptWindowServices.reset();
    latencyTesterWindow.reset();

    clearContentComponent();

    if (settings.needsToBeSaved())
    {
        // Keeps other threads from changing the settings while they are written.
        const juce::ScopedLock sl (settings.getLock());
        settings.save();
    }
}

bool MainWindow::offerToSaveBeforeQuitting()
{
    auto& show = services.show;
    show.hideAllRackSpaceWindows();

    if (services.globals.isNoSave())
        return true;

    // The lyrics first: saving them can name the song's file, which changes the show.
    if (auto* lyrics = services.globals.findChordProWindow(); lyrics != nullptr && ! lyrics->saveIfNeededAndUserAgrees())
        return false;

    // JUCE also answers savedOk when nothing had changed or the user chose to discard. A cancelled
    // or failed save gives another value, and the program goes on running.
    return show.saveIfNeededAndUserAgrees() == juce::FileBasedDocument::savedOk;
}

void MainWindow::quitImmediately()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    // The process ends without tearing anything down: a running take's files are completed
    // here or never.
    if (auto* background = services.show.getBackgroundRackspace())
        background->stopRecording();

    saveWindowState();
    setVisible (false);

    // The lyrics window, hidden above, leaves no page files behind (its web view's page
    // process ends with the program, see main()).
    ChordProPageFolder::remove();

    // The audio server is told that the program leaves, by the device's client, which holds
    // the program's own MIDI ports too (a client that just vanishes leaves a broken pipe in
    // its log); closing the device is time-limited, so a server that does not answer cannot
    // keep the program from ending.
    services.globals.getAudioDeviceManager().closeAudioDevice();

    // Plug-ins and long-lived services are never torn down: ending here avoids every crash a
    // plug-in could cause on its way out. The settings are already on disk. The windows'
    // shared images would outlive the process.
    SharedImageSegments::releaseAllOfThisProcess();
    // _Exit() does not flush open streams, so buffered output and the log are written out here or
    // lost.
    std::fflush (nullptr);
    ProgramLog::flush();
    std::_Exit (0);
}

//==============================================================================
juce::StringArray MainWindow::getRenderingEngines() const
{
    juce::StringArray engines;

    if (auto* peer = getPeer())
        engines = peer->getAvailableRenderingEngines();

    // Added last, so the indices before it are the native window's own and can be handed to it
    // unchanged. With two native engines, OpenGL is index 2.
    engines.add (openGLRendererName);
    return engines;
}

int MainWindow::getActiveRenderingEngine() const
{
    // Asked first, because the native window knows nothing of the attached context and would
    // report its own engine.
    if (openGLContext.isAttached())
        return getRenderingEngines().indexOf (openGLRendererName);

    if (auto* peer = getPeer())
        return peer->getCurrentRenderingEngine();

    return 0;
}

void MainWindow::setRenderingEngine (int index)
{
    const auto name = getRenderingEngines()[index];

    if (auto* panel = getMainPanel())
        panel->showMessage (name);

    if (name == openGLRendererName)
    {
        openGLContext.attachTo (*getTopLevelComponent());
        return;
    }

    // The context must go before a native engine is chosen, otherwise getActiveRenderingEngine()
    // would keep reporting OpenGL.
    if (openGLContext.isAttached())
        openGLContext.detach();

    if (auto* peer = getPeer())
        peer->setCurrentRenderingEngine (index);
}

void MainWindow::detachFromAudioDevice()
{
    // JUCE gives 0 for a timer that is not running, so reattachToAudioDevice() restarts the timer
    // only if it ran before. The interval must be read before stopTimer().
    detachedRefreshInterval = getTimerInterval();
    stopTimer();

    if (auto* panel = getMainPanel())
        panel->getBottomPanelControls().clearChannelStrips();
}

void MainWindow::reattachToAudioDevice()
{
    if (auto* panel = getMainPanel())
    {
        panel->addTunerView();
        services.globals.refreshChannelStrips();
    }

    // The exchange resets the stored interval, so another reattach without a detach before it does
    // not restart the timer from here.
    if (detachedRefreshInterval > 0)
        startTimer (std::exchange (detachedRefreshInterval, 0));
}

//==============================================================================
void MainWindow::showMasterVolume (float decibels)
{
    auto* panel = getMainPanel();

    if (panel == nullptr)
        return;

    const auto display = MasterVolumeDisplay::forLevel (decibels);
    auto& label = panel->getMasterVolumeLabel();
    label.setColour (juce::Label::backgroundColourId, display.background);
    label.setColour (juce::Label::textColourId, display.textColour);
    label.setText (display.text, juce::dontSendNotification);
}

void MainWindow::showStatusMessage (const juce::String& text)
{
    if (auto* panel = getMainPanel())
        panel->showMessage (text);
}

// Rebuilds the strips with the timer stopped, so no meter update meets them half made. The timer
// is then started whether or not it ran before.
void MainWindow::refreshChannelStrips()
{
    stopTimer();

    if (auto* panel = getMainPanel())
    {
        panel->rebuildChannelStrips();
        panel->repaint();
    }

    startTimer (timerIntervalMs);
}

void MainWindow::showSetlistView (int program)
{
    if (auto* panel = getMainPanel())
    {
        panel->showFrontOrBackView (0);
        panel->showSetlistView (true);
    }

    // A negative program only shows the view; 0 is a valid program and selects.
    if (program >= 0)
        services.setlists.selectByProgramChange (program);
}

void MainWindow::menuItemsChanged()
{
    // The qualified name reaches JUCE's own function, which tells the menu bar to refresh. An
    // unqualified call would call this method again without end.
    juce::MenuBarModel::menuItemsChanged();
}

juce::Rectangle<int> MainWindow::getMenuBarScreenArea() const
{
    const auto* bar = getMenuBarComponent();

    // An empty rectangle tells the caller that no menu bar is on screen; its screen bounds would
    // mean nothing then.
    if (bar == nullptr || ! isShowing() || ! bar->isShowing())
        return {};

    return bar->getScreenBounds();
}

juce::Rectangle<int> MainWindow::getDiagramViewArea() const
{
    if (auto* panel = getMainPanel())
        return panel->getRightPane().getDiagramView().getLocalBounds();

    return {};
}

//==============================================================================
juce::StringArray MainWindow::getMenuBarNames()
{
    return windowCommands->getMenuNames();
}

juce::PopupMenu MainWindow::getMenuForIndex (int menuIndex, const juce::String&)
{
    if (getMainPanel() == nullptr)
        return {};

    return windowCommands->getMenu (menuIndex);
}

void MainWindow::menuItemSelected (int menuItemID, int)
{
    // The menu's index is dropped, so an item's id has to identify it across all the menus.
    windowCommands->menuItemSelected (menuItemID);
}

juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    // Continues the search at a parent component that takes commands. A desktop window normally
    // has none, and JUCE then falls back on the application object.
    return findFirstTargetParentComponent();
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    windowCommands->getAllCommands (commands);
}

void MainWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Leaves result as the caller prepared it while there is no panel to take a command's state
    // from.
    if (getMainPanel() == nullptr)
        return;

    windowCommands->getCommandInfo (commandID, result);
}

bool MainWindow::isRunningSomething() const noexcept
{
    return continuingStartup || windowCommands->isBusy();
}

bool MainWindow::perform (const InvocationInfo& info)
{
    return windowCommands->perform (info.commandID);
}

//==============================================================================
void MainWindow::checkMidiDevices (bool notify)
{
    // The rig window lists the inputs that its rig does not name yet.
    if (midiDeviceWatcher.check (notify))
        if (auto* rigWindow = dynamic_cast<RigManagerWindow*> (rigManagerWindow.get()))
            rigWindow->getContent().updateContent();
}

juce::Result MainWindow::openShowFile (const juce::File& file)
{
    // The document reports a failed load on screen itself, but takes anything that is not a
    // file for a missing one, and reading a pipe would never end.
    auto result = GuardedXmlReader::checkRegularFile (file);

    // Passing true lets the document show its own message on failure, so the box in the else
    // branch covers just the files refused by the check above.
    if (result.wasOk())
        result = services.show.loadFrom (file, true);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Failed to open file...",
                                                result.getErrorMessage());

    // Reached by both kinds of failure, so whoever started the program from a terminal sees the
    // reason there too.
    if (result.failed())
        std::cerr << "Vuxstage: " << file.getFullPathName() << " could not be opened: " << result.getErrorMessage() << std::endl;

    return result;
}

} // namespace vux
