#include "plugins/ScannerProcess.h"

#include "platform/ProgramLog.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vux
{

ScannerProcess::~ScannerProcess()
{
    if (isRunning())
        kill();

    closeOutput();

    const juce::ScopedLock sl (waitLock);

    if (const auto pid = childPid.load(); pid > 0 && ! finished)
    {
        int status = 0;

        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}

bool ScannerProcess::start (const juce::StringArray& arguments)
{
    return start (arguments, Options());
}

namespace
{
    /** Points one of the child's output streams where the options say. */
    void routeStream (posix_spawn_file_actions_t& actions, ScannerProcess::Stream stream, int pipeWriteEnd, int target)
    {
        if (stream == ScannerProcess::Stream::pipe)
            posix_spawn_file_actions_adddup2 (&actions, pipeWriteEnd, target);
        else if (stream == ScannerProcess::Stream::discard)
            posix_spawn_file_actions_addopen (&actions, target, "/dev/null", O_WRONLY, 0);
        else if (const auto error = ProgramLog::getOriginalErrorHandle(); target == STDERR_FILENO && error != STDERR_FILENO)
            posix_spawn_file_actions_adddup2 (&actions, error, STDERR_FILENO);   // it may outlive the log's reader
    }

    /** The host's environment with the given "NAME=value" entries in place of its own. */
    std::vector<std::string> makeChildEnvironment (const juce::StringArray& overrides)
    {
        std::vector<std::string> result;

        const auto isOverridden = [&] (const char* entry)
        {
            for (auto& o : overrides)
                if (const auto name = o.upToFirstOccurrenceOf ("=", true, false);
                    std::strncmp (entry, name.toRawUTF8(), (size_t) name.getNumBytesAsUTF8()) == 0)
                    return true;

            return false;
        };

        for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            if (! isOverridden (*entry))
                result.emplace_back (*entry);

        for (auto& o : overrides)
            result.push_back (o.toStdString());

        return result;
    }
} // namespace

bool ScannerProcess::start (const juce::StringArray& arguments, const Options& options)
{
    jassert (childPid == 0);

    if (arguments.isEmpty())
        return false;

    const bool usesPipe = options.output == Stream::pipe || options.error == Stream::pipe;
    int pipeHandles[2] = { -1, -1 };

    if (usesPipe && ::pipe2 (pipeHandles, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    routeStream (actions, options.output, pipeHandles[1], STDOUT_FILENO);
    routeStream (actions, options.error, pipeHandles[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Nothing else of the host reaches the child: not its files and sockets, and not the
    // output pipe of another child, which would stay open as long as this one runs.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());

    for (auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    auto environmentStorage = makeChildEnvironment (options.environment);
    std::vector<char*> envp;

    for (auto& entry : environmentStorage)
        envp.push_back (entry.data());

    envp.push_back (nullptr);

    pid_t pid = 0;
    const auto result = options.searchPath ? ::posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                                           : ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    if (usesPipe)
        ::close (pipeHandles[1]);

    if (result != 0)
    {
        if (usesPipe)
            ::close (pipeHandles[0]);

        lastError = juce::String (::strerror (result));
        return false;
    }

    pipeHandle = pipeHandles[0];
    childPid = pid;
    return true;
}

int ScannerProcess::read (void* destination, int maxBytes)
{
    if (pipeHandle < 0)
        return 0;

    for (;;)
    {
        const auto numRead = ::read (pipeHandle, destination, (size_t) maxBytes);

        if (numRead >= 0)
            return (int) numRead;

        if (errno != EINTR)
            return 0;
    }
}

bool ScannerProcess::isRunning()
{
    const juce::ScopedLock sl (waitLock);
    const auto pid = childPid.load();

    if (pid <= 0 || finished)
        return false;

    int status = 0;
    const auto waited = ::waitpid (pid, &status, WNOHANG);

    if (waited == 0)
        return true;

    exitStatus = waited == pid ? status : -1;
    finished = true;
    return false;
}

void ScannerProcess::kill()
{
    // The group outlives its leader while any member runs, so this also reaches helpers
    // of a program that has already exited.
    if (const auto pid = childPid.load(); pid > 0)
        ::kill (-pid, SIGKILL);
}

bool ScannerProcess::killIfNotCollected()
{
    // Until it is collected, the child's id (and with it its group's) stays its own, even
    // after it has exited.
    const juce::ScopedLock sl (waitLock);
    const auto pid = childPid.load();

    if (pid <= 0 || finished)
        return false;

    ::kill (-pid, SIGKILL);
    return true;
}

int ScannerProcess::waitForExit()
{
    const auto pid = childPid.load();

    if (pid <= 0)
        return -1;

    // Waits without collecting, so that the lock is not held while the child runs and a
    // kill from another thread still finds its process id reserved.
    siginfo_t info {};

    while (! finished && ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
    {
    }

    isRunning();

    const juce::ScopedLock sl (waitLock);
    return exitStatus;
}

void ScannerProcess::closeOutput()
{
    if (pipeHandle >= 0)
        ::close (pipeHandle);

    pipeHandle = -1;
}

} // namespace vux
