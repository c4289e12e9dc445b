/*
 * Finds the System V shared memory segments a process created by walking the system's whole table
 * and comparing creator process ids, then marks them for removal or counts them. No list is kept,
 * so each call works from the table as it stands.
 */
#include "platform/SharedImageSegments.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace vux
{

namespace
{
/** Calls visit (segment id, descriptor) for every System V segment the system lists. */
template <typename Visit>
void forEachSegment (Visit&& visit) noexcept
{
    shm_info info {};
    // The result is the highest index in use, not a count, hence the <= below; a failure gives -1
    // and the loop does not run.
    const auto highestIndex = shmctl (0, SHM_INFO, reinterpret_cast<shmid_ds*> (&info));

    for (int index = 0; index <= highestIndex; ++index)
    {
        shmid_ds descriptor {};
        // SHM_STAT takes a table index and returns the segment's id; an unused slot or an
        // unreadable segment gives -1 and is skipped.
        const auto id = shmctl (index, SHM_STAT, &descriptor);

        if (id >= 0)
            visit (id, descriptor);
    }
}
} // namespace

int SharedImageSegments::releaseAllOfThisProcess() noexcept
{
    return releaseAllOfProcess (getpid());
}

int SharedImageSegments::releaseAllOfProcess (int processId) noexcept
{
    int released = 0;

    forEachSegment ([&] (int id, const shmid_ds& descriptor)
    {
        // shm_cpid is the creator, so segments the process merely attached to are left alone. A
        // segment whose removal is refused is not counted.
        if (descriptor.shm_cpid == processId && shmctl (id, IPC_RMID, nullptr) == 0)
            ++released;
    });

    return released;
}

int SharedImageSegments::countOfProcess (int processId) noexcept
{
    int count = 0;

    forEachSegment ([&] (int, const shmid_ds& descriptor)
    {
        if (descriptor.shm_cpid == processId)
            ++count;
    });

    return count;
}

} // namespace vux
