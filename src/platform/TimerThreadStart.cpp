#include "platform/TimerThreadStart.h"

#include "platform/MessageLoop.h"
#include "platform/ScopedTimerSlack.h"

#include <juce_events/juce_events.h>

namespace vux
{

namespace
{
// The name the class library gives its timer thread, as the kernel keeps it.
constexpr const char* timerThreadName = "JUCE Timer";

/** A timer that only makes the class library create its timer thread. */
class ThreadStartingTimer final : private juce::Timer
{
public:
    ThreadStartingTimer()            { startTimer (60'000); }
    ~ThreadStartingTimer() override  { stopTimer(); }

private:
    void timerCallback() override {}
};
} // namespace

bool TimerThreadStart::isTimerThreadRunning()
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == timerThreadName)
            return true;

    return false;
}

bool TimerThreadStart::startWithSlack (juce::int64 slackNanoseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (isTimerThreadRunning())
        return false;

    const ScopedTimerSlack slack { slackNanoseconds };
    const ThreadStartingTimer starter;
    const auto end = juce::Time::getMillisecondCounter() + 1000;

    while (! isTimerThreadRunning())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        MessageLoop::dispatchReady (10);
    }

    return true;
}

} // namespace vux
