#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Gives the calling thread a wider timer slack while it lives, and so every thread started
    meanwhile, which keeps its creator's slack for good.

    A thread that polls with short sleeps while it has nothing to do (the class library's LV2
    worker sleeps a millisecond at a time) then wakes far less often: the kernel may let each
    sleep run late by up to the slack, and gathers such wake-ups together. Threads with a
    real-time policy have no slack, whatever is set. On leaving, the calling thread gets its
    own slack back.
*/
class ScopedTimerSlack
{
public:
    /** A slack of 0 or less leaves the thread as it is. */
    explicit ScopedTimerSlack (juce::int64 slackNanoseconds);
    ~ScopedTimerSlack();

    /** The calling thread's timer slack now; negative when the system does not say. */
    static juce::int64 getCurrentNanoseconds();

private:
    juce::int64 previous = -1;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTimerSlack)
};

} // namespace vux
