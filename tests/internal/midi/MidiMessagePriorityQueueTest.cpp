// The priority queue: entries come out by due time, only when due, and with the flag they
// went in with; the queue is bounded and taking out neither waits nor allocates.
#include "internal/midi/MidiMessagePriorityQueue.h"

#include "engine/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <thread>

namespace vux
{
namespace
{
using Pop = MidiMessagePriorityQueue::PopResult;

/** Everything due at `now`, as "note@due/flag" texts. */
juce::StringArray drain (MidiMessagePriorityQueue& queue, double now)
{
    // Ends at the first result other than popped. With a single thread that means nothing more is
    // due. Note 50 due at 300 with flag 0 reads "50@300/0".
    juce::StringArray out;
    MidiMessagePriorityQueue::Entry entry;

    while (queue.popDue (now, entry) == Pop::popped)
        out.add (juce::String (entry.size > 1 ? entry.data[1] : 0) + "@" + juce::String (entry.dueTime) + "/" + juce::String (entry.flag));

    return out;
}

// Channel and velocity are fixed, so the second byte alone, the note number, identifies an entry.
juce::MidiMessage note (int number) { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }

TEST (MidiMessagePriorityQueue, EntriesComeOutByDueTimeAndOnlyWhenDue)
{
    MidiMessagePriorityQueue queue;
    // Pushed out of order, with one pair sharing the due time 100 and one entry at 0. The flag
    // pushed with each is the note number modulo 2, so 51 carries 1 and 54 carries 0.
    const std::pair<int, double> pushes[] = { { 50, 300.0 }, { 51, 100.0 }, { 52, 200.0 }, { 53, 100.0 }, { 54, 150.0 }, { 55, 0.0 } };

    for (const auto& [number, due] : pushes)
        ASSERT_TRUE (queue.push (note (number), due, (juce::uint8) (number % 2)));

    EXPECT_EQ (drain (queue, 99.0), juce::StringArray ({ "55@0/1" })) << "a due time already passed comes out at once";

    // Which of two equal due times comes first is left open, so the pair is checked by content and
    // not by position.
    const auto at100 = drain (queue, 100.0);
    ASSERT_EQ (at100.size(), 2) << "two entries due at the same time both come out";
    EXPECT_TRUE (at100.contains ("51@100/1") && at100.contains ("53@100/1"));

    EXPECT_EQ (drain (queue, 250.0), juce::StringArray ({ "54@150/0", "52@200/0" }));
    // Only note 50, due at 300, is left after the drains at 99, 100 and 250.
    EXPECT_EQ (queue.getNumWaiting(), 1);

    MidiMessagePriorityQueue::Entry entry;
    // The limit is inclusive: 299.9 is too early for an entry due at 300, and exactly 300.0
    // releases it.
    EXPECT_EQ (queue.popDue (299.9, entry), Pop::nothingDue);
    EXPECT_EQ (queue.popDue (300.0, entry), Pop::popped);
    EXPECT_EQ (entry.toMessage().getTimeStamp(), 300.0) << "a message keeps its due time as time stamp";
    EXPECT_EQ (queue.popDue (1.0e9, entry), Pop::nothingDue) << "empty";
}

TEST (MidiMessagePriorityQueue, MostlyOrderedAndScatteredPushesComeOutInDueOrder)
{
    // Pushes mostly in due order (the fast path) with scattered earlier ones (the heap),
    // taken out between pushes as the audio thread would.
    MidiMessagePriorityQueue queue (512);
    // The fixed seed makes each run push and take in the same pattern, so a failure can be
    // repeated.
    juce::Random random (77);
    // A model of what the queue should hold. It has to be a multiset because the scattered pushes
    // draw whole-number offsets and can share a due time.
    std::multiset<double> waiting;
    double clock = 0.0, lastTaken = -1.0;
    int taken = 0;

    for (int step = 0; step < 5000; ++step)
    {
        // About one push in four falls 0 to 49 ms after the clock. The others lie 60 ms ahead plus
        // a share that grows with the step, so among themselves they keep rising.
        const auto due = random.nextInt (4) == 0 ? clock + random.nextInt (50) : clock + 60.0 + step * 0.01;

        // A push refused by a full queue is left out of the model too, otherwise the counts at the
        // end could not agree.
        if (queue.push (note (step % 128), due, 0))
            waiting.insert (due);

        if (random.nextInt (3) == 0)
        {
            clock += 5.0;
            lastTaken = -1.0;
            MidiMessagePriorityQueue::Entry entry;

            while (queue.popDue (clock, entry) == Pop::popped)
            {
                EXPECT_GE (entry.dueTime, lastTaken) << "in due order within a block";
                EXPECT_LE (entry.dueTime, clock);
                lastTaken = entry.dueTime;
                // Must stop the test here: erasing with the end iterator, which find gives for a
                // missing value, is undefined.
                ASSERT_EQ (waiting.count (entry.dueTime) > 0, true);
                // Erases through an iterator to remove a single entry; erasing by value would
                // remove all entries with that due time.
                waiting.erase (waiting.find (entry.dueTime));
                ++taken;
            }

            // The smallest due time left in the model must lie beyond the clock, or the queue held
            // back an entry that was due.
            EXPECT_TRUE (waiting.empty() || *waiting.begin() > clock) << "everything due came out";
        }
    }

    EXPECT_EQ (queue.getNumWaiting(), (int) waiting.size());
    // Guards against a run that passes only because hardly anything was taken out.
    EXPECT_GT (taken, 1000);
}

TEST (MidiMessagePriorityQueue, AFullQueueDropsAndCountsAndClearEmptiesIt)
{
    MidiMessagePriorityQueue queue (4);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.push (note (60 + i), 10.0 * i, 0));

