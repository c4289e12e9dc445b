#include "platform/ScopedTimerSlack.h"

#include <sys/prctl.h>

namespace vux
{

ScopedTimerSlack::ScopedTimerSlack (juce::int64 slackNanoseconds)
    : previous (getCurrentNanoseconds())
{
    if (previous > 0 && slackNanoseconds > 0)
        changed = ::prctl (PR_SET_TIMERSLACK, (unsigned long) slackNanoseconds, 0, 0, 0) == 0;
}

ScopedTimerSlack::~ScopedTimerSlack()
{
    // A value of 0 would mean "the thread's default", not "none": give back the exact value.
    if (changed)
        ::prctl (PR_SET_TIMERSLACK, (unsigned long) previous, 0, 0, 0);
}

juce::int64 ScopedTimerSlack::getCurrentNanoseconds()
{
    const auto slack = ::prctl (PR_GET_TIMERSLACK, 0, 0, 0, 0);
    return slack < 0 ? -1 : (juce::int64) slack;
}

} // namespace vux
