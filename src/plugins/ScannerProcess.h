#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>

namespace vux
{

/** A child program started from an argument vector, its standard output and standard
    error joined into one pipe that the parent reads.

    No shell and no search path are involved: the first argument is the program's path and
    every argument reaches the program as it is. The program inherits no other descriptor
    of the host than its standard input (empty), output and error. The child leads a process group of its
    own, so killing it also ends the helpers it started, which would otherwise keep the
    pipe open after the program itself is gone.
*/
class ScannerProcess
{
public:
    ScannerProcess() = default;

    /** Kills a child that still runs and collects its exit status. */
    ~ScannerProcess();

    /** False when the program could not be started (missing, not executable). */
    bool start (const juce::StringArray& arguments);

    /** Blocks until some output arrives; returns the number of bytes read, 0 when the
        output has ended (or nothing was started).
    */
    int read (void* destination, int maxBytes);

    /** True while the child has neither exited nor been killed. Any thread. */
    bool isRunning();

    /** Sends SIGKILL to the child's process group, which may outlive the child. Any thread. */
    void kill();

    /** Why start() failed. */
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    void closePipe();

    std::atomic<pid_t> childPid { 0 };
    std::atomic<bool> finished { false };
    int pipeHandle = -1;
    juce::String lastError;
    juce::CriticalSection waitLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScannerProcess)
};

} // namespace vux