    // The refused entry is due before three of the four waiting ones, so a full queue turns the
    // newcomer away and does not push out a later entry.
    EXPECT_FALSE (queue.push (note (70), 1.0, 0));
    EXPECT_EQ (queue.getNumDropped(), 1);

    const std::vector<juce::uint8> tooLong ((size_t) MidiMessagePriorityQueue::maxMessageBytes + 1, 0x01);
    EXPECT_FALSE (queue.push (tooLong.data(), (int) tooLong.size(), 0.0, 0));
    EXPECT_EQ (queue.getNumDropped(), 2);

    // Due times are 0, 10, 20 and 30, so the first two come out at 10.0.
    EXPECT_EQ (drain (queue, 10.0).size(), 2);
    EXPECT_TRUE (queue.push (note (71), 5.0, 0)) << "taken-out entries make room again";

    queue.clear();
    EXPECT_EQ (queue.getNumWaiting(), 0);
    EXPECT_TRUE (drain (queue, 1.0e9).isEmpty());

    // Filling the queue to its full capacity of 4 again would fail on any place that clear() had
    // kept.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.push (note (80 + i), 1.0, 0)) << "clearing gave every place back";
}

TEST (MidiMessagePriorityQueue, ADueTimeThatIsNoNumberIsDroppedAndHoldsUpNothing)
{
    // An entry that can never fall due would sit before every later one: the queue stalls
    // and the notes behind it never sound or never end.
    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity() })
    {
        // A new queue for each value, so the drop count starts at 0. A NaN compares false with
        // everything and so has no place in an ordering by due time.
        MidiMessagePriorityQueue queue (8);
        EXPECT_FALSE (queue.push (note (60), bad, 0)) << bad;
        EXPECT_EQ (queue.getNumDropped(), 1) << bad;

        EXPECT_TRUE (queue.push (note (61), 1.0, 0));
        EXPECT_TRUE (queue.push (note (62), 2.0, 0));
        // The entries pushed after the refused one must come out as if it had never been offered.
        EXPECT_EQ (drain (queue, 5.0), juce::StringArray ({ "61@1/0", "62@2/0" })) << bad;
    }
}

TEST (MidiMessagePriorityQueue, LongSystemExclusiveMessagesComeOutWholeWithoutAllocating)
{
    MidiMessagePriorityQueue queue;
    juce::HeapBlock<juce::uint8> sysex (300);

    // Keeps the body bytes below 0x80, as system exclusive data must be; the two ends are then
    // overwritten with the start and end bytes.
    for (int i = 0; i < 300; ++i)
        sysex[i] = (juce::uint8) (i % 0x80);

    sysex[0] = 0xf0;
    sysex[299] = 0xf7;

    // Pushed twice over, so the slots that held long messages are taken out and reused.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE (queue.push (sysex.get(), 300, (double) i, 1));

        // The count is read before counting starts and compared as a difference, so allocations
        // counted earlier do not matter.
        const auto before = test::AllocationCounter::getCount();
        test::AllocationCounter::startCounting();

        int whole = 0;
        MidiMessagePriorityQueue::Entry entry;

        // Results are only added up here and checked after counting stops, because a test
        // assertion may allocate by itself. The size is compared first, so the bytes are compared
        // only for an entry of the full 300.
        while (queue.popDue (100.0, entry) == Pop::popped)
            whole += entry.size == 300 && std::memcmp (entry.data, sysex.get(), 300) == 0 ? 1 : 0;

        test::AllocationCounter::stopCounting();
        EXPECT_EQ (test::AllocationCounter::getCount() - before, 0);
        EXPECT_EQ (whole, 8);
    }
}

