// Real-time requests on real threads: what the kernel gives a thread that asks, what a thread
// it starts gets, and a refusal that is logged once for the whole run and leaves the threads
// running as they were.
#include "support/LogCapture.h"
#include "support/SchedulingRecorder.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vux
{
namespace
{
using Role = RealtimePriority::Role;

TEST (RealtimePriority, AGrantedThreadRunsFifoBelowJackClientsAndWhatItStartsRunsNormally)
{
    test::LogCapture log;
    test::SchedulingRecorder system (false);
    bool granted = false;
    test::ThreadScheduling asked, started;

    std::thread ([&]
    {
        granted = RealtimePriority::requestForThisThread (Role::midiInput);
        asked = test::ThreadScheduling::ofThisThread();
        std::thread ([&] { started = test::ThreadScheduling::ofThisThread(); }).join();
    }).join();

    if (! granted)
    {
        // A system without rtprio for this user: the thread stays as it was, and says so.
        EXPECT_FALSE (asked.isRealtime());
        EXPECT_EQ (test::countRefusalLines (log.getLines()), 1);
        return;
    }

    EXPECT_EQ (asked.policy, SCHED_FIFO);
    EXPECT_EQ (asked.priority, RealtimePriority::getPriority (Role::midiInput));
    EXPECT_LT (asked.priority, 5) << "JACK's client audio threads run at 5 under its default server priority of 10";
    EXPECT_EQ (started.policy, SCHED_OTHER) << "a thread or program started from it begins at normal priority";
    EXPECT_EQ (test::countRefusalLines (log.getLines()), 0);
}

TEST (RealtimePriority, RefusalsAreLoggedOnceNamingTheFirstAndEachThreadAsksOnce)
{
    test::LogCapture log;
    test::SchedulingRecorder refusing (true);
    const auto before = test::ThreadScheduling::ofThisThread();

    std::thread ([] { EXPECT_FALSE (RealtimePriority::requestForThisThread (Role::scriptCallbacks)); }).join();
    std::thread ([] { EXPECT_FALSE (RealtimePriority::requestForThisThread (Role::oscReceive)); }).join();

    // A thread the class library makes asks on its first message only, however many follow.
    int messagesHandled = 0;

    std::thread ([&]
    {
        for (int i = 0; i < 3; ++i)
        {
            RealtimePriority::requestOncePerThread (Role::midiInput);
            ++messagesHandled;
        }
    }).join();

    std::thread ([] { RealtimePriority::requestOncePerThread (Role::midiInput); }).join();

    EXPECT_EQ (messagesHandled, 3);
    EXPECT_EQ (refusing.getRequests (Role::midiInput).size(), 2u) << "once per thread";
    EXPECT_EQ (refusing.getRequests().size(), 4u);

    for (const auto& request : refusing.getRequests())
    {
        EXPECT_EQ (request.priorityAsked, RealtimePriority::getPriority (request.role));
        EXPECT_FALSE (request.after.isRealtime());
    }

    const auto lines = log.getLines();
    ASSERT_EQ (test::countRefusalLines (lines), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("for the script callback thread (Operation not permitted)"));

    const auto after = test::ThreadScheduling::ofThisThread();
    EXPECT_EQ (after.policy, before.policy) << "the asking threads' refusals touch no other thread";
    EXPECT_EQ (after.priority, before.priority);
}

TEST (RealtimePriority, TheSystemsOwnRefusalLeavesTheThreadAsItWasAndIsLoggedOnce)
{
    // A child process without rtprio in its limits and without root's right to ignore them,
    // as a musician's account is before the system is set up for JACK.
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        const rlimit none { 0, 0 };

        if (setrlimit (RLIMIT_RTPRIO, &none) != 0 || (geteuid() == 0 && setuid (65534) != 0))
            _exit (10);

        test::LogCapture log;
        test::SchedulingRecorder system (false);
        const auto before = test::ThreadScheduling::ofThisThread();
        const auto granted = RealtimePriority::requestForThisThread (Role::oscReceive);
        const auto grantedLater = RealtimePriority::requestForThisThread (Role::scriptCallbacks);
        const auto after = test::ThreadScheduling::ofThisThread();

        if (granted || grantedLater)
            _exit (11);

        if (after.policy != before.policy || after.priority != before.priority)
            _exit (12);

        _exit (test::countRefusalLines (log.getLines()) == 1 && system.getRequests()[0].error == EPERM ? 0 : 13);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "10: limits not set, 11: granted, 12: scheduling changed, 13: not logged once";
}

} // namespace
} // namespace vux
