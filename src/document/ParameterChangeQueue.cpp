#include "document/ParameterChangeQueue.h"

#include "platform/MessageThreadWakeup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>

namespace vux
{

/** Empties, on the message thread, the queues that other threads pushed to. One wake-up
    serves every queue, so a reporting thread never has to post a message, and it is woken
    once for all the pushes that come before the message thread answers. */
class ParameterChangeQueue::Deliverer : public std::enable_shared_from_this<Deliverer>
{
public:
    static std::shared_ptr<Deliverer> getShared()
    {
        auto& weak = sharedInstance();
        auto deliverer = weak.lock();

        if (deliverer == nullptr)
        {
            deliverer = std::make_shared<Deliverer>();
            weak = deliverer;
        }

        return deliverer;
    }

    void add (ParameterChangeQueue* queue)      { queues.addIfNotAlreadyThere (queue); }
    void remove (ParameterChangeQueue* queue)   { queues.removeFirstMatchingValue (queue); }

    /** Any thread. */
    void wake() noexcept
    {
        if (! deliveryDue.exchange (true))
            wakeup.wake();
    }

private:
    static std::weak_ptr<Deliverer>& sharedInstance()
    {
        static std::weak_ptr<Deliverer> instance;
        return instance;
    }

    void deliver()
    {
        // A delivery may end other queues (a widget told a value can delete widgets), this
        // one among them with the last queue.
        const auto keepAlive = shared_from_this();
        const auto current = queues;

        // Cleared before looking, so that a push meanwhile wakes the thread again.
        deliveryDue.store (false);

        for (auto* queue : current)
            if (queues.contains (queue) && (queue->deliveryRequested.exchange (false) || queue->hasPendingChanges()))
                queue->consumer.deliverParameterChanges();
    }

    juce::Array<ParameterChangeQueue*> queues;
    std::atomic<bool> deliveryDue { false };
    MessageThreadWakeup wakeup { [this] { deliver(); } };
};

//==============================================================================
namespace
{
// An overflow slot packs the low 31 bits of its change's order, a bit that marks it as
// taken, and the value's 32 bits into one atomic word.
constexpr juce::uint64 orderMask = 0x7fffffffu;

juce::uint64 packSlot (juce::uint64 order, float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((order & orderMask) << 33) | ((juce::uint64) 1 << 32) | bits;
}

juce::uint32 orderInSlot (juce::uint64 packed) noexcept
{
    return (juce::uint32) (packed >> 33);
}

float valueInSlot (juce::uint64 packed) noexcept
{
    const auto bits = (juce::uint32) (packed & 0xffffffffu);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** a comes after b, counting in 31 bits that wrap. */
bool isLater (juce::uint32 a, juce::uint32 b) noexcept
{
    return (juce::int32) ((a - b) << 1) > 0;
}

size_t ringSizeFor (int capacity)
{
    size_t size = 2;

    while (size < (size_t) juce::jmax (2, capacity))
        size <<= 1;

    return size;
}
} // namespace

ParameterChangeQueue::ParameterChangeQueue (Consumer& owner, int numParameters, int capacity)
    : consumer (owner),
      cells (std::make_unique<Cell[]> (ringSizeFor (capacity))),
      mask (ringSizeFor (capacity) - 1),
      overflowSlots (std::make_unique<std::atomic<juce::uint64>[]> ((size_t) juce::jmax (1, numParameters))),
      numOverflowSlots (juce::jmax (0, numParameters)),
      deliverer (Deliverer::getShared())
{
    for (size_t i = 0; i <= mask; ++i)
        cells[i].turn.store (i, std::memory_order_relaxed);

    for (int i = 0; i < juce::jmax (1, numParameters); ++i)
        overflowSlots[(size_t) i].store (0, std::memory_order_relaxed);

    batch.reserve (mask + 1 + (size_t) numOverflowSlots);
    deliverer->add (this);
}

ParameterChangeQueue::~ParameterChangeQueue()
{
    deliverer->remove (this);
}

void ParameterChangeQueue::requestDelivery() noexcept
{
    deliveryRequested.store (true);
    deliverer->wake();
}

//==============================================================================
void ParameterChangeQueue::push (int parameterIndex, float value, juce::uint32 source) noexcept
{
    const Change change { nextOrder.fetch_add (1), parameterIndex, value, source };

    if (! tryPushToRing (change))
        keepInSlot (change);

    deliverer->wake();
}

bool ParameterChangeQueue::tryPushToRing (const Change& change) noexcept
{
    // Each cell's turn says which lap of the ring may write it next; a writer claims its
    // position with one compare-and-swap and hands the cell to the reader by its turn.
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto turn = cell.turn.load (std::memory_order_acquire);
        const auto lag = (std::ptrdiff_t) turn - (std::ptrdiff_t) position;

        if (lag == 0)
        {
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.change = change;
                cell.turn.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false;
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed);
        }
    }
}

void ParameterChangeQueue::keepInSlot (const Change& change) noexcept
{
    if (! juce::isPositiveAndBelow (change.index, numOverflowSlots))
        return;

    auto& slot = overflowSlots[(size_t) change.index];
    const auto packed = packSlot (change.order, change.value);
    auto held = slot.load();

    // Only a later change replaces what the slot holds.
    while (held == 0 || isLater ((juce::uint32) (change.order & orderMask), orderInSlot (held)))
        if (slot.compare_exchange_weak (held, packed))
            break;

    numOverflows.fetch_add (1, std::memory_order_relaxed);
    overflowed.store (true, std::memory_order_release);
}

bool ParameterChangeQueue::collect()
{
    batch.clear();

    auto position = readPosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];

        if (cell.turn.load (std::memory_order_acquire) != position + 1)
            break;

        batch.push_back (cell.change);
        cell.turn.store (position + mask + 1, std::memory_order_release);
        readPosition.store (++position, std::memory_order_release);
    }

    if (overflowed.exchange (false, std::memory_order_acquire))
    {
        // A slot keeps the low bits of its change's order: the whole order is the latest
        // one handed out with those low bits.
        const auto latest = nextOrder.load();

        for (int index = 0; index < numOverflowSlots; ++index)
        {
            const auto held = overflowSlots[(size_t) index].exchange (0);

            if (held == 0)
                continue;

            auto order = (latest & ~orderMask) | orderInSlot (held);

            if (order > latest)
                order -= orderMask + 1;

            // The slot has no room for the source: the latest value counts as nobody's.
            batch.push_back ({ order, index, valueInSlot (held), 0 });
        }
    }

    // Writers that raced each other may have landed out of order; the batch is delivered in
    // the order the changes were reported.
    std::stable_sort (batch.begin(), batch.end(), [] (const Change& a, const Change& b) { return a.order < b.order; });
    return ! batch.empty();
}

bool ParameterChangeQueue::hasPendingChanges() const noexcept
{
    return writePosition.load (std::memory_order_acquire) != readPosition.load (std::memory_order_acquire)
           || overflowed.load (std::memory_order_acquire);
}

int ParameterChangeQueue::getFreeSpace() const noexcept
{
    // Read from any thread: both positions only grow, the reader's at most up to the writer's.
    const auto used = writePosition.load() - readPosition.load();
    return (int) (mask + 1) - (int) juce::jmin (used, mask + 1);
}

} // namespace vux
