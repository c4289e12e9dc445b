/*
 * Fits a line of tap time against tap number, keeping running sums instead of the taps, so a long
 * series costs no more than a short one. The lock covers the sums only: tap() calls the target
 * after addTap() has released it.
 */
#include "app/TapTempoDetector.h"

#include <cmath>

namespace vux
{

void TapTempoDetector::tap()
{
    const auto tempo = addTap (juce::Time::getMillisecondCounterHiRes());

    // Taps a few milliseconds apart (a bouncing pedal) would give tens of thousands of bpm.
    if (! tempo.has_value() || *tempo < minimumTempo || *tempo > maximumTempo)
        return;

    if (target != nullptr)
        target ((float) *tempo);
}

std::optional<double> TapTempoDetector::addTap (double now)
{
    const juce::ScopedLock sl (lock);

    if (seriesStart < 0.0 || now - seriesStart > seriesWindowMilliseconds)
    {
        seriesStart = now;
        count = 0;
        sumX = sumXX = sumY = sumXY = 0.0;
    }

    const auto x = (double) count;
    const auto y = now - seriesStart;
    sumX += x;
    sumXX += x * x;
    sumY += y;
    sumXY += x * y;
    ++count;

    // One point has no slope: the division below would be 0 / 0.
    if (count == 1)
        return std::nullopt;

    const auto n = (double) count;
    // Taps at 0, 500 and 1000 ms give (3 * 2500 - 3 * 1500) / (3 * 5 - 3 * 3) = 500 ms, so 120
    // bpm.
    const auto millisecondsPerBeat = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    const auto tempo = 60000.0 / millisecondsPerBeat;

    if (! std::isfinite (tempo) || tempo <= 0.0)
        return std::nullopt;

    return tempo;
}

void TapTempoDetector::reset()
{
    const juce::ScopedLock sl (lock);
    seriesStart = -1.0;
    count = 0;
    sumX = sumXX = sumY = sumXY = 0.0;
}

} // namespace vux
