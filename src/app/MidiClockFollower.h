#pragma once

#include <optional>

namespace vux
{

/** Estimates the tempo of an external MIDI clock (24 ticks per beat) from the time stamps
    of its ticks.

    Each interval gives a tempo rounded to 0.1 bpm; a running average over a window that
    grows with the tempo smooths them, and a new tempo is reported only once five ticks in a
    row disagree with the last one reported, so a single late tick never moves it. A gap of
    2.5 seconds or more starts the average afresh.
*/
class MidiClockFollower
{
public:
    MidiClockFollower() = default;

    /** Takes one clock tick stamped in seconds; returns the tempo to report, if any. */
    std::optional<float> handleClockTick (double timeStampSeconds) noexcept;

    float getLastReportedTempo() const noexcept   { return lastReportedTempo; }

    /** The next estimate is reported even when it equals the last one: something else has
        set the tempo since. */
    void forgetReportedTempo() noexcept           { lastReportedTempo = 0.0f; differingTicks = 0; }
    float getAveragedTempo() const noexcept       { return averagedTempo; }

private:
    std::optional<float> takeEstimate (float estimate, double timeStampSeconds) noexcept;

    float lastReportedTempo = 0.0f;
    float averagedTempo = 0.0f;
    int averagingWindow = 0;
    double previousTickTime = 0.0;
    int differingTicks = 0;
};

} // namespace vux
