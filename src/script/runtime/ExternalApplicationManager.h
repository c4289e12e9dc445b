#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <memory>

namespace vux
{

/** Starts and stops an external program for a script. A program is started with an argument
    vector, never through a shell, and only while the user allows scripts to run external programs
    (setting "VXScript_AllowExternalPrograms", off by default). A program the object started is
    ended when the object is released, so unloading a script leaves none of its programs running. */
class ExternalApplicationManager : public PooledObject<ExternalApplicationManager>
{
public:
    ExternalApplicationManager();
    ~ExternalApplicationManager() override;

    static AllocatorThreadSafe& getPool();

    /** "Program: " + program name + " " + the arguments joined with single blanks. */
    juce::String ToString() const override;

    /** Whether the user allows scripts to start programs. */
    static bool isStartingAllowed();

    /** Starts the program name followed by the arguments (the arguments alone, their first being
        the program, when the name is empty), reading its output. False, with a line in the script
        log, when starting programs is not allowed or the program did not start. */
    bool start();

    /** Kills a started program. */
    void stop();

    bool isRunning() const;

    juce::String programName;
    juce::StringArray arguments;

private:
    std::unique_ptr<juce::ChildProcess> process;
    bool started = false;
};

} // namespace vux
