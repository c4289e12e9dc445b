#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace vux
{

/** Hands MIDI messages from any number of threads (the MIDI input thread, the audio
    thread) to the message thread without locking or allocating on the producers' side.

    The slots are fixed-size records made when the queue is built. A producer claims a slot
    with one compare-and-swap and publishes it with a release store; the one consumer takes
    the published slots in order. When every slot is taken the message is dropped and
    counted. A message longer than a record (a long system exclusive dump) keeps its first
    bytes; a source name longer than a record keeps its first characters.
*/
class MidiMonitorQueue
{
public:
    static constexpr int maxMessageBytes = 128;
    static constexpr int maxSourceBytes = 64;

    struct Record
    {
        double timeStamp = 0.0;
        int size = 0;
        juce::uint8 data[maxMessageBytes] {};
        char source[maxSourceBytes] {};
    };

    /** Capacity in records, rounded up to a power of two. */
    explicit MidiMonitorQueue (int capacity = 1024);
    ~MidiMonitorQueue();

    /** Producer, any thread: false (and counted) when the queue is full. */
    bool push (const juce::String& source, const juce::uint8* data, int size, double timeStamp) noexcept;

    /** Consumer: hands every waiting record, oldest first, to handler (const Record&) and
        returns how many there were. */
    template <typename Handler>
    int popAll (Handler&& handler)
    {
        int count = 0;

        while (auto* record = front())
        {
            handler (*record);
            popFront();
            ++count;
        }

        return count;
    }

    /** Consumer: forgets every waiting record. */
    void discardAll() noexcept;

    int getCapacity() const noexcept     { return (int) (mask + 1); }
    int getNumDropped() const noexcept   { return dropped.load (std::memory_order_relaxed); }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Record record;
    };

    const Record* front() const noexcept;
    void popFront() noexcept;

    std::unique_ptr<Slot[]> slots;
    size_t mask = 0;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) size_t dequeuePosition = 0;
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMonitorQueue)
};

} // namespace vux
