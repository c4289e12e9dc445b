// The master volume: the knob's curve, the gain the audio output applies and the decibels
// the main window shows.
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/MasterVolumeCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vux
{
namespace
{
TEST (MasterVolume, KnobPositionsGiveTheGainAndTheDecibelsShown)
{
    auto& globals = Globals::getInstance();

    struct Case { float position; float gain; float decibels; };
    // The gain column ties to the decibels by 20 * log10 (gain): 0.5005 gives about -6.01, shown
    // as -6.0, and 1.9952623 gives 6.0. A gain of 0 has no finite logarithm and is shown as the
    // floor of -100.
    const Case cases[] {
        { 1.0f,                               1.9952623f,  6.0f },
        { 0.5f,                               0.5005f,    -6.0f },
        { 0.0f,                               0.0f,     -100.0f },
        { MasterVolumeCurve::unityPosition(), 1.0f,        0.0f },
    };

    for (const auto& c : cases)
    {
        globals.setMasterVolume (c.position);
        EXPECT_NEAR (globals.getMasterGain(), c.gain, 1.0e-4f) << "position " << c.position;
        EXPECT_FLOAT_EQ (MasterVolumeCurve::displayedDecibels (globals.getMasterGain()), c.decibels) << "position " << c.position;
    }

    EXPECT_FLOAT_EQ (MasterVolumeCurve::gainForPosition (1.0f), 1.9952623f) << "the top is exact, not computed";
}

TEST (MasterVolume, StoredStartupGainsTurnBackIntoKnobPositions)
{
    EXPECT_NEAR (MasterVolumeCurve::positionForGain (1.0), 0.7075f, 5.0e-4f) << "about 0.7075";
    EXPECT_NEAR (MasterVolumeCurve::unityPosition(), 0.7075f, 5.0e-4f) << "about 0.7075";
    EXPECT_FLOAT_EQ (MasterVolumeCurve::positionForGain (0.0), 0.0f);
    EXPECT_FLOAT_EQ (MasterVolumeCurve::positionForGain (-1.0), 0.0f) << "a damaged setting gives silence, not NaN";

    // Going from gain to position and back must return the same gain within 0.0001, from a quarter
    // up to the top of the range, so a stored gain survives being turned into a knob position.
    for (const auto gain : { 0.25, 0.5, 1.0, 1.5, 1.9952623 })
        EXPECT_NEAR (MasterVolumeCurve::gainForPosition (MasterVolumeCurve::positionForGain (gain)), gain, 1.0e-4) << gain;
}

TEST (MasterVolume, DecibelsRoundToOneDecimalAndStopAtMinusHundred)
{
    struct Case { double decibels; float shown; };
    // The values on both sides of a half step tell rounding to nearest from cutting off:
    // truncation would show 0.26 as 0.2, and rounding down would show -0.24 as -0.3.
    const Case cases[] { { 0.26, 0.3f }, { 0.24, 0.2f }, { -0.24, -0.2f }, { -0.26, -0.3f }, { -140.0, -100.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (MasterVolumeCurve::displayedDecibels ((float) std::pow (10.0, c.decibels / 20.0)), c.shown) << c.decibels;
}

} // namespace
} // namespace vux
