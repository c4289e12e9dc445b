#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>

namespace vux
{

/** A child program started from an argument vector: the plug-in scanner, and the programs
    and shell commands that scripts run.

    No shell is involved: every argument reaches the program as it is, and the first one is
    the program's path (or, with searchPath, a name looked up in PATH as a shell would). The
    program inherits no other descriptor of the host than its three standard streams: its
    input is empty, and its output and error go into one pipe that the parent reads, to
    /dev/null, or to the host's own. The child leads a process group of its own, so killing
    it also ends the helpers it started, which would otherwise keep the pipe open after the
    program itself is gone.
*/
class ScannerProcess
{
public:
    /** Where one of the child's output streams goes. */
    enum class Stream
    {
        pipe,       ///< into the pipe that read() reads (both streams share it)
        discard,    ///< to /dev/null
        inherit     ///< to the host's own stream (for standard error: the one it had before its log took it over)
    };

    struct Options
    {
        bool searchPath = false;
        Stream output = Stream::pipe;
        Stream error = Stream::pipe;

        /** "NAME=value" entries the child gets on top of the host's environment (replacing
            the host's value of the same name). */
        juce::StringArray environment;
    };

    ScannerProcess() = default;

    /** Kills a child that still runs and collects its exit status. */
    ~ScannerProcess();

    /** False when the program could not be started (missing, not executable). */
    bool start (const juce::StringArray& arguments);
    bool start (const juce::StringArray& arguments, const Options& options);

    /** Blocks until some output arrives; returns the number of bytes read, 0 when the
        output has ended (or nothing was started).
    */
    int read (void* destination, int maxBytes);

    /** Stops reading: the child then gets a broken pipe when it writes on. */
    void closeOutput();

    /** True while the child has neither exited nor been killed, collecting it once it has.
        Any thread. */
    bool isRunning();

    /** Sends SIGKILL to the child's process group, which may outlive the child. Any thread. */
    void kill();

    /** Sends SIGKILL to the child's process group only while the child has not been
        collected, so its process id can not have been given to another program. Any thread.
        False when there was nothing to kill. */
    bool killIfNotCollected();

    /** Blocks until the child has ended and returns its wait status; -1 when nothing was
        started. */
    int waitForExit();

    /** The process id, 0 before a start. */
    pid_t getProcessId() const noexcept { return childPid.load(); }

    /** Why start() failed. */
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    std::atomic<pid_t> childPid { 0 };
    std::atomic<bool> finished { false };
    int exitStatus = -1;
    int pipeHandle = -1;
    juce::String lastError;
    juce::CriticalSection waitLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScannerProcess)
};

} // namespace vux
