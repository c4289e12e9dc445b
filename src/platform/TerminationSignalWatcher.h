#pragma once

#include <functional>

namespace vux
{

/** Turns SIGTERM (a session ending, `kill`, a service manager) and SIGINT (Ctrl+C in the
    terminal it was started from) into a call on the message thread, so the program can quit
    the way it does when the user asks.

    One watcher at a time; it restores the previous handling when it goes.
*/
class TerminationSignalWatcher
{
public:
    explicit TerminationSignalWatcher (std::function<void()> onTerminationRequest);
    ~TerminationSignalWatcher();

private:
    std::function<void()> callback;
    int pipeEnds[2] { -1, -1 };

    TerminationSignalWatcher (const TerminationSignalWatcher&) = delete;
    TerminationSignalWatcher& operator= (const TerminationSignalWatcher&) = delete;
};

} // namespace vux
