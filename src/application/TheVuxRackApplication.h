/*
 * Carries the program from its command line to its end. initialise() first tries to hand its
 * document to a running instance, and only a process that stays goes on to the log, settings,
 * theme, services and main window. The flags at the end guard against re-entry: start-up and
 * questions run the message loop, so quit requests and handed-over shows can arrive in the middle
 * of other work.
 */
#pragma once

#include "application/CommandLineOptions.h"
#include "ui/common/ProgramServices.h"
#include "ui/plugin/StandardPluginEditorWindows.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace vux
{

class AppSettings;
class DefaultLookAndFeel;
class Globals;
class MainWindow;
class OSCServer;
class OSCUtils;
class ProgramLog;
class SingleInstanceChannel;
class TerminationSignalWatcher;
class WindowTitlePublisher;
class XEventQueueWatcher;

/** The application object: start-up, command line, instances and quit. */
class TheVuxRackApplication final : public juce::JUCEApplication
{
public:
    TheVuxRackApplication();
    ~TheVuxRackApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    // True means another process took the document and the caller must quit. A named start, the
    // first default instance and a running instance that does not answer all give false.
    bool handOverToRunningInstance (const juce::String& commandLine);
    void openHandedOverShow (const juce::File& document);
    void startLog (const juce::String& commandLine);
    // Leaves through std::_Exit, so neither shutdown() nor a destructor runs; it flushes the
    // streams and the log itself.
    [[noreturn]] void endDuringStartUp();
    void createMainWindow();
    static void applyStartupVolume (Globals& globals, const AppSettings& settings);

    Globals* globals = nullptr;                 // from start-up on
    AppSettings* appSettings = nullptr;         // from start-up on
    OSCServer* oscServer = nullptr;             // from the OSC endpoint's start on
    OSCUtils* oscUtils = nullptr;               // from the OSC endpoint's start on
    std::optional<ProgramServices> services;    // from the main window's making on
    std::unique_ptr<ProgramLog> programLog;
    std::unique_ptr<juce::ApplicationProperties> settingsHolder;
    std::unique_ptr<DefaultLookAndFeel> lookAndFeel;
    juce::ApplicationCommandManager commandManager;
    StandardPluginEditorWindows pluginEditorWindows;
    std::unique_ptr<MainWindow> mainWindow;
    CommandLineOptions options;
    std::unique_ptr<TerminationSignalWatcher> terminationWatcher;
    std::unique_ptr<XEventQueueWatcher> xEventQueueWatcher;
    std::unique_ptr<WindowTitlePublisher> windowTitlePublisher;
    std::unique_ptr<SingleInstanceChannel> instanceChannel;
    bool quitInProgress = false;
    // True while a 100 ms retry is pending, so further quit requests do not start more timers.
    bool quitDeferred = false;
    bool starting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TheVuxRackApplication)
};

} // namespace vux
