/*
 * Implements a bounded ring buffer in which each slot's sequence number tells whose turn it is.
 * For position p, a sequence of p means free to write, p + 1 means ready to read, and reading sets
 * it to p + capacity for the next lap. Producers compete for enqueuePosition; dequeuePosition is a
 * plain number because a single consumer owns it.
 */
#include "ui/tools/MidiMonitorQueue.h"

#include <cstring>

namespace vux
{

MidiMonitorQueue::MidiMonitorQueue (int capacity)
{
    size_t size = 2;

    // A capacity of 1000 becomes 1024 slots with mask 1023, so position & mask wraps round the
    // ring.
    while (size < (size_t) juce::jmax (2, capacity))
        size <<= 1;

    slots = std::make_unique<Slot[]> (size);
    mask = size - 1;

    for (size_t i = 0; i < size; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

MidiMonitorQueue::~MidiMonitorQueue() = default;

bool MidiMonitorQueue::push (const juce::String& source, const juce::uint8* data, int size, double timeStamp) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);
    Slot* slot = nullptr;

    for (;;)
    {
        slot = &slots[position & mask];
        const auto sequence = slot->sequence.load (std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        // With 4 slots, position 5 looks at slot 1: sequence 5 is free, 2 still holds the record
        // of position 1 (full), and 6 was filled by another producer, so the position is read
        // again.
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    auto& record = slot->record;
    record.timeStamp = timeStamp;
    record.size = juce::jlimit (0, maxMessageBytes, size);

    if (data != nullptr && record.size > 0)
        std::memcpy (record.data, data, (size_t) record.size);

    // Stops at a character boundary and always terminates; never allocates.
    source.copyToUTF8 (record.source, (size_t) maxSourceBytes);

    slot->sequence.store (position + 1, std::memory_order_release);
    return true;
}

const MidiMonitorQueue::Record* MidiMonitorQueue::front() const noexcept
{
    const auto& slot = slots[dequeuePosition & mask];

    // A slot claimed but not yet published stops the consumer here, even if later ones are ready,
    // which keeps the order.
    if (slot.sequence.load (std::memory_order_acquire) != dequeuePosition + 1)
        return nullptr;

    return &slot.record;
}

void MidiMonitorQueue::popFront() noexcept
{
    // Producers may overwrite the record from here on, so popAll runs its handler first.
    slots[dequeuePosition & mask].sequence.store (dequeuePosition + mask + 1, std::memory_order_release);
    ++dequeuePosition;
}

void MidiMonitorQueue::discardAll() noexcept
{
    while (front() != nullptr)
        popFront();
}

} // namespace vux
