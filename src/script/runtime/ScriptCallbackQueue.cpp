/*
 * Passes records through a ring of cells, using each cell's sequence number to tell whose turn it
 * is. For position p, a sequence of p means free, p + 1 means filled, and p + capacity means
 * emptied for the next lap. Producers compete for positions by compare-and-exchange, while the
 * lone consumer simply advances its own.
 */
#include "script/runtime/ScriptCallbackQueue.h"

namespace vux
{

namespace
{
    size_t roundUpToPowerOfTwo (size_t n)
    {
        // With a single cell, filled (p + 1) would look the same as free for the next position.
        size_t p = 2;

        while (p < n)
            p <<= 1;

        return p;
    }
} // namespace

ScriptCallbackQueue::ScriptCallbackQueue (size_t capacity)
    : mask (roundUpToPowerOfTwo (capacity) - 1)
{
    cells = std::make_unique<Cell[]> (mask + 1);

    for (size_t i = 0; i <= mask; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

ScriptCallbackQueue::~ScriptCallbackQueue() = default;

bool ScriptCallbackQueue::push (const ScriptCallbackRecord& record)
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);
    Cell* cell = nullptr;

    for (;;)
    {
        cell = &cells[position & mask];
        const auto sequence = cell->sequence.load (std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);

        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    cell->record = record;
    // Release pairs with the acquire in pop, so the consumer sees the whole record once it sees
    // this number.
    cell->sequence.store (position + 1, std::memory_order_release);
    return true;
}

bool ScriptCallbackQueue::pop (ScriptCallbackRecord& record)
{
    const auto position = dequeuePosition.load (std::memory_order_relaxed);
    auto& cell = cells[position & mask];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);

    // A slot claimed but not yet filled also ends here, holding back later records so that order
    // is kept.
    if (static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position + 1) < 0)
        return false;

    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    record = cell.record;

    // Leave the slot with a short message, so that a producer's later copy into it never has to
    // free separate bytes on the producer's thread.
    cell.record.clearMidiMessage();
    cell.record.ownedObject = nullptr;   // the popped record owns it now
    // With 4 cells, popping position 5 stores 5 + 3 + 1 = 9, the next position that maps to cell
    // 1.
    cell.sequence.store (position + mask + 1, std::memory_order_release);
    return true;
}

} // namespace vux
