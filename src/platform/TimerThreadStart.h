#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Starts the class library's timer thread with a wider timer slack.

    That thread sleeps until the message thread's next timer is due and then posts it a
    message. The class library keeps timers of its own running all the time (every window's
    repaint timer at the display's rate, the LV2 hosting's 60 Hz one), so an idle program
    wakes it hundreds of times a second. With a slack of a few milliseconds the kernel may
    let each of its sleeps end that much later and gathers the wake-ups: every timer fires
    at most that much late, which nobody sees or hears, and the idle program wakes far less.

    A thread keeps the slack of the thread that started it, and the class library starts its
    timer thread from the message thread, in a message posted when the first timer starts:
    this starts a timer and hands over messages until that thread runs, with the message
    thread's slack widened meanwhile (ScopedTimerSlack). Message thread, before any other
    timer has started and before any other thread is started.
*/
class TimerThreadStart
{
public:
    /** True when the timer thread now runs with this slack; false when it ran already (and
        keeps the slack it has) or did not start within a second. */
    static bool startWithSlack (juce::int64 slackNanoseconds);

    /** Whether the class library's timer thread runs in this process. */
    static bool isTimerThreadRunning();

private:
    TimerThreadStart() = delete;
};

} // namespace vux
