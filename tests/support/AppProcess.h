#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace vux::test
{

/** The real Vuxstage executable run as a child process with its own settings folder. */
class AppProcess
{
public:
    /** Starts the executable with the arguments; HOME, XDG_CONFIG_HOME and XDG_STATE_HOME
        point into home. A launcher (a program and its arguments, such as "pw-jack") starts
        the executable in its place, as a user would type it in front of the program's name. */
    AppProcess (const juce::StringArray& arguments, const juce::File& home, const juce::StringArray& launcher = {});

    /** The same with another program: a path, or a name looked up in this process's PATH. */
    AppProcess (const juce::String& program, const juce::StringArray& arguments, const juce::File& home,
                const juce::StringArray& launcher = {});
    ~AppProcess();

    bool isStarted() const noexcept { return pid > 0; }
    pid_t getProcessId() const noexcept { return pid; }

    /** The first shown window of this process whose title matches, as xdotool finds it now
        (other programs on the shared display may show windows of the same names). */
    juce::String findWindow (const juce::String& titlePattern) const;

    /** Waits until the process handles SIGTERM itself, so that a request to end it is a
        quit request rather than a kill.
    */
    bool waitUntilItHandlesTermination (int timeoutMilliseconds = 60000);

    void sendTerminationRequest();

    /** The signal Ctrl+C in a terminal sends (or any other). */
    void sendSignal (int signalNumber);

    /** The exit status once the process ended normally; nothing on time-out or a signal. */
    std::optional<int> waitForExit (int timeoutMilliseconds = 60000);

    /** Whether the process has ended, without waiting. */
    bool hasEnded();

    /** How it ended ("ended on signal 11 (Segmentation fault)"), once hasEnded() saw it end;
        after a crash, with the report and backtrace the program wrote into its log. */
    juce::String describeEnd() const;

    juce::String getOutput() const { return outputFile.loadFileAsString(); }

private:
    pid_t pid = -1;
    bool reaped = false;
    int rawStatus = 0;
    juce::File outputFile;
    juce::File logFolder;

    juce::String findCrashReport() const;

    JUCE_DECLARE_NON_COPYABLE (AppProcess)
};

/** Polls a condition until it holds or the time runs out, with a short pause between looks. */
bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 60000, int pollMilliseconds = 20);

} // namespace vux::test
