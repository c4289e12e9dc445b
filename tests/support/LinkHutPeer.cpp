/*
 * Runs LinkHut in a detached tmux session and treats its screen as the interface: keys go in
 * through send-keys, and state comes back by parsing captured screen text. Every exchange goes
 * through tmux(), which runs one short-lived tmux process against this object's socket name.
 * start() has to come first, since it creates the session the other calls address.
 */
#include "support/LinkHutPeer.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

namespace vux::test
{

LinkHutPeer::LinkHutPeer (const LoopbackNetworkNamespace& networkNamespace)
    : space (networkNamespace),
      socket ("vuxtest-" + juce::String (::getpid())),
      session ("linkhut")
{
}

LinkHutPeer::~LinkHutPeer()
{
    // Set by start() even when LinkHut never shows a status line, so a failed start is shut down
    // as well. The pause lets LinkHut act on the key before its server is killed.
    if (started)
    {
        press ("q");
        juce::Thread::sleep (200);
    }

    tmux ({ "kill-server" });

    // The server leaves its socket file behind. (The class library takes a socket for a
    // folder, so it is unlinked here directly.)
    if (socketPath.contains (socket))
        ::unlink (socketPath.toRawUTF8());
}

bool LinkHutPeer::start()
{
    // tmux runs the command through a shell: only names the test itself chose go into it.
    juce::String command = "exec ip netns exec " + space.getName() + " env";

    for (auto* variable : { "JACK_DEFAULT_SERVER", "JACK_NO_AUDIO_RESERVATION" })
        if (const char* value = std::getenv (variable))
            command << " " << variable << "=" << juce::String (value).quoted ('\'');

    command << " LinkHut";
    // A detached session has no terminal to take its size from. The width matters because
    // readStatus() expects all values on one screen line.
    tmux ({ "new-session", "-d", "-s", session, "-x", "160", "-y", "30", command });
    started = true;
    socketPath = tmux ({ "display-message", "-p", "#{socket_path}" }).trim();

    if (! waitFor ([] (const Status& status) { return status.valid; }, 10000))
    {
        failure = "LinkHut did not come up:\n" + getScreen();
        return false;
    }

    return true;
}

void LinkHutPeer::press (const juce::String& key)
{
    tmux ({ "send-keys", "-t", session, key });
}

juce::String LinkHutPeer::getScreen()
{
    return tmux ({ "capture-pane", "-p", "-t", session });
}

// Finds the heading line and splits the line below it at the bars. For example "yes | 1 | 4 | yes
// [playing] | 120.00 | 2.5" gives enabled, one peer, quantum 4, sync on, playing, tempo 120 and
// beat 2.5. With no heading or too few fields, the defaults come back with valid false.
LinkHutPeer::Status LinkHutPeer::readStatus()
{
    Status status;
    const auto lines = juce::StringArray::fromLines (getScreen());

    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        if (! lines[i].startsWith ("enabled |"))
            continue;

        auto fields = juce::StringArray::fromTokens (lines[i + 1], "|", {});
        fields.trim();

        if (fields.size() < 5)
            return status;

        status.enabled = fields[0] == "yes";
        status.peers = fields[1].getIntValue();
        status.quantum = fields[2].getIntValue();
        status.startStopSync = fields[3].startsWith ("yes");
        status.playing = fields[3].contains ("[playing]");
        status.tempo = fields[4].getDoubleValue();
        status.beats = fields.size() > 5 ? fields[5].getDoubleValue() : 0.0;
        // getIntValue() turns text without digits into 0, so the peers field itself is checked;
        // containsOnly() alone would accept an empty one.
        status.valid = fields[1].containsOnly ("0123456789") && fields[1].isNotEmpty();
        return status;
    }

    return status;
}

// The condition also receives statuses that are not valid, with peers at -1, so it must tolerate
// them. It is tested before the clock, so it runs at least once.
bool LinkHutPeer::waitFor (const std::function<bool (const Status&)>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition (readStatus()))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (auto* messages = juce::MessageManager::getInstanceWithoutCreating(); messages != nullptr && messages->isThisTheMessageThread())
            messages->runDispatchLoopUntil (50);
        else
            juce::Thread::sleep (50);
    }

    return true;
}

// Returns standard output and error mixed and ignores the exit code; empty also when tmux could
// not be started.
juce::String LinkHutPeer::tmux (const juce::StringArray& arguments)
{
    juce::StringArray command { "tmux", "-L", socket };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    return process.readAllProcessOutput();
}

} // namespace vux::test
