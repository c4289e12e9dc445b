/*
 * Runs a program as a child process with a home folder of its own and follows it to its end. The
 * constructor builds the arguments and environment and starts the child, with its output going to
 * a file in that home. hasEnded collects the exit status once and marks the process as reaped;
 * waitForExit polls it, and describeEnd has nothing to say until one of them has seen the end.
 * Signals are sent only before that point, since the system may give the number to another process
 * afterwards. The destructor kills a child that is still running.
 */
#include "support/AppProcess.h"

#include "support/ProgramWaits.h"

#include "platform/SharedImageSegments.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace vux::test
{

namespace
{
// Copies the test's own environment without the three folder variables and then adds them again,
// pointing into the given home. Leaving the inherited entries in would give the child each name
// twice, and it might use the real home.
std::vector<std::string> environmentWith (const juce::File& home)
{
    std::vector<std::string> entries;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);

        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind ("XDG_STATE_HOME=", 0) != 0)
            entries.push_back (entry);
    }

    entries.push_back ("HOME=" + home.getFullPathName().toStdString());
    entries.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());
    entries.push_back ("XDG_STATE_HOME=" + home.getChildFile (".local/state").getFullPathName().toStdString());
    return entries;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and must not
// grow or change meanwhile. The null at the end is how posix_spawnp finds the end of the list.
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;

    for (auto& s : strings)
        pointers.push_back (s.data());

    pointers.push_back (nullptr);
    return pointers;
}

// SigCgt is a hexadecimal mask of the signals a process has handlers for, where signal n is bit n
// - 1. SIGTERM is 15, so bit 14 (0x4000) is tested. A process without a readable status file
// counts as not handling it.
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

    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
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

AppProcess::AppProcess (const juce::StringArray& arguments, const juce::File& home, const juce::StringArray& launcher)
    : AppProcess (VUX_APP_EXECUTABLE, arguments, home, launcher)
{
}

AppProcess::AppProcess (const juce::String& program, const juce::StringArray& arguments, const juce::File& home,
                        const juce::StringArray& launcher)
    : outputFile (home.getChildFile ("vuxstage-output.txt")),
      logFolder (home.getChildFile (".local/state/Vuxstage"))
{
    home.createDirectory();

    std::vector<std::string> argv;

    // The launcher's words come first, so with a launcher argv[0] is the launcher and the program
    // becomes one of its arguments.
    for (const auto& word : launcher)
        argv.push_back (word.toStdString());

    argv.push_back (program.toStdString());

    for (const auto& a : arguments)
        argv.push_back (a.toStdString());

    auto env = environmentWith (home);
    auto argvPointers = pointersTo (argv);
    auto envPointers = pointersTo (env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto output = outputFile.getFullPathName().toStdString();
    // Standard output has to be opened first, because standard error is then made a copy of it.
    // Both share one file position and do not overwrite each other.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    // The search through PATH lets a launcher be given by its bare name. After a failed start pid
    // is -1, which the other methods take as no process.
    if (posix_spawnp (&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
}

AppProcess::~AppProcess()
{
    if (pid <= 0)
        return;

    // The wait after the kill removes the ended child from the process table; without it a zombie
    // would stay until the test program ends.
    if (! reaped)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    // A program that was killed, or ended on a signal, could not release its windows'
    // shared images; they would stay until the machine restarts and count as the segments
    // of whichever process gets the number next.
    SharedImageSegments::releaseAllOfProcess (pid);
}

// Until its handler is installed, SIGTERM would simply end the program, so a test of an orderly
// shutdown waits here before sending it.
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

bool AppProcess::hasEnded()
{
    // WNOHANG makes waitpid return 0 at once while the child still runs. The status can be
    // collected only once, so the flag keeps later calls from asking again.
    if (pid > 0 && ! reaped && ::waitpid (pid, &rawStatus, WNOHANG) == pid)
        reaped = true;

    return reaped;
}

juce::String AppProcess::describeEnd() const
{
    if (! reaped)
        return {};

    // The signal case is asked first, because WEXITSTATUS means something only for a normal exit.
    // A killed child gives "ended on signal 9 (Killed)".
    if (WIFSIGNALED (rawStatus))
        return "ended on signal " + juce::String (WTERMSIG (rawStatus)) + " (" + juce::String (::strsignal (WTERMSIG (rawStatus))) + ")"
             + findCrashReport();

    return "ended with status " + juce::String (WEXITSTATUS (rawStatus));
}

juce::String AppProcess::findCrashReport() const
{
    // The crash handler writes into the log file only: the home it is in goes with the test.
    for (const auto& log : logFolder.findChildFiles (juce::File::findFiles, false, "*.log"))
        if (const auto text = log.loadFileAsString(); text.contains ("Vuxstage crashed"))
            return "; its log " + log.getFileName() + " says:\n" + text.fromLastOccurrenceOf ("Vuxstage crashed", true, false);

    return {};
}

std::optional<int> AppProcess::waitForExit (int timeoutMilliseconds)
{
    if (pid <= 0)
        return std::nullopt;

    // The result of the wait is not needed, as reaped tells whether the end was seen. No value
    // comes back for a child that never started, is still running or ended on a signal;
    // describeEnd tells the last two apart.
    waitFor ([this] { return hasEnded(); }, timeoutMilliseconds);

    if (! reaped || ! WIFEXITED (rawStatus))
        return std::nullopt;

    return WEXITSTATUS (rawStatus);
}

} // namespace vux::test
