#include "support/AppProcess.h"

#include "support/ProgramWaits.h"

#include "platform/SharedImageSegments.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vux::test
{

namespace
{
std::vector<std::string> environmentWith (const juce::File& home)
{
    std::vector<std::string> entries;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);

        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0)
            entries.push_back (entry);
    }

    entries.push_back ("HOME=" + home.getFullPathName().toStdString());
    entries.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());
    return entries;
}

std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;

    for (auto& s : strings)
        pointers.push_back (s.data());

    pointers.push_back (nullptr);
    return pointers;
}

/** A JACK server that loses two clients of one process at once (a killed program's audio
    device and MIDI ports) holds every other client up for its client time-out (ten seconds
    for the tests' servers) before it lets them go. Asking it for its ports waits that out,
    so that the next program a test starts finds the server as a program that quit leaves
    it. Without a server the question fails at once. */
void waitForJackServerToLetGo()
{
    juce::ChildProcess lister;

    // Its few lines fit in the pipe; a server that answers nothing at all is not waited for.
    if (lister.start (juce::StringArray { "jack_lsp" }) && ! lister.waitForProcessToFinish (30000))
        lister.kill();
}

bool handlesSigterm (pid_t pid)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("SigCgt:"))
            return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() & (1LL << (SIGTERM - 1))) != 0;

    return false;
}
} // namespace

bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds, int pollMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (pollMilliseconds);
    }

    return true;
}

juce::String AppProcess::findWindow (const juce::String& titlePattern) const
{
    return findWindowNow ({ titlePattern, this });
}

AppProcess::AppProcess (const juce::StringArray& arguments, const juce::File& home)
    : outputFile (home.getChildFile ("vuxstage-output.txt"))
{
    home.createDirectory();

    std::vector<std::string> argv { VUX_APP_EXECUTABLE };

    for (const auto& a : arguments)
        argv.push_back (a.toStdString());

    auto env = environmentWith (home);
    auto argvPointers = pointersTo (argv);
    auto envPointers = pointersTo (env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto output = outputFile.getFullPathName().toStdString();
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    if (posix_spawn (&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

AppProcess::~AppProcess()
{
    if (pid <= 0)
        return;

    if (! reaped)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        waitForJackServerToLetGo();
    }

    // A program that was killed, or ended on a signal, could not release its windows'
    // shared images; they would stay until the machine restarts and count as the segments
    // of whichever process gets the number next.
    SharedImageSegments::releaseAllOfProcess (pid);
}

bool AppProcess::waitUntilItHandlesTermination (int timeoutMilliseconds)
{
    return pid > 0 && waitFor ([this] { return handlesSigterm (pid); }, timeoutMilliseconds);
}

void AppProcess::sendTerminationRequest()
{
    sendSignal (SIGTERM);
}

void AppProcess::sendSignal (int signalNumber)
{
    if (pid > 0 && ! reaped)
        ::kill (pid, signalNumber);
}

std::optional<int> AppProcess::waitForExit (int timeoutMilliseconds)
{
    if (pid <= 0)
        return std::nullopt;

    waitFor ([this]
    {
        if (! reaped && ::waitpid (pid, &rawStatus, WNOHANG) == pid)
            reaped = true;

        return reaped;
    }, timeoutMilliseconds);

    if (! reaped || ! WIFEXITED (rawStatus))
        return std::nullopt;

    return WEXITSTATUS (rawStatus);
}

} // namespace vux::test
