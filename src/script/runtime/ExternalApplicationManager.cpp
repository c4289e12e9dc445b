/*
 * Runs a script's external programs as child processes and keeps track of them until they end. A
 * start builds the command, asks for permission and moves the process into the owned list, while a
 * raw pointer marks the newest one for stopping and for its id. Ended processes are swept out
 * whenever a program is started, stopped or counted, and the sweep also clears that pointer before
 * its process is destroyed.
 */
#include "script/runtime/ExternalApplicationManager.h"

#include "app/AppSettings.h"
#include "plugins/ScannerProcess.h"
#include "script/runtime/RuntimeEngine.h"

#include <juce_events/juce_events.h>

namespace vux
{

// Defined here, where ScannerProcess is a complete type; the header only declares it, and the
// owning pointers need the full type to destroy it.
ExternalApplicationManager::ExternalApplicationManager() = default;

// The processes' own destructors kill what still runs and collect it.
ExternalApplicationManager::~ExternalApplicationManager() = default;

AllocatorThreadSafe& ExternalApplicationManager::getPool()
{
    static AllocatorThreadSafe pool (sizeof (ExternalApplicationManager), "ExternalApplicationManager");
    return pool;
}

juce::String ExternalApplicationManager::ToString() const
{
    return "Program: " + programName + " " + arguments.joinIntoString (" ");
}

bool ExternalApplicationManager::mayRunExternalProgram (const juce::String& command)
{
    auto* settings = AppSettings::getInstance().userSettings;
    const bool allowed = settings != nullptr && settings->getBoolValue ("VXScript_AllowExternalPrograms", false);

    // existsAndIsCurrentThread() is false when there is no message manager, so the setting alone
    // decides then. Missing settings count as a refusal.
    if (allowed && ! juce::MessageManager::existsAndIsCurrentThread())
        return true;

    RuntimeEngine::DisplayInLogWindow ("External programs are not allowed for scripts: " + command, true);
    return false;
}

juce::StringArray ExternalApplicationManager::getCommand() const
{
    juce::StringArray command (arguments);

    if (programName.isNotEmpty())
        command.insert (0, programName);

    // Only the program entry is trimmed and unquoted; the arguments after it pass as written.
    if (! command.isEmpty())
        command.set (0, command[0].trim().unquoted());

    // With false, only zero-length entries go; an argument made of blanks stays.
    command.removeEmptyStrings (false);
    return command;
}

bool ExternalApplicationManager::start()
{
    collectEnded();
    const auto command = getCommand();

    if (command.isEmpty() || ! mayRunExternalProgram (command.joinIntoString (" ")))
        return false;

    ScannerProcess::Options options;
    options.searchPath = true;
    options.output = ScannerProcess::Stream::discard;
    options.error = ScannerProcess::Stream::discard;

    auto program = std::make_unique<ScannerProcess>();

    if (! program->start (command, options))
    {
        RuntimeEngine::DisplayInLogWindow ("Could not start " + command[0] + ": " + program->getLastError(), false);
        return false;
    }

    // Taken before the move empties the local pointer; the process itself keeps its address. A
    // failed start never gets here and so does not replace the program that stop() reaches.
    latest = program.get();
    programs.push_back (std::move (program));
    return true;
}

void ExternalApplicationManager::stop()
{
    // Without the wait, the sweep below could still find the process running and keep it.
    if (latest != nullptr && latest->killIfNotCollected())
        latest->waitForExit();

    collectEnded();
}

int ExternalApplicationManager::getNumRunningPrograms()
{
    collectEnded();
    return (int) programs.size();
}

int ExternalApplicationManager::getLatestProcessId() const
{
    // Collects nothing itself, so the id of an ended program is still given until the next sweep.
    return latest != nullptr ? (int) latest->getProcessId() : 0;
}

void ExternalApplicationManager::collectEnded()
{
    for (auto i = programs.begin(); i != programs.end();)
    {
        if ((*i)->isRunning())
        {
            ++i;
            continue;
        }

        // No older program takes its place: after this, stop() has nothing to kill until the next
        // start.
        if (i->get() == latest)
            latest = nullptr;

        i = programs.erase (i);
    }
}

} // namespace vux
