#pragma once

#include "script/runtime/ScriptCallbackQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <semaphore.h>

namespace vux
{

/** The thread on which every script callback of every rackspace runs, one at a time, in the order
    in which they were queued. Queueing is lock-free and allocation-free, so any thread, the audio
    thread included, may queue; the queue is bounded and a full queue drops the new callback and
    counts it (the count is reported in the script log by the scheduler thread).

    The program's scheduler is made by the show as it starts (getInstance); tests may make their
    own, which then serves in its place while it lives. Compiling, unloading or deactivating a
    rackspace drops only its own engine's waiting callbacks (RuntimeEngine::discardQueuedCallbacks),
    so another rackspace's note-offs still run; ClearQueue drops every engine's. */
class ScriptCallbackScheduler : public juce::Thread
{
public:
    static constexpr int defaultQueueCapacity = 4096;

    /** Starts the thread. A scheduler made while none serves becomes the process-wide instance. */
    explicit ScriptCallbackScheduler (int queueCapacity = defaultQueueCapacity);

    /** Asks the thread to end and waits up to 500 ms for it; waiting callbacks are dropped. */
    ~ScriptCallbackScheduler() override;

    /** The process-wide scheduler: the one serving now, else the program's own, made on first
        use. */
    static ScriptCallbackScheduler* getInstance() noexcept;

    /** Queues a record; false when it was refused (suspended, or the queue is full). Callable from
        any thread; never blocks and never allocates. */
    bool Schedule (ScriptCallbackRecord record);

    /** Queues a plain closure. */
    bool scheduleClosure (ScriptCallbackRecord::ClosureFunction function, void* context);

    /** Drops every waiting callback of every engine without running it; with suspend set, also
        refuses new callbacks until setSuspended (false). A running callback is not affected. */
    void ClearQueue (bool suspend);

    void setSuspended (bool shouldBeSuspended) noexcept;
    bool isSuspended() const noexcept { return suspended.load(); }

    /** Callbacks refused because the queue was full, since the scheduler was made. */
    uint64_t getNumDropped() const noexcept { return numDropped.load(); }

    int getQueueCapacity() const noexcept { return static_cast<int> (queue.getCapacity()); }

    void run() override;

private:
    void runRecord (ScriptCallbackRecord& record);
    void reportDrops();
    void wake() noexcept;
    void waitForWork();

    ScriptCallbackQueue queue;
    sem_t wakeUp;
    std::atomic<bool> sleeping { false };
    std::atomic<bool> suspended { false };
    std::atomic<uint32_t> epoch { 0 };
    std::atomic<uint64_t> numDropped { 0 };
    uint64_t numDropsReported = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptCallbackScheduler)
};

} // namespace vux
