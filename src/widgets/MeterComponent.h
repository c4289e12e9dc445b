#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The application's bar meter: a vertical or horizontal bar whose lit length follows a
    level, green at the low end, shading to yellow and turning to a warning colour near the
    top, optionally divided into segments.

    The bar picture is drawn once per size (createImages); a repaint only fills the
    background and copies the lit part of the picture. Message thread only.
*/
class MeterComponent : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    enum Kind { vertical = 0, horizontal = 1 };

    /** The places of -30 dB and -3 dB on the curved scale, as fractions of the bar. */
    static constexpr float lowPartEnd = 0.28066018f;
    static constexpr float defaultMidPoint = 0.8806799f;

    MeterComponent (int kind, int segments, juce::Colour highColour, juce::Colour backgroundColour, float midPoint);
    ~MeterComponent() override;

    /** Shows a level of 0..1 on the curved scale (the level to the power 1 / e); repaints only
        when the shown level changes. A level that is not a number is ignored. */
    void setLevel (float value);

    /** The level shown, after the curve. */
    float getLevel() const noexcept { return level; }

    /** Rebuilds the bar picture for the current size; the owner calls it after every resize. */
    void createImages();

    const juce::Image& getBarImage() const noexcept { return barImage; }

    void paint (juce::Graphics& g) override;

private:
    const int kind;
    const int segments;
    float level = 0.0f;
    const float curve = 2.7182817f;
    const float midPoint;
    const juce::Colour lowColour { 0xff008000 };
    const juce::Colour midColour { 0xffffff00 };
    const juce::Colour highColour;
    const juce::Colour backgroundColour;
    const int separatorThickness = 1;
    juce::Image barImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

} // namespace vux
