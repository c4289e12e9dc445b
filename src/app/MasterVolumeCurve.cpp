/*
 * Converts between a position from 0 to 1 and a gain through two inverse power curves, and rounds
 * gains to decibels for display.
 */
#include "app/MasterVolumeCurve.h"

#include <algorithm>
#include <cmath>

namespace vux
{

float MasterVolumeCurve::gainForPosition (float position)
{
    // Written as a negated test so that NaN gives silence too.
    if (! (position > 0.0f))
        return 0.0f;

    if (position >= 1.0f)
        return maxGain;

    return maxGain * std::pow (position, 1.0f / inverseMaxGain);
}

float MasterVolumeCurve::positionForGain (double gain)
{
    if (! (gain > 0.0))
        return 0.0f;

    return std::pow ((float) (gain / (double) maxGain), inverseMaxGain);
}

float MasterVolumeCurve::unityPosition()
{
    return std::pow (1.0f / maxGain, 1.0f / maxGain);
}

float MasterVolumeCurve::displayedDecibels (float gain)
{
    const auto decibels = gain > 0.0f ? std::max (-100.0, 20.0 * std::log10 ((double) gain)) : -100.0;
    // Gain 0.5 is about -6.02 dB: -60.2 plus 0.5 floors to -60, shown as -6.0.
    return (float) (std::floor (decibels * 10.0 + 0.5) / 10.0);
}

} // namespace vux
