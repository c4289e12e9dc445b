/*
 * Computes the envelope's value from the time since its current start and reports it when it
 * differs from the last one sent. Attack, decay and sustain share one start time; the release sets
 * its own, so its position counts from 0 again.
 */
#include "script/runtime/ADSR.h"

#include "script/runtime/FunctionGeneratorManager.h"

#include <limits>

namespace vux
{

void ADSR::Update (double now)
{
    // Clamping keeps the cast to int within range.
    tickIfMoved (static_cast<int> (juce::jlimit (-2.0e9, 2.0e9, now - startTime)));
}

void ADSR::Tick()
{
    const double t = lastPosition;
    const double a = attackTime, d = decayTime, r = releaseTime;
    const double l = attackLevel, s = sustainLevel;
    double newValue = value;

    if (phase == 'A')
    {
        if (t >= a || a <= 0)
            phase = 'D';
        else
            newValue = t * l / a;
    }

    // A separate "if" lets a finished attack yield a decay value in the same tick. With attack
    // 100, decay 200, levels 1.0 and 0.5, position 200 gives 0.75.
    if (phase == 'D')
    {
        if (t > a + d || d <= 0)
        {
            phase = 'S';
            newValue = s;
        }
        else
        {
            newValue = l + (s - l) * (t - a) / d;
        }
    }
    else if (phase == 'S')
    {
        newValue = s;
    }
    else if (phase == 'R')
    {
        if (t >= r)
        {
            newValue = 0.0;
            manager.RemoveActiveGenerator (this);
        }
        else
        {
            newValue = s - s * t / r;
        }
    }

    value = newValue;

    if (newValue == lastSentValue)
        return;

    lastSentValue = newValue;
    report (t, newValue);
}

void ADSR::StartAttackPhase()
{
    manager.RemoveActiveGenerator (this);
    // Each time is any integer a script gives; their sum must not wrap.
    length = (int) juce::jmin<juce::int64> (std::numeric_limits<int>::max(), (juce::int64) attackTime.load() + decayTime.load());
    phase = 'A';
    value = 0.0;
    // Differs from the starting value 0.0, so that value gets reported.
    lastSentValue = -1.0;
    start();
}

void ADSR::StartReleasePhase()
{
    startTime = manager.now();
    length = releaseTime.load();
    phase = 'R';
}

} // namespace vux
