#include "app/RealtimeSnapshot.h"

#include <mutex>
#include <thread>

namespace vux
{

std::atomic<int> SnapshotReaders::currentGeneration { 0 };
std::atomic<int> SnapshotReaders::readers[2] { { 0 }, { 0 } };

namespace
{
// Trivially initialised, so it costs a reader nothing on first use in a thread.
thread_local int readsOnThisThread = 0;
} // namespace

SnapshotReaders::ScopedRead::ScopedRead() noexcept
    : generation (currentGeneration.load())
{
    // Sequentially consistent: the count is visible before the reader loads any pointer, so
    // a writer that finds the count at zero after its swap knows the reader sees the swap.
    readers[generation].fetch_add (1);
    ++readsOnThisThread;
}

SnapshotReaders::ScopedRead::~ScopedRead() noexcept
{
    --readsOnThisThread;
    readers[generation].fetch_sub (1);
}

void SnapshotReaders::synchronize() noexcept
{
    // Waiting for a read of this very thread would never end.
    jassert (readsOnThisThread == 0);

    // One writer at a time; readers never take this lock.
    static std::mutex writerLock;
    const std::lock_guard<std::mutex> lock (writerLock);

    // A reader counts itself before it loads a pointer and stays counted until it is done,
    // so once each of the two counters has been seen at zero after the swap, no reader can
    // hold the old object. New reads go to the other counter while one drains, so a steady
    // stream of reads never keeps the writer waiting. (A reader that picked its counter just
    // before a flip may still land in the draining one; it loads its pointer after the swap.)
    for (int phase = 0; phase < 2; ++phase)
    {
        const auto draining = currentGeneration.load();
        currentGeneration.store (1 - draining);

        for (int spins = 0; readers[draining].load() != 0; ++spins)
            if (spins > 64)
                std::this_thread::yield();
    }
}

} // namespace vux
