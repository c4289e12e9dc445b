#pragma once

#include "app/MainWindowServices.h"
#include "ui/window/MainWindowCommands.h"
#include "ui/window/MidiDeviceWatcher.h"
#include "ui/common/ProgramServices.h"
#include "ui/options/MainWindowOptions.h"

#include <juce_opengl/juce_opengl.h>

namespace vux
{

class MainPanel;
class PluginListWindow;
class ScriptLogger;
class MainWindowScriptServices;

/** The application's one main window.

    It shows the main panel, owns the Script Logger window and the tool windows it opens, is
    the menu bar's model and the first target of the application's commands, listens to the
    program-wide notifications (and finishes start-up on the end of the start-up plug-in
    scan), and runs a 100 ms timer for the CPU load, the low-volume warning, the meters and
    the MIDI device watcher.

    The application creates it once and never destroys it while the program runs: every way
    of quitting ends the process at once (quitImmediately). Message thread.
*/
class MainWindow : public juce::DocumentWindow,
                   public juce::Timer,
                   public juce::ActionListener,
                   public juce::MenuBarModel,
                   public juce::ApplicationCommandTarget,
                   public MainWindowServices,
                   public MainWindowOptions
{
public:
    /** Builds the window with its main panel and Script Logger, at the saved place; the views
        it builds are handed the services, and its commands are made by makeCommands. */
    MainWindow (juce::ApplicationCommandManager& commandManager, const ProgramServices& services,
                const MainWindowCommands::Factory& makeCommands);

    /** The services the window was built with, which it hands the views it builds. */
    const ProgramServices& getServices() const noexcept { return services; }
    ~MainWindow() override;

    /** Opens a show named from outside (the command line, a second start) into the window's
        show. One that won't open (a folder, a pipe, a damaged file) is reported on screen and
        on the error output.
    */
    juce::Result openShowFile (const juce::File& file);

    /** Before a quit: hides the rackspace windows and, unless "-nosave" was given, offers to
        save the unsaved work, the lyrics editor's text first, then the show. True when the
        program may end; any answer but a save or a discard keeps it running. */
    bool offerToSaveBeforeQuitting();

    /** Ends the program at once with status 0: dismisses every modal box, saves the window
        state, hides the window and stops the recorder. Runs no destructors. */
    [[noreturn]] void quitImmediately();

    /** Whether the main window exists. Any thread. */
    static bool exists() noexcept;

    //==============================================================================
    static constexpr int timerIntervalMs = 100;
    int lastCpuPercent = 0;
    juce::String fileToOpenAtStartup;
    bool startupFinished = false;

    void closeButtonPressed() override;
    void visibilityChanged() override;
    void minimisationStateChanged (bool isNowMinimised) override;
    void timerCallback() override;

    /** Stores "mainWindowState", "mainSplitterPos" and "renderingEngine", closes the windows
        that hang on this one, removes the main panel and writes the settings file. Only on
        the way out of the program. */
    void saveWindowState();

    //==============================================================================
    // Start-up and notifications.
    void actionListenerCallback (const juce::String& message) override;

    /** The rest of start-up, run once when the start-up plug-in scan has ended. */
    void continueStartup();

    /** Starts a new empty show, unless a modal box other than a text label is open; then only
        "the rackspace changed" is announced. */
    void startNewDocumentUnlessModal();

    /** True while start-up goes on or a command runs, either of which may run the message
        loop with the show half rebuilt. */
    bool isRunningSomething() const noexcept;

    /** The MIDI clock's tempo, start/stop and tick handlers, with the clock light flashing
        on every 24th tick. */
    void installMidiClockCallbacks();

    /** Answers the start-up's question whether Shift is held (a seam for tests). */
    std::function<bool()> isShiftHeld;

    /** The sayings of the splash screen's goodbye. */
    static const juce::StringArray& getSplashSayings();

    //==============================================================================
    // Rendering.
    juce::StringArray getRenderingEngines() const override;
    int getActiveRenderingEngine() const override;
    void setRenderingEngine (int index) override;

    //==============================================================================
    // MainWindowOptions: while the audio page replaces the device.
    void detachFromAudioDevice() override;
    void reattachToAudioDevice() override;

    //==============================================================================
    // The menu bar.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    //==============================================================================
    // Commands.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    //==============================================================================
    // The MIDI device watcher, run every 2 s by the timer.
    void checkMidiDevices (bool notify);
    MidiDeviceWatcher& getMidiDeviceWatcher() noexcept { return midiDeviceWatcher; }
    static constexpr int deviceCheckTicks = 1000 / timerIntervalMs * 2;
    int deviceCheckCountdown = deviceCheckTicks;

    //==============================================================================
    // The windows that hang on this one.
    std::unique_ptr<PluginListWindow> pluginListWindow;
    std::unique_ptr<juce::DocumentWindow> latencyTesterWindow;
    std::unique_ptr<juce::DocumentWindow> rigManagerWindow;   ///< made once, then only shown again
    std::unique_ptr<ScriptLogger> scriptLogger;
    std::unique_ptr<MainWindowScriptServices> scriptWindowServices;   ///< what scripts reach of the windows

    MainPanel* getMainPanel() const noexcept;

    //==============================================================================
    // MainWindowServices
    void showMasterVolume (float decibels) override;
    void showStatusMessage (const juce::String& text) override;
    void refreshChannelStrips() override;
    juce::Rectangle<int> getDiagramViewArea() const override;
    void showSetlistView (int program) override;
    void menuItemsChanged() override;
    juce::Rectangle<int> getMenuBarScreenArea() const override;

private:
    /** Without a stored place: the window's size, held to the work area of the main display
        (less a title bar), centred on it. */
    void fitWorkAreaOnFirstStart();
    void applyWindowState();
    juce::String makeTitle() const;
    void createScriptLogger();
    void startStartupScan();
    void openStartupShow (const juce::String& fileToOpen, bool shiftHeld);
    void reportMissingStartupShow (const juce::File& file);
    void updateCpuLoad();

    /** Hands the current rackspace's channel peaks to the main panel's channel strips. */
    void feedChannelMeters();
    juce::Array<float> inputLevels, outputLevels;
    void blinkLowVolume();

    juce::ApplicationCommandManager& commandManager;
    const ProgramServices services;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    juce::OpenGLContext openGLContext;
    MidiDeviceWatcher midiDeviceWatcher { services };
    std::unique_ptr<MainWindowCommands> windowCommands;

    bool continuingStartup = false;
    int detachedRefreshInterval = 0;   ///< the timer's interval while detached from the audio device
    int cpuSum = 0, cpuCountdown = 10;
    bool lowVolumeBlinkRed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace vux
