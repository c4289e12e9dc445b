/*
 * Feeds a clock follower with artificial tick times and checks when it reports a tempo and which
 * one. No real clock is involved: each test builds a list of intervals in seconds, and a helper
 * adds them up into time stamps and collects one optional report per tick. The follower keeps its
 * average between calls, so feeding the same one twice continues its history, while a new one
 * starts empty. Steady, jittery, paused, changing and degenerate clocks are covered.
 */
#include "app/MidiClockFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vux
{
namespace
{
// A MIDI clock sends 24 ticks per quarter note, so 120 beats a minute make 48 ticks a second. In
// general the tempo is 2.5 divided by the interval in seconds.
constexpr double tickAt120 = 1.0 / 48.0;

/** Feeds ticks at the given intervals (the first tick at 100 s) and returns, per tick, the
    tempo reported there or nothing.
*/
std::vector<std::optional<float>> feed (MidiClockFollower& follower, const std::vector<double>& intervals, double start = 100.0)
{
    std::vector<std::optional<float>> reports;
    auto time = start;
    // The first tick has no interval before it, so the result holds one entry more than the
    // intervals: reports[i] belongs to tick i + 1.
    reports.push_back (follower.handleClockTick (time));

    for (auto interval : intervals)
    {
        time += interval;
        reports.push_back (follower.handleClockTick (time));
    }

    return reports;
}

int countReports (const std::vector<std::optional<float>>& reports)
{
    int count = 0;

    for (const auto& report : reports)
        count += report.has_value() ? 1 : 0;

    return count;
}

TEST (MidiClockFollower, SteadyClockAt120ReportsOnTheSixthTickAndThenStaysQuiet)
{
    MidiClockFollower follower;
    const auto reports = feed (follower, std::vector<double> (200, tickAt120));

    for (size_t tick = 0; tick < 5; ++tick)
        EXPECT_FALSE (reports[tick].has_value()) << "tick " << tick + 1;

    // Index 5 is the sixth tick, the first with five intervals behind it.
    ASSERT_TRUE (reports[5].has_value());
    EXPECT_FLOAT_EQ (*reports[5], 120.0f);
    EXPECT_EQ (countReports (reports), 1) << "a steady clock reports its tempo once";
}

TEST (MidiClockFollower, ASingleIrregularTickDoesNotMoveTheReportedTempo)
{
    MidiClockFollower follower;
    // One tick stamped a millisecond late; the clock itself stays on time.
    std::vector<double> intervals (48, tickAt120);
    intervals.push_back (tickAt120 + 0.001);
    // The early tick makes up for the late one, so the sum of the intervals is unchanged. Taken
    // alone, the two intervals would read as about 114.5 and 126.1 bpm.
    intervals.push_back (tickAt120 - 0.001);
    intervals.insert (intervals.end(), 48, tickAt120);

    const auto reports = feed (follower, intervals);

    EXPECT_EQ (countReports (reports), 1);
    EXPECT_FLOAT_EQ (follower.getLastReportedTempo(), 120.0f);
}

TEST (MidiClockFollower, APauseOfThreeSecondsStartsTheAverageAfresh)
{
    MidiClockFollower follower;
    feed (follower, std::vector<double> (48, tickAt120));
    ASSERT_FLOAT_EQ (follower.getLastReportedTempo(), 120.0f);

    // After the pause a clock at 90 bpm is followed without any trace of the old average.
    std::vector<double> intervals { 3.0 };
    intervals.insert (intervals.end(), 200, 60.0 / (90.0 * 24.0));
    // The first run ended at 101 s, so starting at 200 s is itself a long gap. reports[0] is the
    // tick at 200 s and reports[1] the one at 203 s, after the three-second pause.
    const auto reports = feed (follower, intervals, 200.0);

    EXPECT_FALSE (reports[1].has_value()) << "the tick after the pause only records its time";
    EXPECT_FLOAT_EQ (follower.getLastReportedTempo(), 90.0f);
}

TEST (MidiClockFollower, ClocksTooSlowOrStampsTooCloseNeverReportAnUnusableTempo)
{
    struct Case { const char* what; double interval; };
    // By 2.5 / interval these are about 8.3, 2.5 and 1.04 bpm, then a division by zero and a tempo
    // in the billions.
    const Case cases[] {
        { "slower than 10 bpm (window would be 0)", 0.3 },
        { "one tick per second", 1.0 },
        { "just under the restart gap", 2.4 },
        { "the same stamp twice", 0.0 },
        { "stamps a nanosecond apart", 1.0e-9 },
    };

    for (const auto& c : cases)
    {
        MidiClockFollower follower;
        const auto reports = feed (follower, std::vector<double> (60, c.interval));

        for (const auto& report : reports)
            EXPECT_TRUE (std::isfinite (report.value_or (0.0f))) << c.what;

        EXPECT_TRUE (std::isfinite (follower.getAveragedTempo())) << c.what;
        EXPECT_TRUE (std::isfinite (follower.getLastReportedTempo())) << c.what;
    }
}

TEST (MidiClockFollower, FollowsATempoChangeAfterFiveDisagreeingTicks)
{
    MidiClockFollower follower;
    std::vector<double> intervals (100, tickAt120);
    intervals.insert (intervals.end(), 400, 60.0 / (140.0 * 24.0));

    const auto reports = feed (follower, intervals);

    EXPECT_FLOAT_EQ (follower.getLastReportedTempo(), 140.0f);
    // How many tempos are reported on the way from 120 to 140 is left open. Only the final value
    // is fixed.
    EXPECT_GE (countReports (reports), 1);
}

} // namespace
} // namespace vux
