/*
 * Owns the sequences in the three slots and deletes those that are replaced or left. Each is
 * swapped out atomically before deletion, so no two callers can delete the same one.
 */
#include "engine/RenderingSequenceHandover.h"

namespace vux
{

namespace
{
void deleteSequence (RenderingSequence* sequence)
{
    std::unique_ptr<RenderingSequence> owner (sequence);
}
} // namespace

RenderingSequenceHandover::~RenderingSequenceHandover()
{
    // The audio thread must have stopped by now, since the active sequence goes too.
    deleteSequence (pending.exchange (nullptr));
    deleteSequence (retired.exchange (nullptr));
    deleteSequence (active.exchange (nullptr));
}

void RenderingSequenceHandover::publish (std::unique_ptr<RenderingSequence> sequence)
{
    latest = sequence.get();
    deleteSequence (pending.exchange (sequence.release(), std::memory_order_acq_rel));
    collectRetired();
}

void RenderingSequenceHandover::install (std::unique_ptr<RenderingSequence> sequence)
{
    latest = sequence.get();
    // A sequence left pending would replace the installed one at the next acquire.
    deleteSequence (pending.exchange (nullptr));
    deleteSequence (retired.exchange (nullptr));
    deleteSequence (active.exchange (sequence.release()));
}

void RenderingSequenceHandover::collectRetired()
{
    deleteSequence (retired.exchange (nullptr, std::memory_order_acq_rel));
}

} // namespace vux
