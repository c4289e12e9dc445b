#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace vux
{

/** A message-thread timer that calls a member function of its owner with the current
    time in milliseconds (the high-resolution counter).
*/
template <typename OwnerType>
class BasicTimer
{
public:
    using Callback = void (OwnerType::*) (double);

    BasicTimer() = default;
    virtual ~BasicTimer() { timer.stopTimer(); }

    /** Starts, or restarts with a new owner, callback and interval. */
    void start (OwnerType* owner, Callback callback, int intervalMilliseconds)
    {
        timer.owner = owner;
        timer.callback = callback;
        timer.startTimer (intervalMilliseconds);
        running = intervalMilliseconds > 0;
    }

    /** Stops the calls; owner and callback stay stored. */
    void stop()
    {
        running = false;
        timer.stopTimer();
    }

    /** Whether the calls run; safe to ask from any thread. */
    bool isRunning() const { return running.load(); }

    class SimpleTimer : public juce::Timer
    {
    public:
        SimpleTimer() = default;

        void timerCallback() override
        {
            if (owner != nullptr && callback != nullptr)
                (owner->*callback) (juce::Time::getMillisecondCounterHiRes());
        }

        Callback callback = nullptr;
        OwnerType* owner = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE (SimpleTimer)
    };

private:
    SimpleTimer timer;
    std::atomic<bool> running { false };

    JUCE_DECLARE_NON_COPYABLE (BasicTimer)
};

} // namespace vux
