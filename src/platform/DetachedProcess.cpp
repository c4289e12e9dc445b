/*
 * Spawns a program with posix_spawn in a session of its own, sets up its file handles through an
 * ordered list of actions, and leaves a detached thread waiting for its exit.
 */
#include "platform/DetachedProcess.h"

#include "platform/ProgramLog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vux
{

bool startDetachedProcess (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    // These pointers lead into the strings of storage, which must stay unchanged until the spawn
    // call has read them.
    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // A detached program outlives this one: it must not write into this log's pipe, which
    // would be left without a reader.
    if (const auto error = ProgramLog::getOriginalErrorHandle(); error != STDERR_FILENO)
        posix_spawn_file_actions_adddup2 (&actions, error, STDERR_FILENO);

    // File actions run in the order they were added, so the original error handle is duplicated
    // onto standard error before everything from handle 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const auto result = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), environ);

    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    if (result != 0)
        return false;

    // The thread takes pid by value, since this function returns while the child may still be
    // running.
    std::thread ([pid]
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
    }).detach();

    return true;
}

} // namespace vux
