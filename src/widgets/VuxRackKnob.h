#pragma once

#include "widgets/ContinuousWidget.h"

namespace vux
{

/** The knob widget (type 0): a rotary control whose look the style chooses, from a plain
    knob with a value ring to the organ drawbars (styles 10 to 12).

*/
class VuxRackKnob : public ContinuousWidget
{
public:
    VuxRackKnob (RackSpace* rackSpace, int style);
    ~VuxRackKnob() override;

    static constexpr int numStyles = 14;

    /** The drawbar looks, which run upside down. */
    static bool isDrawbarStyle (int style) noexcept  { return style >= 10 && style <= 12; }

    // The look, set from the style; the look-and-feel draws the ring from these.
    float arcRadius = 0.68f;
    juce::Colour arcColour = juce::Colours::white;
    juce::Colour arcColourBelowCentre = juce::Colours::transparentBlack;
    float arcThickness = 6.0f;
    float arcTrackAlpha = 0.4f;
    float arcStartAngle = 1.2f * juce::MathConstants<float>::pi;
    float arcEndAngle = 2.8f * juce::MathConstants<float>::pi;
    float arcCentre = 0.0f;

private:
    void applyStyle (int knobStyle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackKnob)
};

} // namespace vux
