#pragma once

#include "engine/RenderingSequence.h"
#include "platform/MessageThreadWakeup.h"

#include <atomic>
#include <memory>

namespace vux
{

/** Hands newly built rendering sequences from the message thread to the audio thread, and
    the sequences the audio thread has left back for deletion, without either side waiting.

    The message thread publishes a sequence into a pending slot. At the start of a block the
    audio thread takes it, but only once the retired slot is empty; the sequence it was using
    moves into that slot, and the audio thread wakes the message thread, which deletes what
    it finds there, so a sequence is only ever deleted after the audio thread has stopped
    using it, and nothing polls while the graph does not change.
*/
class RenderingSequenceHandover
{
public:
    RenderingSequenceHandover() = default;
    ~RenderingSequenceHandover();

    /** Message thread: makes the sequence the next one the audio thread picks up. A sequence
        published before it that the audio thread never took is deleted. */
    void publish (std::unique_ptr<RenderingSequence> sequence);

    /** Replaces every sequence at once. Only while no audio thread renders this graph. */
    void install (std::unique_ptr<RenderingSequence> sequence);

    /** Audio thread: the sequence to render this block, or null before the first one. */
    RenderingSequence* acquire() noexcept
    {
        if (pending.load (std::memory_order_relaxed) != nullptr
            && retired.load (std::memory_order_acquire) == nullptr)
        {
            if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            {
                retired.store (active.load (std::memory_order_relaxed), std::memory_order_release);
                active.store (next, std::memory_order_release);
                collector.wake();
            }
        }

        return active.load (std::memory_order_relaxed);
    }

    /** Message thread: deletes the sequence the audio thread has left, if any. */
    void collectRetired();

    /** Message thread: the most recently published or installed sequence. */
    const RenderingSequence* getLatest() const noexcept { return latest; }

private:
    std::atomic<RenderingSequence*> pending { nullptr }, retired { nullptr }, active { nullptr };
    const RenderingSequence* latest = nullptr;
    MessageThreadWakeup collector { [this] { collectRetired(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderingSequenceHandover)
};

} // namespace vux
