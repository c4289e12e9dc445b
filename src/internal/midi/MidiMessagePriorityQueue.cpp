#include "internal/midi/MidiMessagePriorityQueue.h"

#include <cmath>

namespace vux
{

MidiMessagePriorityQueue::MidiMessagePriorityQueue (int capacity)
    : slots ((size_t) juce::jmax (1, capacity))
{
    heap.reserve (slots.size());
    run.resize (slots.size());
    freeSlots.reserve (slots.size());
    heldSlots.reserve (slots.size());

    for (auto index = (int) slots.size(); --index >= 0;)
        freeSlots.push_back (index);
}

MidiMessagePriorityQueue::~MidiMessagePriorityQueue() = default;

juce::MidiMessage MidiMessagePriorityQueue::Entry::toMessage() const
{
    return juce::MidiMessage (data, size, dueTime);
}

bool MidiMessagePriorityQueue::push (const juce::MidiMessage& message, double dueTimeMs, juce::uint8 flag)
{
    return push (message.getRawData(), message.getRawDataSize(), dueTimeMs, flag);
}

bool MidiMessagePriorityQueue::push (const juce::uint8* data, int size, double dueTimeMs, juce::uint8 flag)
{
    // A due time that is no finite number cannot be ordered against the others.
    if (data == nullptr || size <= 0 || size > maxMessageBytes || ! std::isfinite (dueTimeMs))
    {
        ++dropped;
        return false;
    }

    // Storage for a long message is made before the lock is taken, so the consumer never
    // finds the lock held across an allocation; a slot's old, smaller storage is freed
    // only once the lock has been let go.
    juce::HeapBlock<juce::uint8> spare;

    if (size > inlineBytes)
        spare.malloc ((size_t) size);

    const PriorityInheritingLock::ScopedLockType sl (lock);

    if (freeSlots.empty())
    {
        ++dropped;
        return false;
    }

    const auto index = freeSlots.back();
    freeSlots.pop_back();
    auto& slot = slots[(size_t) index];

    if (size > inlineBytes)
    {
        if (slot.heapCapacity < size)
        {
            slot.heapData.swapWith (spare);
            slot.heapCapacity = size;
        }

        std::memcpy (slot.heapData.get(), data, (size_t) size);
    }
    else
    {
        std::memcpy (slot.inlineData, data, (size_t) size);
    }

    slot.size = size;
    slot.flag = flag;

    if (runSize == 0 || run[runIndex (runSize - 1)].dueTime <= dueTimeMs)
    {
        run[runIndex (runSize)] = { dueTimeMs, index };
        ++runSize;
    }
    else
    {
        heap.push_back ({ dueTimeMs, index });
        siftUp (heap.size() - 1);
    }

    return true;
}

MidiMessagePriorityQueue::PopResult MidiMessagePriorityQueue::popDue (double nowMs, Entry& entry)
{
    int numTaken = 0;
    return popDue (nowMs, &entry, 1, numTaken);
}

MidiMessagePriorityQueue::PopResult MidiMessagePriorityQueue::popDue (double nowMs, Entry* entries, int maxEntries, int& numTaken)
{
    numTaken = 0;
    const PriorityInheritingLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
        return PopResult::busy;

    releaseHeldSlots();
    int taken = 0;

    while (taken < maxEntries && isFrontDue (nowMs))
        takeFront (entries[taken++]);

    numTaken = taken;
    return taken > 0 ? PopResult::popped : PopResult::nothingDue;
}

bool MidiMessagePriorityQueue::isFrontDue (double nowMs) const noexcept
{
    return runSize + heap.size() > 0 && (isRunFirst() ? run[runStart] : heap.front()).dueTime <= nowMs;
}

void MidiMessagePriorityQueue::takeFront (Entry& entry) noexcept
{
    Waiting front {};

    if (isRunFirst())
    {
        front = run[runStart];
        runStart = runIndex (1);
        --runSize;
    }
    else
    {
        front = heap.front();
        removeHeapFront();
    }

    // The consumer reads the slot after the lock is gone; it stays out of the free list
    // until the consumer's next call.
    heldSlots.push_back (front.slot);
    const auto& slot = slots[(size_t) front.slot];
    entry.data = slot.getData();
    entry.size = slot.size;
    entry.dueTime = front.dueTime;
    entry.flag = slot.flag;
}

void MidiMessagePriorityQueue::clear()
{
    const PriorityInheritingLock::ScopedLockType sl (lock);

    for (const auto& waiting : heap)
        freeSlots.push_back (waiting.slot);

    for (size_t i = 0; i < runSize; ++i)
        freeSlots.push_back (run[runIndex (i)].slot);

    heap.clear();
    runStart = runSize = 0;
}

int MidiMessagePriorityQueue::getNumWaiting() const
{
    const PriorityInheritingLock::ScopedLockType sl (lock);
    return (int) (heap.size() + runSize);
}

bool MidiMessagePriorityQueue::isRunFirst() const noexcept
{
    return runSize > 0 && (heap.empty() || run[runStart].dueTime <= heap.front().dueTime);
}

void MidiMessagePriorityQueue::releaseHeldSlots() noexcept
{
    // Both lists have room for every slot, so neither push allocates.
    freeSlots.insert (freeSlots.end(), heldSlots.begin(), heldSlots.end());
    heldSlots.clear();
}

void MidiMessagePriorityQueue::siftUp (size_t position) noexcept
{
    // An entry rises only above a parent that is due strictly later.
    const auto rising = heap[position];

    while (position > 0)
    {
        const auto parent = (position - 1) / 2;

        if (! (rising.dueTime < heap[parent].dueTime))
            break;

        heap[position] = heap[parent];
        position = parent;
    }

    heap[position] = rising;
}

void MidiMessagePriorityQueue::removeHeapFront() noexcept
{
    const auto last = heap.back();
    heap.pop_back();

    if (heap.empty())
        return;

    // The hole at the front sinks to a leaf by way of the earlier child (the left one when
    // both are due at the same time), then the last entry fills it and rises as far as it
    // must: one comparison per level on the way down, where sinking the last entry from
    // the front would need two.
    const auto size = heap.size();
    size_t position = 0;

    // Where both children exist the choice is made without a branch: the due times of a
    // busy queue are random to the branch predictor.
    for (auto left = (size_t) 1; left + 1 < size; left = 2 * position + 1)
    {
        const auto child = left + (size_t) (heap[left + 1].dueTime < heap[left].dueTime);
        heap[position] = heap[child];
        position = child;
    }

    if (const auto left = 2 * position + 1; left < size)
    {
        heap[position] = heap[left];
        position = left;
    }

    heap[position] = last;
    siftUp (position);
}

} // namespace vux
