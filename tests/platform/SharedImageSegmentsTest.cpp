// A process that made shared segments (as the class library does for its window images) and
// ends at once: what it marks on its way out goes, what it does not stays behind.
#include "platform/SharedImageSegments.h"

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vux
{
namespace
{
/** Runs a child that makes two attached segments, marks its own for removal when asked and
    ends without detaching; returns its process id once it has ended. */
pid_t runChildThatEndsAtOnce (bool releaseOnTheWayOut)
{
    const auto child = fork();

    if (child == 0)
    {
        // The number may have been another process's which left segments behind: they are
        // not this child's to count.
        SharedImageSegments::releaseAllOfThisProcess();

        for (int i = 0; i < 2; ++i)
        {
            const auto id = shmget (IPC_PRIVATE, 64 * 1024, IPC_CREAT | 0600);

            if (id < 0 || shmat (id, nullptr, 0) == reinterpret_cast<void*> (-1))
                _exit (2);
        }

        if (releaseOnTheWayOut && SharedImageSegments::releaseAllOfThisProcess() != 2)
            _exit (3);

        _exit (0);
    }

    int status = -1;
    waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "child status " << status;
    return child;
}

TEST (SharedImageSegments, WhatAProcessMarksOnItsWayOutGoesWithItAndTheRestStays)
{
    const struct { bool release; int left; } cases[] = { { true, 0 }, { false, 2 } };

    for (const auto& c : cases)
    {
        const auto child = runChildThatEndsAtOnce (c.release);
        EXPECT_EQ (SharedImageSegments::countOfProcess (child), c.left) << "released: " << c.release;
        SharedImageSegments::releaseAllOfProcess (child);
    }
}

TEST (SharedImageSegments, ReleasingLeavesOtherProcessesSegmentsAlone)
{
    const auto id = shmget (IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE (id, 0);

    runChildThatEndsAtOnce (true);

    shmid_ds descriptor {};
    EXPECT_EQ (shmctl (id, IPC_STAT, &descriptor), 0) << "a segment of this process was removed by the child";
    EXPECT_EQ (descriptor.shm_perm.mode & SHM_DEST, 0u);
    shmctl (id, IPC_RMID, nullptr);
}

} // namespace
} // namespace vux
