#include "script/runtime/ExternalApplicationManager.h"

#include "app/AppSettings.h"
#include "script/runtime/RuntimeEngine.h"

namespace vux
{

ExternalApplicationManager::ExternalApplicationManager() : process (std::make_unique<juce::ChildProcess>())
{
}

ExternalApplicationManager::~ExternalApplicationManager()
{
    stop();
}

AllocatorThreadSafe& ExternalApplicationManager::getPool()
{
    static AllocatorThreadSafe pool (sizeof (ExternalApplicationManager), "ExternalApplicationManager");
    return pool;
}

juce::String ExternalApplicationManager::ToString() const
{
    return "Program: " + programName + " " + arguments.joinIntoString (" ");
}

bool ExternalApplicationManager::isStartingAllowed()
{
    auto* settings = AppSettings::getInstance().userSettings;
    return settings != nullptr && settings->getBoolValue ("VXScript_AllowExternalPrograms", false);
}

bool ExternalApplicationManager::start()
{
    juce::StringArray command (arguments);

    if (programName.isNotEmpty())
        command.insert (0, programName);

    if (! isStartingAllowed())
    {
        RuntimeEngine::DisplayInLogWindow ("Not started (scripts may not run external programs): " + command.joinIntoString (" "), false);
        return false;
    }

    stop();
    started = command.size() > 0
           && process->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (! started)
        RuntimeEngine::DisplayInLogWindow ("Could not start: " + command.joinIntoString (" "), false);

    return started;
}

void ExternalApplicationManager::stop()
{
    if (started && process->isRunning())
    {
        process->kill();
        process->waitForProcessToFinish (1000); // collects the ended program
    }

    started = false;
}

bool ExternalApplicationManager::isRunning() const
{
    return started && process->isRunning();
}

} // namespace vux
