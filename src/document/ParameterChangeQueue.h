#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vux
{

/** Plug-in parameter changes on their way from the thread that reports them (the audio
    thread among others) to the message thread.

    Any number of threads may push at once: a push takes a place in a preallocated ring with
    one atomic exchange, never locks, never allocates and never waits. Should the ring be
    full (the message thread stalled for a long while), the change is kept in the parameter's
    own slot instead, which holds its latest value, so every parameter's last value still
    arrives. The message thread drains it all in the order the changes were reported.

    A push wakes the message thread through a wake-up that all queues share (an event counter,
    never a posted message), unless a delivery is already due; nothing runs while nothing is
    pushed. The owner may also trigger its own update for changes pushed on the message
    thread.
*/
class ParameterChangeQueue
{
public:
    /** Who empties the queue on the message thread. */
    class Consumer
    {
    public:
        virtual ~Consumer() = default;
        virtual void deliverParameterChanges() = 0;
    };

    /** A ring of `capacity` changes (rounded up to a power of two) and one overflow slot
        for each of `numParameters` parameters. Message thread. */
    ParameterChangeQueue (Consumer& consumer, int numParameters, int capacity = defaultCapacity);
    ~ParameterChangeQueue();

    static constexpr int defaultCapacity = 1024;

    /** Any thread; no lock, no allocation. A change of a parameter beyond the overflow slots
        is lost when the ring is full. The source is an opaque tag handed on with the change;
        a change kept in an overflow slot loses it (0 is handed instead). */
    void push (int parameterIndex, float value, juce::uint32 source = 0) noexcept;

    /** Message thread: hands every change waiting, oldest first, to fn (index, value, source),
        again and again until none is left; returns how many were handed. */
    template <typename Function>
    int drain (Function&& fn)
    {
        // A change handed on may lead back here; the outer drain takes what came meanwhile.
        if (draining)
            return 0;

        const juce::ScopedValueSetter<bool> busy (draining, true);
        int handed = 0;

        for (int pass = 0; pass < maxPassesPerDrain && collect(); ++pass)
            for (const auto& change : batch)
            {
                fn (change.index, change.value, change.source);
                ++handed;
            }

        return handed;
    }

    /** Asks for a delivery on the message thread even with nothing queued (the owner has
        news of its own). Any thread; no lock, no allocation. */
    void requestDelivery() noexcept;

    /** Whether anything waits; any thread (a change still being written counts). */
    bool hasPendingChanges() const noexcept;

    /** Free places in the ring right now; any thread. */
    int getFreeSpace() const noexcept;

    int getCapacity() const noexcept                         { return (int) mask + 1; }

    /** How many changes had to go to the overflow slots so far. */
    juce::uint32 getNumOverflows() const noexcept            { return numOverflows.load(); }

private:
    struct Change
    {
        juce::uint64 order = 0;
        int index = 0;
        float value = 0.0f;
        juce::uint32 source = 0;
    };

    struct Cell
    {
        std::atomic<size_t> turn { 0 };
        Change change;
    };

    bool collect();
    bool tryPushToRing (const Change& change) noexcept;
    void keepInSlot (const Change& change) noexcept;

    // Changes pushed while a drain runs are taken in the same drain, up to this many rounds.
    static constexpr int maxPassesPerDrain = 64;

    Consumer& consumer;
    std::unique_ptr<Cell[]> cells;
    size_t mask = 0;
    std::atomic<size_t> writePosition { 0 };
    std::atomic<size_t> readPosition { 0 };   // written by the message thread only

    // Per parameter: the order's low 32 bits and the value, packed; 0 when empty.
    std::unique_ptr<std::atomic<juce::uint64>[]> overflowSlots;
    int numOverflowSlots = 0;
    std::atomic<bool> overflowed { false };
    std::atomic<bool> deliveryRequested { false };
    std::atomic<juce::uint32> numOverflows { 0 };

    std::atomic<juce::uint64> nextOrder { 1 };
    std::vector<Change> batch;
    bool draining = false;

    class Deliverer;
    std::shared_ptr<Deliverer> deliverer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeQueue)
};

} // namespace vux