TEST (MidiMessagePriorityQueue, BatchesTakeOutWhatIsDueInOrderWhateverTheirSize)
{
    // Due times 0..39 pushed out of order, so both the ordered run and the heap feed the batches.
    for (const auto batchSize : { 1, 3, 8, 64 })
    {
        MidiMessagePriorityQueue queue (64);
        std::vector<int> order (40);
        std::iota (order.begin(), order.end(), 0);
        // The first ten stay in order and the other thirty are shuffled. The batch size is the
        // seed, so each size has its own repeatable order.
        std::shuffle (order.begin() + 10, order.end(), std::mt19937 ((unsigned) batchSize));

        for (const auto due : order)
            ASSERT_TRUE (queue.push (note (due), (double) due, (juce::uint8) (due % 4)));

        std::vector<MidiMessagePriorityQueue::Entry> batch ((size_t) batchSize);
        std::vector<int> taken;
        // Starts at -1 so that the 0 expected after the loop must have been written by the last
        // call, the one that found nothing.
        int numTaken = -1;

        // At 24.5 the 25 entries due at 0 to 24 are ready and 15 are not. Batches of 3 need eight
        // full calls and one with a single entry; a batch of 64 takes them all at once.
        while (queue.popDue (24.5, batch.data(), batchSize, numTaken) == Pop::popped)
        {
            ASSERT_TRUE (numTaken >= 1 && numTaken <= batchSize) << batchSize;

            for (int i = 0; i < numTaken; ++i)
            {
                const auto& entry = batch[(size_t) i];
                // Note number and due time were pushed equal, so a mismatch would mean that one
                // entry got another's bytes.
                EXPECT_EQ (entry.data[1], (juce::uint8) entry.dueTime) << "an entry's bytes belong to its due time";
                EXPECT_EQ (entry.flag, (juce::uint8) ((int) entry.dueTime % 4));
                taken.push_back ((int) entry.dueTime);
            }
        }

        EXPECT_EQ (numTaken, 0);
        std::vector<int> expected (25);
        std::iota (expected.begin(), expected.end(), 0);
        EXPECT_EQ (taken, expected) << "batches of " << batchSize;
        EXPECT_EQ (queue.getNumWaiting(), 15);
    }
}

TEST (MidiMessagePriorityQueue, ABatchKeepsItsPlacesUntilTheNextCall)
{
    MidiMessagePriorityQueue queue (4);

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (queue.push (note (60 + i), 0.0, 0));

    MidiMessagePriorityQueue::Entry batch[4];
    int numTaken = 0;
    ASSERT_EQ (queue.popDue (1.0, batch, 4, numTaken), Pop::popped);
    ASSERT_EQ (numTaken, 4);

    // All four entries are out, yet their places still count as taken, since the bytes of a batch
    // stay readable in the queue until the next call to popDue.
    EXPECT_FALSE (queue.push (note (70), 0.0, 0)) << "the consumer still reads the batch's bytes";

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (batch[i].data[1], 60 + i) << "nothing overwrote them";

    // This call finds nothing, but it is still what gives the places back. A consumer that stops
    // calling after a full batch would keep them occupied.
    EXPECT_EQ (queue.popDue (1.0, batch, 4, numTaken), Pop::nothingDue);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.push (note (80 + i), 0.0, 0)) << "the next call gave every place back";
}

TEST (MidiMessagePriorityQueue, ProducersOnOtherThreadsNeverLoseOrDuplicateEntries)
{
    // Room for 4096 against 2000 pushes, so neither producer can meet a full queue and the drop
    // count must stay 0.
    MidiMessagePriorityQueue queue (4096);
    constexpr int perProducer = 1000;

    auto produce = [&] (int base)
    {
        for (int i = 0; i < perProducer; ++i)
            while (! queue.push (note ((base + i) % 128), 0.0, (juce::uint8) base))
                std::this_thread::yield();
    };

    std::thread first (produce, 0), second (produce, 1);
    int taken = 0;
    MidiMessagePriorityQueue::Entry entry;

    // A busy lock only means "next time".
    while (taken < 2 * perProducer)
        taken += queue.popDue (1.0, entry) == Pop::popped ? 1 : 0;

    first.join();
    second.join();

    EXPECT_EQ (taken, 2 * perProducer);
    // The loop stopped at exactly 2000, so an entry delivered twice would leave another one
    // waiting here.
    EXPECT_EQ (queue.getNumWaiting(), 0);
    EXPECT_EQ (queue.getNumDropped(), 0);
}

} // namespace
} // namespace vux
