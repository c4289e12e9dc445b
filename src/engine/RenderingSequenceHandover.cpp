#include "engine/RenderingSequenceHandover.h"

namespace vux
{

namespace
{
// How often the message thread looks for a sequence the audio thread has left.
constexpr int collectIntervalMs = 50;

void deleteSequence (RenderingSequence* sequence)
{
    std::unique_ptr<RenderingSequence> owner (sequence);
}
} // namespace

RenderingSequenceHandover::~RenderingSequenceHandover()
{
    stopTimer();
    deleteSequence (pending.exchange (nullptr));
    deleteSequence (retired.exchange (nullptr));
    deleteSequence (active.exchange (nullptr));
}

void RenderingSequenceHandover::publish (std::unique_ptr<RenderingSequence> sequence)
{
    latest = sequence.get();
    deleteSequence (pending.exchange (sequence.release(), std::memory_order_acq_rel));
    collectRetired();
    startTimer (collectIntervalMs);
}

void RenderingSequenceHandover::install (std::unique_ptr<RenderingSequence> sequence)
{
    latest = sequence.get();
    deleteSequence (pending.exchange (nullptr));
    deleteSequence (retired.exchange (nullptr));
    deleteSequence (active.exchange (sequence.release()));
}

void RenderingSequenceHandover::collectRetired()
{
    deleteSequence (retired.exchange (nullptr, std::memory_order_acq_rel));
}

void RenderingSequenceHandover::timerCallback()
{
    // The audio thread retires the old sequence before it makes the new one active, so once
    // the newest sequence is active the retired slot holds everything left to delete.
    const auto settled = active.load (std::memory_order_acquire) == latest;
    collectRetired();

    if (settled)
        stopTimer();
}

} // namespace vux
