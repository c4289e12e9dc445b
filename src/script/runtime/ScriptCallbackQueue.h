#pragma once

#include "script/runtime/ScriptCallbackRecord.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace vux
{

/** A bounded first-in, first-out queue of callback records for many producers and one consumer.
    Pushing takes no lock and never allocates (the slots are made up front), so the audio thread
    may push; a full queue refuses the record. */
class ScriptCallbackQueue
{
public:
    /** The capacity is rounded up to a power of two. */
    explicit ScriptCallbackQueue (size_t capacity);
    ~ScriptCallbackQueue();

    /** False when the queue is full. */
    bool push (const ScriptCallbackRecord& record);

    /** Takes the oldest record; false when there is none ready. Consumer thread only. */
    bool pop (ScriptCallbackRecord& record);

    size_t getCapacity() const noexcept { return mask + 1; }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        ScriptCallbackRecord record;
    };

    std::unique_ptr<Cell[]> cells;
    const size_t mask;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (ScriptCallbackQueue)
};

} // namespace vux
