#pragma once

#include <juce_events/juce_events.h>

namespace vux
{

/** The message thread's loops: the program's own, and the short ones run inside a message or
    a window event (the settle after a rackspace is loaded, a lock waited for).

    The class library's loop gathers the callbacks of every ready file descriptor into one list
    that all its loops share, and then calls them one after another. A loop run from inside one
    of those callbacks gathers into the same list while the outer loop is still walking it: when
    the list grows, the outer loop then calls through freed memory. A dialog's modal loop, a
    settle after a load or opening a plug-in's window at a moment when several descriptors are
    ready at once (the display, the message queue, a wake-up) ended the program that way.

    These loops wait on the descriptors themselves and call each ready one's callback through
    the class library's lookup by descriptor, which keeps nothing between calls, so they can be
    nested in each other and in the class library's own (a modal dialog's) freely.

    Message thread only.
*/
class MessageLoop
{
public:
    /** Runs until the program is asked to quit. */
    static void runUntilQuit();

    /** Handles what comes for this long, or until the program is asked to quit; false then,
        as the class library's runDispatchLoopUntil() answers. */
    static bool runFor (int milliseconds);

    /** Waits up to this long for any descriptor to be ready (0: not at all), then calls the
        callbacks of those that are. True if any was called. */
    static bool dispatchReady (int timeoutMilliseconds);

private:
    MessageLoop() = delete;
};

} // namespace vux
