/*
 * Checks that starting a running BasicTimer again replaces its callback and interval, and that
 * stop() ends the calls, dispatching messages by hand while it waits.
 */
#include "app/BasicTimer.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace vux
{
namespace
{
using test::dispatchUntil;

struct TimerOwner
{
    void onSlow (double) { ++slowCalls; }
    void onFast (double now) { ++fastCalls; lastTime = now; }

    int slowCalls = 0, fastCalls = 0;
    double lastTime = 0.0;
};

TEST (BasicTimer, RestartReplacesCallbackAndIntervalAndStopEndsTheCalls)
{
    TimerOwner owner;
    BasicTimer<TimerOwner> timer;
    EXPECT_FALSE (timer.isRunning());

    // An hour never elapses here, so three fast calls prove the new interval took effect.
    timer.start (&owner, &TimerOwner::onSlow, 60 * 60 * 1000);
    timer.start (&owner, &TimerOwner::onFast, 10);

    // The same clock as the callback's argument, which makes the two comparable.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (dispatchUntil ([&] { return owner.fastCalls >= 3; }));
    EXPECT_EQ (owner.slowCalls, 0);
    EXPECT_GE (owner.lastTime, before);

    timer.stop();
    EXPECT_FALSE (timer.isRunning());
    const auto callsAtStop = owner.fastCalls;
    // Long enough for about ten more calls if the timer still ran.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (owner.fastCalls, callsAtStop);
}

} // namespace
} // namespace vux
