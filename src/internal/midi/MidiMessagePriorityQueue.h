#pragma once

#include "platform/PriorityInheritingLock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace vux
{

/** MIDI messages waiting for their moment: ordered by due time, in milliseconds of the
    high-resolution millisecond counter, each with a flag byte that the queue hands back
    untouched.

    Producers push from any thread but the audio thread. One consumer, the audio thread,
    takes out at the start of each block every entry that is due. The consumer only ever
    tries the lock: when a producer holds it, the entries simply wait for the next block.
    Taking out neither allocates nor frees: every entry's storage is made when the queue
    is built (and grown, for long system exclusive messages, by the producer that needs
    it), and an entry handed to the consumer stays its own until its next call.

    The queue holds at most `capacity` entries: a push to a full queue is dropped and
    counted, as is a message longer than maxMessageBytes or one whose due time is not a
    finite number.

    Entries mostly arrive in the order they fall due (a script schedules what comes next,
    injections are due now): those wait in an ordered run, taken out in constant time; an
    entry due before the run's last waits in a min-heap beside it. Entries due at the same
    time come out in no guaranteed order.
*/
class MidiMessagePriorityQueue
{
public:
    static constexpr int defaultCapacity = 1024;
    static constexpr int maxMessageBytes = 65535;   // the most a MIDI buffer event holds

    explicit MidiMessagePriorityQueue (int capacity = defaultCapacity);
    virtual ~MidiMessagePriorityQueue();

    /** Adds a copy of the message, due at that time. False when it was dropped. */
    bool push (const juce::MidiMessage& message, double dueTimeMs, juce::uint8 flag);
    bool push (const juce::uint8* data, int size, double dueTimeMs, juce::uint8 flag);

    /** An entry taken out by popDue(); its bytes stay valid until the next popDue(). */
    struct Entry
    {
        const juce::uint8* data = nullptr;
        int size = 0;
        double dueTime = 0.0;
        juce::uint8 flag = 0;

        /** The message with its due time as time stamp (allocates for long messages). */
        juce::MidiMessage toMessage() const;
    };

    enum class PopResult
    {
        popped,      ///< the earliest due entry is in `entry`
        nothingDue,  ///< the queue is empty or its earliest entry is due later than `nowMs`
        busy         ///< a producer holds the lock: try again at the next block
    };

    /** The consumer's step: takes out the earliest entry when it is due at `nowMs`. Call in
        a loop until it answers anything but popped; the loop's last call also gives the
        entry of the call before back to the queue. Never waits, allocates or frees. */
    PopResult popDue (double nowMs, Entry& entry);

    /** The same step for many entries under one try of the lock: takes out, in due order,
        up to maxEntries of the entries due at `nowMs` into `entries` and says how many in
        numTaken (0 unless popped). Their bytes stay valid until the next call, which gives
        them back to the queue. */
    PopResult popDue (double nowMs, Entry* entries, int maxEntries, int& numTaken);

    /** Removes every waiting entry. */
    void clear();

    int getNumWaiting() const;
    int getCapacity() const noexcept        { return (int) slots.size(); }

    /** Pushes dropped because the queue was full, the message too long or its time no number. */
    int getNumDropped() const noexcept      { return dropped.load(); }

private:
    static constexpr int inlineBytes = 16;

    struct Slot
    {
        juce::uint8 flag = 0;
        int size = 0;
        juce::uint8 inlineData[inlineBytes] {};
        juce::HeapBlock<juce::uint8> heapData;
        int heapCapacity = 0;

        const juce::uint8* getData() const noexcept { return size > inlineBytes ? heapData.get() : inlineData; }
    };

    /** A waiting entry: its due time beside its slot, so ordering reads the heap alone. */
    struct Waiting
    {
        double dueTime;
        int slot;
    };

    void siftUp (size_t position) noexcept;
    void removeHeapFront() noexcept;
    bool isRunFirst() const noexcept;

    /** The ring position `offset` places after the run's start (no division). */
    size_t runIndex (size_t offset) const noexcept
    {
        const auto index = runStart + offset;
        return index < run.size() ? index : index - run.size();
    }
    void releaseHeldSlots() noexcept;
    bool isFrontDue (double nowMs) const noexcept;
    void takeFront (Entry& entry) noexcept;

    // Held only for one step (one entry or one batch) at a time. Producers run at real-time and at normal priority,
    // so a waiting producer lends the holder its priority; the consumer only tries it.
    mutable PriorityInheritingLock lock;
    std::vector<Slot> slots;
    std::vector<Waiting> heap;
    std::vector<Waiting> run;               // a ring, in due order
    size_t runStart = 0, runSize = 0;
    std::vector<int> freeSlots;
    std::vector<int> heldSlots;             // taken out, read by the consumer until its next call
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessagePriorityQueue)
};

} // namespace vux
