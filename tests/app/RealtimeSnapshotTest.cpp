// Snapshots that the message thread replaces while other threads read them without locks:
// an old value is freed only once no reader can hold it, and readers never keep a writer
// waiting for good.
#include "app/RealtimeSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vux
{
namespace
{
constexpr int alive = 0x600d;

/** Tells when it is freed, and shows a reader that read it after that. */
struct Value
{
    explicit Value (int n, std::atomic<int>* freed = nullptr) : number (n), freedCount (freed) {}
    ~Value()
    {
        canary = 0;

        if (freedCount != nullptr)
            freedCount->fetch_add (1);
    }

    int number;
    std::atomic<int>* freedCount;
    volatile int canary = alive;
};

TEST (RealtimeSnapshot, TheOldValueOutlivesEveryReaderThatMayHoldIt)
{
    std::atomic<int> freed { 0 };
    RealtimeSnapshot<Value> snapshot (std::make_unique<const Value> (1, &freed));

    std::atomic<bool> holding { false }, letGo { false };
    std::thread reader ([&]
    {
        const SnapshotReaders::ScopedRead read;
        const auto& value = snapshot.read();
        holding = true;

        while (! letGo)
            std::this_thread::yield();

        EXPECT_EQ (value.number, 1);
        EXPECT_EQ (value.canary, alive);
    });

    while (! holding)
        std::this_thread::yield();

    std::atomic<bool> published { false };
    std::thread writer ([&]
    {
        snapshot.publish (std::make_unique<const Value> (2, &freed));
        published = true;
    });

    // New reads see the new value as soon as it is swapped in, while the old one waits for
    // its reader.
    const auto seesNewValue = [&snapshot]
    {
        const SnapshotReaders::ScopedRead read;
        return snapshot.read().number == 2;
    };

    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (! seesNewValue() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::yield();

    EXPECT_TRUE (seesNewValue());

    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (published.load()) << "the writer waits for the reader of the old value";
    EXPECT_EQ (freed.load(), 0);

    letGo = true;
    reader.join();
    writer.join();
    EXPECT_TRUE (published.load());
    EXPECT_EQ (freed.load(), 1);
}

TEST (RealtimeSnapshot, ReadersOnManyThreadsNeverSeeAFreedValueNorStallTheWriter)
{
    RealtimeSnapshot<Value> snapshot (std::make_unique<const Value> (0));
    std::atomic<bool> stop { false };
    std::atomic<long> reads { 0 }, damaged { 0 }, backwards { 0 };
    std::vector<std::thread> readers;

    for (int t = 0; t < 4; ++t)
        readers.emplace_back ([&]
        {
            int last = 0;

            while (! stop)
            {
                const SnapshotReaders::ScopedRead read;
                const auto& value = snapshot.read();

                if (value.canary != alive)
                    ++damaged;

                if (value.number < last)
                    ++backwards;

                last = value.number;
                ++reads;
            }
        });

    while (reads.load() < 1000)
        std::this_thread::yield();

    for (int n = 1; n <= 2000; ++n)
        snapshot.publish (std::make_unique<const Value> (n));

    stop = true;

    for (auto& r : readers)
        r.join();

    EXPECT_EQ (damaged.load(), 0);
    EXPECT_EQ (backwards.load(), 0) << "a thread never goes back to an older value";

    const SnapshotReaders::ScopedRead read;
    EXPECT_EQ (snapshot.read().number, 2000);
}

} // namespace
} // namespace vux
