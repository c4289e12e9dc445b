#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace vux
{

/** Turns taps into a tempo: a least-squares line through the tap times of the current
    series. A series ends when a tap comes more than five seconds after its first tap.

    The program's one detector belongs to Globals, which hands its tempos to the show.
*/
class TapTempoDetector
{
public:
    /** What takes each tempo that tap() gives, in beats per minute. */
    using TempoTarget = std::function<void (float)>;

    /** A detector whose taps set no tempo: tap() only measures. */
    TapTempoDetector() = default;

    /** A detector whose taps hand their tempo to the target. */
    explicit TapTempoDetector (TempoTarget tempoTarget) : target (std::move (tempoTarget)) {}

    virtual ~TapTempoDetector() = default;

    /** A tap now; hands the target a tempo from the second tap of a series on, when the
        taps give one within 20 to 999 bpm (the range of every other tempo the show takes).
        Any thread but the audio thread.
    */
    void tap();

    /** Forgets the current series. */
    void reset();

    /** Adds a tap at a time in milliseconds and returns the tempo it gives, in beats per
        minute; nothing for the first tap of a series or when the taps give no finite tempo
        (all of them in the same millisecond).
    */
    std::optional<double> addTap (double nowMilliseconds);

    static constexpr double seriesWindowMilliseconds = 5000.0;
    static constexpr double minimumTempo = 20.0, maximumTempo = 999.0;

private:
    const TempoTarget target;
    juce::CriticalSection lock;
    double seriesStart = -1.0;
    int count = 0;
    double sumX = 0.0, sumXX = 0.0, sumY = 0.0, sumXY = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTempoDetector)
};

} // namespace vux
