#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vux::test
{

/** How startTiedServerProcess starts its program. */
struct TiedProcessOptions
{
    std::string outputPath = "/dev/null";                // where its standard output and error go
    const std::vector<std::string>* environment = nullptr; // the test process's own when null
    bool closeOtherDescriptors = false;                  // all but the one below, from 3 up
    int inheritedDescriptor = -1;
};

/** Starts a server program of a test (the argument vector, its name first, found on the
    path). It gets SIGTERM when the test process ends, so it never outlives a test process
    that crashes. The process id, or -1. */
inline pid_t startTiedServerProcess (std::vector<std::string> arguments, const TiedProcessOptions& options = {})
{
    std::vector<char*> argv, envp;

    for (auto& a : arguments)
        argv.push_back (a.data());

    argv.push_back (nullptr);
    auto environment = options.environment != nullptr ? *options.environment : std::vector<std::string>();

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);
    const auto parent = ::getpid();
    const auto pid = ::fork();

    if (pid == 0)
    {
        // Only what is safe between fork and exec from here on.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (::getppid() != parent)
            ::_exit (1);

        const auto output = ::open (options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (output, STDOUT_FILENO);
        ::dup2 (output, STDERR_FILENO);

        if (options.closeOtherDescriptors)
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != options.inheritedDescriptor)
                    ::close (fd);

        if (options.environment != nullptr)
            ::execvpe (argv[0], argv.data(), envp.data());
        else
            ::execvp (argv[0], argv.data());

        ::_exit (127);
    }

    return pid;
}

} // namespace vux::test
