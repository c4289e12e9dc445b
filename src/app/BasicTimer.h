#pragma once

#include <juce_events/juce_events.h>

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
    }

    /** Stops the calls; owner and callback stay stored. */
    void stop() { timer.stopTimer(); }

    bool isRunning() const { return timer.isTimerRunning(); }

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

    JUCE_DECLARE_NON_COPYABLE (BasicTimer)
};

} // namespace vux
