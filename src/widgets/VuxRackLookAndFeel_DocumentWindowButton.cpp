/*
 * Paints a round button from the component's current bounds and a single fill colour: a disc, a
 * darker rim, and a glyph on top while the mouse is over it. The toggle state picks one of two
 * glyph paths given at construction.
 */
#include "widgets/VuxRackLookAndFeel_DocumentWindowButton.h"

namespace vux
{

VuxRackLookAndFeel_DocumentWindowButton::VuxRackLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour fillColour,
                                                                                  juce::Path normalGlyph, juce::Path toggledGlyph)
    : juce::Button (name), colour (fillColour), normalShape (std::move (normalGlyph)), toggledShape (std::move (toggledGlyph))
{
}

void VuxRackLookAndFeel_DocumentWindowButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    // cx and cy are already half sizes, so a 20 by 20 button gets a radius of 5, or 4.5 while
    // pressed.
    const auto radius = (isButtonDown ? 0.45f : 0.5f) * juce::jmin (cx, cy);

    g.setColour (colour);
    g.fillEllipse (cx - radius, cy - radius, 2 * radius, 2 * radius);

    auto outline = colour.darker (0.4f);

    if (! isEnabled())
        outline = outline.withAlpha ((juce::uint8) 0x99);

    g.setColour (outline);
    g.drawEllipse (cx - radius, cy - radius, 2 * radius, 2 * radius, 0.2f * radius);

    if (! isMouseOver)
        return;

    auto glyphColour = colour.darker (0.4f).darker (0.4f);

    if (! isEnabled())
        glyphColour = glyphColour.withAlpha ((juce::uint8) 0x99);

    auto shape = getToggleState() ? toggledShape : normalShape;
    // The square's corners lie about 0.78 radii from the centre, inside the rim's inner edge at
    // 0.9, so the glyph stays clear of the rim.
    const juce::Rectangle<float> square (cx - 0.55f * radius, cy - 0.55f * radius, 1.1f * radius, 1.1f * radius);
    g.setColour (glyphColour);
    g.fillPath (shape, shape.getTransformToScaleToFit (square, true));
}

} // namespace vux
