/*
 * Reports the position as a fraction of the cycle, so 250 of 1000 gives 0.25.
 */
#include "script/runtime/FGRamp.h"

namespace vux
{

void FGRamp::Tick()
{
    const double position = lastPosition;
    value = juce::jlimit (0.0, 1.0, position / juce::jmax (1, length.load()));
    report (position, value);
}

} // namespace vux
