/*
 * Turns a knob style number into a size, a back plate and the ring fields that the look-and-feel
 * reads. The constructor replaces an out-of-range number with 0, then hands the stored style to
 * applyStyle, which indexes its table without a check of its own. Drawbar styles also get their
 * own size limits and an inverted value.
 */
#include "widgets/VuxRackKnob.h"

namespace vux
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

VuxRackKnob::VuxRackKnob (RackSpace* owner, int knobStyle)
    : ContinuousWidget (owner, knobType, juce::isPositiveAndBelow (knobStyle, numStyles) ? knobStyle : 0,
                        juce::Slider::RotaryVerticalDrag)
{
    getConstrainer().setSizeLimits (8, 8, 256, 256);
    setCaptionHeight (0.175f);
    applyStyle (style);
}

VuxRackKnob::~VuxRackKnob() = default;

void VuxRackKnob::applyStyle (int knobStyle)
{
    struct Look
    {
        int width, height, backPlate;
        float radius;
        juce::uint32 colour;
    };

    // Rows are in style order. Raising numStyles without adding a row would leave a zero-filled
    // one, and so a knob of size 0 by 0.
    static constexpr Look looks[numStyles] {
        { 80, 80, 1, 0.68f, 0xff4682b4 }, { 80, 80, 1, 0.68f, 0xff228b22 }, { 80, 80, 1, 0.68f, 0xfff5f5f5 },
        { 80, 80, 1, 0.68f, 0xff621ea1 }, { 80, 80, 3, 0.68f, 0xffff0000 }, { 80, 80, 0, 0.9f, 0xffffffff },
        { 80, 80, 2, 0.9f, 0xffffffff },  { 80, 80, 0, 0.9f, 0xffffffff },  { 80, 80, 2, 0.9f, 0xff9acd32 },
        { 100, 140, 7, 0.68f, 0xffff4500 }, { 30, 169, 7, 0.68f, 0xffffffff }, { 30, 169, 7, 0.68f, 0xffffffff },
        { 30, 169, 7, 0.68f, 0xffffffff }, { 80, 80, 0, 0.9f, 0xffb22222 }
    };

    const auto& look = looks[knobStyle];
    setBackPlate (look.backPlate);
    arcRadius = look.radius;
    arcColour = juce::Colour (look.colour);

    // Fields not set here keep their member initialisers. The angles stay symmetric about 2 pi,
    // the top: style 7 sweeps 1.7 pi (306 degrees), the default 1.6 pi (288).
    switch (knobStyle)
    {
        case 4:  arcColourBelowCentre = juce::Colours::red; arcCentre = 0.5f; break;
        case 5:
        case 13: arcStartAngle = 1.175f * pi; arcEndAngle = 2.825f * pi; break;
        case 6:  arcThickness = 3.0f; break;
        case 7:  arcStartAngle = 1.15f * pi; arcEndAngle = 2.85f * pi; break;
        case 8:  arcThickness = 3.0f; break;
        case 9:  arcTrackAlpha = 0.2f; break;
        default: break;
    }

    setSize (look.width, look.height);

    if (isDrawbarStyle (knobStyle))
    {
        // A drawbar is pulled out towards the player: fully in is the top of its range.
        getConstrainer().setSizeLimits (20, 55, 100, 445);
        setInvert (true);
        setWidgetValue ({}, juce::jlimit (0.0f, 1.0f, getValue()));
    }
}

} // namespace vux
