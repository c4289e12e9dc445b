// The lock shared by the real-time threads and the message thread, on real threads and the
// kernel's own scheduler: a real-time thread that waits lends the holder its priority, and a
// thread that only tries never waits.
#include "platform/PriorityInheritingLock.h"
#include "platform/RealtimePriority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace vux
{
namespace
{
pid_t threadId() { return (pid_t) syscall (SYS_gettid); }

/** The priority the kernel schedules a thread of this process at now, as /proc shows it:
    nice + 20 for a normal thread, -1 - its priority for a real-time one, boosts included. */
int effectivePriorityOf (pid_t thread)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (thread) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());

    // The name in parentheses may hold spaces; the fields after it are plain numbers.
    std::istringstream fields (text.substr (text.rfind (')') + 2));
    std::string field;

    for (int i = 3; i < 18 && fields >> field; ++i) {}

    int priority = 0;
    fields >> priority;
    return priority;
}

/** Waits for a condition another thread brings about, with a bound only against a hang. */
template <typename Condition>
bool eventually (Condition condition)
{
    for (int i = 0; i < 10'000; ++i)
    {
        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return condition();
}

TEST (PriorityInheritingLock, AWaitingRealtimeThreadLendsTheHolderItsPriorityUntilItLetsGo)
{
    PriorityInheritingLock lock;
    std::atomic<pid_t> holderId { 0 };
    std::atomic<bool> letGo { false }, waiterGotIt { false }, waiterIsRealtime { false }, waiterAsked { false };

    std::thread holder ([&]
    {
        const PriorityInheritingLock::ScopedLockType held (lock);
        holderId = threadId();

        while (! letGo.load())
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    });

    ASSERT_TRUE (eventually ([&] { return holderId.load() != 0; }));
    const auto normal = effectivePriorityOf (holderId);

    std::thread waiter ([&]
    {
        waiterIsRealtime = RealtimePriority::requestForThisThread (RealtimePriority::Role::scriptCallbacks);
        waiterAsked = true;

        if (waiterIsRealtime)
        {
            const PriorityInheritingLock::ScopedLockType held (lock);
            waiterGotIt = true;
        }
    });

    ASSERT_TRUE (eventually ([&] { return waiterAsked.load(); }));

    if (! waiterIsRealtime)
    {
        letGo = true;
        holder.join();
        waiter.join();
        GTEST_SKIP() << "this system refuses real-time priority, so there is nothing to lend";
    }

    const auto lent = -1 - RealtimePriority::getPriority (RealtimePriority::Role::scriptCallbacks);
    EXPECT_TRUE (eventually ([&] { return effectivePriorityOf (holderId) == lent; }))
        << "the normal-priority holder runs at the waiter's real-time priority; it runs at "
        << effectivePriorityOf (holderId) << ", normally " << normal;
    EXPECT_FALSE (waiterGotIt.load());

    letGo = true;
    holder.join();
    waiter.join();
    EXPECT_TRUE (waiterGotIt.load());
}

TEST (PriorityInheritingLock, TryingNeverWaitsAndTakesTheLockOnlyWhenItIsFree)
{
    PriorityInheritingLock lock;
    std::atomic<bool> held { false }, letGo { false };

    std::thread holder ([&]
    {
        lock.enter();
        held = true;

        while (! letGo.load())
            std::this_thread::sleep_for (std::chrono::microseconds (200));

        lock.exit();
        held = false;
    });

    ASSERT_TRUE (eventually ([&] { return held.load(); }));

    std::thread ([&]
    {
        const PriorityInheritingLock::ScopedTryLockType tried (lock);
        EXPECT_FALSE (tried.isLocked()) << "another thread holds it";
    }).join();

    letGo = true;
    holder.join();

    const PriorityInheritingLock::ScopedTryLockType tried (lock);
    EXPECT_TRUE (tried.isLocked());
}

} // namespace
} // namespace vux
