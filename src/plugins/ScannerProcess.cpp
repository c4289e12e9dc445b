#include "plugins/ScannerProcess.h"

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

    closePipe();

    const juce::ScopedLock sl (waitLock);

    if (const auto pid = childPid.load(); pid > 0 && ! finished)
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
    }
}

bool ScannerProcess::start (const juce::StringArray& arguments)
{
    jassert (childPid == 0);

    if (arguments.isEmpty())
        return false;

    int pipeHandles[2];

    if (::pipe2 (pipeHandles, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeHandles[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeHandles[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Nothing else of the host reaches the plug-in under examination: not its files and
    // sockets, and not the output pipe of another scan, which would stay open as long as
    // this program runs.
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

    pid_t pid = 0;
    const auto result = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ);

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (pipeHandles[1]);

    if (result != 0)
    {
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

void ScannerProcess::closePipe()
{
    if (pipeHandle >= 0)
        ::close (pipeHandle);

    pipeHandle = -1;
}

} // namespace vux
