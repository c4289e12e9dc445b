#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <memory>
#include <vector>

namespace vux
{

class ScannerProcess;

/** Starts and stops external programs for a script (the script type ExternalApplication).

    A program is started with an argument vector, looked up in PATH, never through a shell,
    with its output going to /dev/null, and only while the user allows scripts to run
    external programs (setting "VXScript_AllowExternalPrograms", off by default) and the
    call does not come from the message thread, which a script must never hold up.

    Every program the object started is kept until it has ended and been collected, so none
    is left as a zombie; stop() reaches the one started last, and only while it has not been
    collected, so it can never hit another program that was given the same process id.
    Releasing the object (the script is unloaded or compiled again) ends and collects all of
    them. Used by the script thread that owns the object.
*/
class ExternalApplicationManager : public PooledObject<ExternalApplicationManager>
{
public:
    ExternalApplicationManager();
    ~ExternalApplicationManager() override;

    static AllocatorThreadSafe& getPool();

    /** "Program: " + program name + " " + the arguments joined with single blanks. */
    juce::String ToString() const override;

    /** Whether the user allows scripts to start programs, and this is not the message thread;
        when not, the refusal is logged, naming the command. */
    static bool mayRunExternalProgram (const juce::String& command);

    /** Starts the program name followed by the arguments (the arguments alone, their first
        being the program, when the name is empty). False when nothing was started: nothing to
        start, not allowed (logged), or the program could not be started. */
    bool start();

    /** Kills the program started last, if it has not ended and been collected yet, and
        collects it. */
    void stop();

    /** Programs started and not yet collected (each call collects those that ended). */
    int getNumRunningPrograms();

    /** The process id of the program started last, 0 when none. */
    int getLatestProcessId() const;

    /** The command list a start runs: surrounding quotation marks off the program, empty
        entries left out. */
    juce::StringArray getCommand() const;

    juce::String programName;
    juce::StringArray arguments;

private:
    void collectEnded();

    std::vector<std::unique_ptr<ScannerProcess>> programs;
    ScannerProcess* latest = nullptr;
};

} // namespace vux
