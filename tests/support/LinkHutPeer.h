#pragma once

#include "support/LoopbackNetworkNamespace.h"

#include <functional>

namespace vux::test
{

/** LinkHut (Debian's ableton-link-utils), an Ableton Link peer: run inside the test's network
    namespace in a tmux session on a tmux server of its own, driven by its keys (a: Link on or
    off, space: start or stop, w / e: tempo -1 / +1, s: start/stop sync) and read from its
    status line. It needs a running JACK server (JACK_DEFAULT_SERVER names it).
*/
class LinkHutPeer
{
public:
    struct Status
    {
        bool valid = false;
        bool enabled = false;
        int peers = -1;
        int quantum = 0;
        bool startStopSync = false;
        bool playing = false;
        double tempo = 0.0;
        double beats = 0.0;
    };

    explicit LinkHutPeer (const LoopbackNetworkNamespace& networkNamespace);

    /** Quits LinkHut and ends its tmux server. */
    ~LinkHutPeer();

    /** Starts LinkHut and waits for its first status line. */
    bool start();
    const juce::String& getFailure() const noexcept { return failure; }

    /** Sends one key as tmux names it ("a", "e", "Space"). */
    void press (const juce::String& key);

    Status readStatus();
    juce::String getScreen();

    /** Polls the status line (serving the test's message loop) until the condition holds. */
    bool waitFor (const std::function<bool (const Status&)>& condition, int timeoutMilliseconds = 15000);

private:
    juce::String tmux (const juce::StringArray& arguments);

    const LoopbackNetworkNamespace& space;
    juce::String socket, session, failure, socketPath;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (LinkHutPeer)
};

} // namespace vux::test
