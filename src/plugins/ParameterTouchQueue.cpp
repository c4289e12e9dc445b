/*
 * Allocates and clears the touch flags, then records touches in them with atomic operations.
 */
#include "plugins/ParameterTouchQueue.h"

namespace vux
{

ParameterTouchQueue::ParameterTouchQueue (int numParameters)
    : size (juce::jmax (0, numParameters)),
      flags (std::make_unique<std::atomic<std::uint8_t>[]> ((size_t) juce::jmax (1, size)))
{
    for (int i = 0; i < juce::jmax (1, size); ++i)
        flags[(size_t) i].store (0);
}

void ParameterTouchQueue::push (int index, bool marksChanged) noexcept
{
    if (! juce::isPositiveAndBelow (index, size))
        return;

    // The bits and the latest index are stored before anyPending, so a drain that sees the signal
    // also finds the touch behind it.
    flags[(size_t) index].fetch_or (marksChanged ? (std::uint8_t) (touchedBit | changedBit) : touchedBit);
    latest.store (index);
    anyPending.store (true);
}

} // namespace vux
