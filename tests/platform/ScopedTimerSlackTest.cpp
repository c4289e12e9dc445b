/*
 * Checks that a ScopedTimerSlack sets the timer slack of the thread that makes it and puts the
 * earlier value back when it goes. Threads started while it lives inherit the wider value and keep
 * it, so one is held back until the scope has ended and only then reads its own slack.
 */
#include "platform/ScopedTimerSlack.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace vux
{
namespace
{

juce::int64 slackOfThreadStartedNow()
{
    juce::int64 seen = -1;
    std::thread ([&seen] { seen = ScopedTimerSlack::getCurrentNanoseconds(); }).join();
    return seen;
}

TEST (ScopedTimerSlackTest, ThreadsStartedInsideKeepTheWiderSlackAndTheCallerGetsItsOwnBack)
{
    const auto own = ScopedTimerSlack::getCurrentNanoseconds();
    ASSERT_GT (own, 0);
    const auto wider = own + 15'000'000;

    std::promise<void> scopeEnded;
    std::future<juce::int64> keptAfterTheScope;
    std::thread startedInside;

    {
        const ScopedTimerSlack slack { wider };
        EXPECT_EQ (ScopedTimerSlack::getCurrentNanoseconds(), wider);

        // Without the wait the thread could read its slack while the scope was still open, which
        // would not show that it keeps the value.
        std::packaged_task<juce::int64()> task ([ended = scopeEnded.get_future()]
        {
            ended.wait();
            return ScopedTimerSlack::getCurrentNanoseconds();
        });
        keptAfterTheScope = task.get_future();
        startedInside = std::thread (std::move (task));
    }

    scopeEnded.set_value();
    startedInside.join();

    EXPECT_EQ (keptAfterTheScope.get(), wider) << "a thread keeps the slack it started with";
    EXPECT_EQ (ScopedTimerSlack::getCurrentNanoseconds(), own);
    EXPECT_EQ (slackOfThreadStartedNow(), own) << "threads started later get the caller's own slack";
}

TEST (ScopedTimerSlackTest, NoSlackLeavesTheThreadAsItIs)
{
    const auto own = ScopedTimerSlack::getCurrentNanoseconds();

    {
        // Zero means no change here, not a slack of 0 ns.
        const ScopedTimerSlack slack { 0 };
        EXPECT_EQ (ScopedTimerSlack::getCurrentNanoseconds(), own);
    }

    EXPECT_EQ (ScopedTimerSlack::getCurrentNanoseconds(), own);
}

} // namespace
} // namespace vux
