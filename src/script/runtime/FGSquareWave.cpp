/*
 * Gives 1 below half the length and 0 from there on (499 and 500 of 1000), queuing a report only
 * when that value differs from the last one sent.
 */
#include "script/runtime/FGSquareWave.h"

namespace vux
{

void FGSquareWave::Tick()
{
    const double position = lastPosition;
    value = position / juce::jmax (1, length.load()) < 0.5 ? 1.0 : 0.0;

    if ((float) value == lastSentValue)
        return;

    lastSentValue = (float) value;
    report (position, value);
}

} // namespace vux
