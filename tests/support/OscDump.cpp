/*
 * Runs oscdump as a child process with its standard output in a temporary file, and answers
 * questions about received messages by reading that file afresh. The constructor picks a port,
 * spawns the child and calls sync() to learn whether it is listening. The sync markers land in the
 * same file, so getReceived() leaves them out.
 */
#include "support/OscDump.h"

#include <juce_osc/juce_osc.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vux::test
{

int OscDump::findFreePort()
{
    // Port 0 lets the system choose. The socket closes on return, which frees the number for the
    // process that is to bind it.
    juce::DatagramSocket socket;
    socket.bindToPort (0, "127.0.0.1");
    return socket.getBoundPort();
}

OscDump::OscDump() : port (findFreePort())
{
    const auto path = output.getFile().getFullPathName().toStdString();
    const auto portText = juce::String (port).toStdString();
    // With -L oscdump writes line by line even into a file, so a message can be read soon after it
    // arrives.
    std::vector<std::string> argv { "oscdump", "-L", portText };
    // These point into the strings of argv, which must stay unchanged until the spawn.
    std::vector<char*> pointers;

    for (auto& a : argv)
        pointers.push_back (a.data());

    pointers.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Nothing of the test's own output is shared: were the test to crash, a dump left behind
    // would otherwise hold the test runner's pipe open until the test's time-out.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    if (posix_spawnp (&pid, "oscdump", &actions, nullptr, pointers.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ready = pid > 0 && sync();
}

OscDump::~OscDump()
{
    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }
}

juce::StringArray OscDump::getLines() const
{
    juce::StringArray lines;
    lines.addLines (output.getFile().loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray OscDump::getReceived (bool timeTags) const
{
    juce::StringArray result;

    // A line "5f.1 /a i 3" gives "5f.1" as its time tag and "/a i 3" as its message.
    for (const auto& line : getLines())
        if (! line.contains ("/vuxtest/sync"))
            result.add (timeTags ? line.upToFirstOccurrenceOf (" ", false, false) : line.fromFirstOccurrenceOf (" ", false, false).trimEnd());

    return result;
}

juce::StringArray OscDump::getMessages() const { return getReceived (false); }
juce::StringArray OscDump::getTimeTags() const { return getReceived (true); }

bool OscDump::waitForMessages (int count, int timeoutMilliseconds) const
{
    // The count covers everything since the dump started, not just what arrives during this call.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (getMessages().size() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

bool OscDump::sync()
{
    // A new number for each call keeps an earlier call's marker from ending this wait.
    const auto marker = ++syncCount;
    const auto seen = [this, marker]
    {
        for (const auto& line : getLines())
            if (line.contains ("/vuxtest/sync i " + juce::String (marker)))
                return true;

        return false;
    };

    juce::OSCSender sender;

    if (! sender.connect ("127.0.0.1", port))
        return false;

    // oscdump may still be starting: the marker is repeated until it shows.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        sender.send ("/vuxtest/sync", (juce::int32) marker);

        // Five looks 10 ms apart after each of 200 sends make about ten seconds before giving up.
        for (int i = 0; i < 5; ++i)
        {
            if (seen())
                return true;

            juce::Thread::sleep (10);
        }
    }

    return false;
}

} // namespace vux::test
