#pragma once

namespace vux
{

/** The master volume's knob curve: gain = 10^(6/20) × position^(10^(6/20)), so the top of
    the knob is +6 dB and unity gain sits at about 0.7075.
*/
struct MasterVolumeCurve
{
    /** 10^(6/20) and 10^(-6/20) as single-precision numbers. */
    static constexpr float maxGain = 1.9952623f;
    static constexpr float inverseMaxGain = 0.5011872f;

    /** The linear gain of a knob position 0..1 (+6 dB at 1, silence at 0). */
    static float gainForPosition (float position);

    /** The knob position of a linear gain, as the stored start-up volume is turned back. */
    static float positionForGain (double gain);

    /** The knob position of unity gain. */
    static float unityPosition();

    /** The gain in decibels as the main window shows it: one decimal place, halves going
        up, never below -100 (silence shows -100).
    */
    static float displayedDecibels (float gain);
};

} // namespace vux
