#include "internal/midi/MidiMessagePriorityQueue.h"

namespace vux
{

MidiMessagePriorityQueue::MidiMessagePriorityQueue (int capacity)
    : slots ((size_t) juce::jmax (1, capacity))
{
    heap.reserve (slots.size());
    freeSlots.reserve (slots.size());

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
    if (data == nullptr || size <= 0 || size > maxMessageBytes)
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

    const juce::ScopedLock sl (lock);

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
    slot.dueTime = dueTimeMs;
    slot.flag = flag;

    heap.push_back (index);
    siftUp (heap.size() - 1);
    return true;
}

MidiMessagePriorityQueue::PopResult MidiMessagePriorityQueue::popDue (double nowMs, Entry& entry)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return PopResult::busy;

    releaseHeldSlot();

    if (heap.empty() || slots[(size_t) heap.front()].dueTime > nowMs)
        return PopResult::nothingDue;

    const auto index = heap.front();
    heap.front() = heap.back();
    heap.pop_back();

    if (! heap.empty())
        siftDown (0);

    // The consumer reads the slot after the lock is gone; it stays out of the free list
    // until the consumer's next call.
    heldSlot = index;
    const auto& slot = slots[(size_t) index];
    entry.data = slot.getData();
    entry.size = slot.size;
    entry.dueTime = slot.dueTime;
    entry.flag = slot.flag;
    return PopResult::popped;
}

void MidiMessagePriorityQueue::clear()
{
    const juce::ScopedLock sl (lock);

    for (auto index : heap)
        freeSlots.push_back (index);

    heap.clear();
}

int MidiMessagePriorityQueue::getNumWaiting() const
{
    const juce::ScopedLock sl (lock);
    return (int) heap.size();
}

void MidiMessagePriorityQueue::releaseHeldSlot() noexcept
{
    if (heldSlot >= 0)
        freeSlots.push_back (std::exchange (heldSlot, -1));
}

bool MidiMessagePriorityQueue::isDueBefore (int slotA, int slotB) const noexcept
{
    return slots[(size_t) slotA].dueTime < slots[(size_t) slotB].dueTime;
}

void MidiMessagePriorityQueue::siftUp (size_t position) noexcept
{
    // An entry rises only above a parent that is due strictly later.
    while (position > 0)
    {
        const auto parent = (position - 1) / 2;

        if (! isDueBefore (heap[position], heap[parent]))
            break;

        std::swap (heap[position], heap[parent]);
        position = parent;
    }
}

void MidiMessagePriorityQueue::siftDown (size_t position) noexcept
{
    for (;;)
    {
        const auto left = 2 * position + 1;

        if (left >= heap.size())
            break;

        // Towards the earlier child; the left one when both are due at the same time.
        auto child = left;

        if (left + 1 < heap.size() && isDueBefore (heap[left + 1], heap[left]))
            child = left + 1;

        if (! isDueBefore (heap[child], heap[position]))
            break;

        std::swap (heap[position], heap[child]);
        position = child;
    }
}

} // namespace vux
