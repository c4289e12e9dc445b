/*
 * Creates a named namespace with the ip tool, then moves the calling thread into it with setns().
 * The constructor stops at the first failing step and keeps its message, and the destructor undoes
 * only the steps that were reached. Because setns() acts on the calling thread alone, the object
 * must be destroyed on the thread that made it.
 */
#include "support/LoopbackNetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace vux::test
{

LoopbackNetworkNamespace::LoopbackNetworkNamespace()
    : name ("vuxtest-" + juce::String (::getpid()) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()))
{
    if (::geteuid() != 0)
    {
        failure = "network namespaces need root";
        return;
    }

    if (! run ({ "ip", "netns", "add", name }))
        return;

    // Recorded at once, so the destructor deletes the namespace even if a later step fails.
    created = true;

    if (! run ({ "ip", "-n", name, "link", "set", "lo", "up" }))
        return;

    // Opened before the switch, as this descriptor is the way back; thread-self because each
    // thread has its own network namespace.
    originalNamespace = ::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const auto target = ::open (("/run/netns/" + name).toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (originalNamespace >= 0 && target >= 0 && ::setns (target, CLONE_NEWNET) == 0)
        entered = true;
    else
        failure = "could not enter the namespace " + name;

    if (target >= 0)
        ::close (target);
}

LoopbackNetworkNamespace::~LoopbackNetworkNamespace()
{
    if (entered)
        ::setns (originalNamespace, CLONE_NEWNET);

    if (originalNamespace >= 0)
        ::close (originalNamespace);

    if (created)
        run ({ "ip", "netns", "del", name });
}

juce::StringArray LoopbackNetworkNamespace::wrap (const juce::StringArray& command) const
{
    juce::StringArray wrapped { "ip", "netns", "exec", name };
    wrapped.addArray (command);
    return wrapped;
}

bool LoopbackNetworkNamespace::run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
    {
        failure = "could not run " + command.joinIntoString (" ");
        return false;
    }

    // Reading to the end first keeps the command from blocking on a full pipe before its exit code
    // is asked for.
    const auto output = process.readAllProcessOutput();

    if (process.getExitCode() != 0)
    {
        failure = command.joinIntoString (" ") + ": " + output.trim();
        return false;
    }

    return true;
}

} // namespace vux::test
