#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace vux
{

/** Keeps track of the threads that are reading published snapshots, so that the message
    thread knows when an object it took out of use can no longer be reached.

    A reader (the MIDI input thread, the audio thread) wraps its reads in a ScopedRead: two
    atomic additions, no lock, no allocation, never waiting. The writer, which only ever runs
    on the message thread, swaps the published pointer first and then calls synchronize(),
    which returns once every read that could still see the old object has ended; reads that
    start later see the new one. Readers come in two generations, so a steady stream of new
    reads never keeps the writer waiting.

    The one rule that keeps this free of deadlocks: a reader never waits for the message
    thread while it holds a ScopedRead, and the message thread never calls synchronize()
    while holding a lock that a reader may wait for.
*/
class SnapshotReaders
{
public:
    class ScopedRead
    {
    public:
        ScopedRead() noexcept;
        ~ScopedRead() noexcept;

    private:
        int generation;

        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

    /** Returns once no read that began before this call is still running. */
    static void synchronize() noexcept;

private:
    static std::atomic<int> currentGeneration;
    static std::atomic<int> readers[2];
};

//==============================================================================
/** An immutable value that the message thread replaces as a whole and other threads read
    without locks.

    Readers call read() inside a SnapshotReaders::ScopedRead and may use the reference until
    that scope ends. publish() takes effect at once for new reads and frees the old value
    once no reader can still hold it.
*/
template <typename Value>
class RealtimeSnapshot
{
public:
    explicit RealtimeSnapshot (std::unique_ptr<const Value> initial = std::make_unique<const Value>())
        : current (initial.release())
    {
        jassert (current.load() != nullptr);
    }

    ~RealtimeSnapshot()
    {
        SnapshotReaders::synchronize();
        delete current.load();
    }

    /** Only inside a SnapshotReaders::ScopedRead (or on the message thread). */
    const Value& read() const noexcept        { return *current.load (std::memory_order_acquire); }

    /** Message thread. */
    void publish (std::unique_ptr<const Value> next)
    {
        jassert (next != nullptr);
        const auto* old = current.exchange (next.release(), std::memory_order_acq_rel);
        SnapshotReaders::synchronize();
        delete old;
    }

private:
    std::atomic<const Value*> current;

    JUCE_DECLARE_NON_COPYABLE (RealtimeSnapshot)
};

} // namespace vux
