#include "app/MidiClockFollower.h"

#include <cmath>

namespace vux
{

namespace
{
constexpr int ticksPerBeat = 24;
constexpr float restartGapSeconds = 2.5f;
constexpr int differingTicksBeforeReport = 4;
constexpr int maxAveragingWindow = 1 << 24;
}

std::optional<float> MidiClockFollower::handleClockTick (double timeStampSeconds) noexcept
{
    const auto interval = timeStampSeconds - previousTickTime;

    if (previousTickTime > 0.0 && interval <= 0.0)
        return std::nullopt; // a repeated or out-of-order stamp says nothing about the tempo

    if (previousTickTime <= 0.0 || (float) interval >= restartGapSeconds)
    {
        averagedTempo = 0.0f;
        previousTickTime = timeStampSeconds;
        return std::nullopt;
    }

    const auto estimate = (float) (std::round (600.0 / (ticksPerBeat * interval)) / 10.0);
    return takeEstimate (estimate, timeStampSeconds);
}

std::optional<float> MidiClockFollower::takeEstimate (float estimate, double timeStampSeconds) noexcept
{
    const auto window = estimate / 10.0f;

    // Below 10 bpm the window would be empty: such a slow clock cannot be averaged, so it
    // is treated like a pause and the average starts again at the next tick. Stamps too close
    // together to give a usable number are treated the same way.
    if (! (window >= 1.0f && window < (float) maxAveragingWindow))
    {
        averagedTempo = 0.0f;
        previousTickTime = timeStampSeconds;
        return std::nullopt;
    }

    if (! std::isnormal (averagedTempo))
        averagedTempo = estimate;

    averagingWindow = (int) window;
    averagedTempo = averagedTempo - averagedTempo / (float) averagingWindow + estimate / (float) averagingWindow;
    const auto rounded = std::round (averagedTempo * 10.0f) / 10.0f;
    previousTickTime = timeStampSeconds;

    if (rounded == lastReportedTempo)
    {
        differingTicks = 0;
        return std::nullopt;
    }

    if (differingTicks < differingTicksBeforeReport)
    {
        ++differingTicks;
        return std::nullopt;
    }

    lastReportedTempo = rounded;
    differingTicks = 0;
    return rounded;
}

} // namespace vux
