#include "app/Globals.h"
#include "app/TapTempoDetector.h"
#include "document/RackSpaceManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vux
{
namespace
{
/** Taps at the given times and collects what each tap gives: -1 for no tempo. */
std::vector<double> tapAt (TapTempoDetector& detector, std::initializer_list<double> times)
{
    std::vector<double> results;

    for (auto t : times)
        results.push_back (detector.addTap (t).value_or (-1.0));

    return results;
}

TEST (TapTempoDetector, SteadyTapsGiveTheirTempoFromTheSecondTap)
{
    TapTempoDetector detector;
    EXPECT_EQ (tapAt (detector, { 0, 500, 1000, 1500 }), (std::vector<double> { -1, 120, 120, 120 }));

    TapTempoDetector offset;
    const auto results = tapAt (offset, { 12345.5, 12945.5, 13545.5 });
    EXPECT_DOUBLE_EQ (results[1], 100.0);
    EXPECT_DOUBLE_EQ (results[2], 100.0);
}

TEST (TapTempoDetector, SeriesWindowCountsFromTheFirstTap)
{
    TapTempoDetector detector;
    // 5400 is more than 5000 ms after the first tap: a new series, so no tempo; 5900 gives 120.
    EXPECT_EQ (tapAt (detector, { 0, 500, 1000, 5400, 5900 }), (std::vector<double> { -1, 120, 120, -1, 120 }));

    TapTempoDetector edge;
    const auto results = tapAt (edge, { 0, 5000 });
    EXPECT_DOUBLE_EQ (results[1], 12.0) << "a tap exactly 5000 ms on still belongs to the series";
}

TEST (TapTempoDetector, ResetStartsANewSeries)
{
    TapTempoDetector detector;
    tapAt (detector, { 0, 500 });
    detector.reset();
    EXPECT_EQ (tapAt (detector, { 600, 1200 }), (std::vector<double> { -1, 100 }));
}

TEST (TapTempoDetector, TapsInOneMillisecondNeverGiveAnInfiniteTempo)
{
    TapTempoDetector detector;
    EXPECT_EQ (tapAt (detector, { 100, 100, 100 }), (std::vector<double> { -1, -1, -1 }));

    const auto next = detector.addTap (600);
    ASSERT_TRUE (next.has_value());
    EXPECT_TRUE (std::isfinite (*next));
    EXPECT_GT (*next, 0.0);
}

TEST (TapTempoDetector, ProgramWideTapsSetTheShowTempoAndResetForgetsTheSeries)
{
    auto& programWide = Globals::getInstance().getTapTempoDetector();
    auto& manager = RackSpaceManager::createInstance();
    manager.setTempo (120.0f);

    programWide.reset();
    programWide.tap();
    EXPECT_EQ (manager.getTempo(), 120.0) << "one tap gives no tempo";

    juce::Thread::sleep (100);   // about 600 bpm: inside the show's range
    programWide.tap();
    const auto tapped = manager.getTempo();
    EXPECT_NE (tapped, 120.0);
    EXPECT_TRUE (std::isfinite (tapped));
    EXPECT_GT (tapped, 0.0);

    programWide.reset();
    programWide.tap();
    EXPECT_EQ (manager.getTempo(), tapped) << "a single tap after a reset changes nothing";
}

TEST (TapTempoDetector, TapsTooFastForTheShowsTempoRangeLeaveTheTempo)
{
    auto& programWide = Globals::getInstance().getTapTempoDetector();
    auto& manager = RackSpaceManager::createInstance();
    manager.setTempo (120.0f);

    // Taps a few microseconds apart, as from a pedal that bounces: far above 999 bpm.
    programWide.reset();

    for (int i = 0; i < 3; ++i)
        programWide.tap();

    EXPECT_EQ (manager.getTempo(), 120.0);

    // The detector itself still measures them; only the show refuses the result.
    TapTempoDetector detector;
    const auto results = tapAt (detector, { 0, 2, 4 });
    EXPECT_DOUBLE_EQ (results[2], 30000.0);
    programWide.reset();
}

} // namespace
} // namespace vux
