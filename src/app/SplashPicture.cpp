/*
 * Paints the start-up picture into an opaque image from fixed coordinates. The layers depend on
 * their order: the backdrop covers everything, two translucent spotlights tint it, and the mark
 * goes on top of both. The spotlights start at different points of the top edge but share the
 * target x = 128, which is also the centre of the mark.
 */
#include "app/SplashPicture.h"

namespace vux
{

namespace
{
constexpr int pictureWidth = 512, pictureHeight = 260;

void drawBackdrop (juce::Graphics& g)
{
    juce::ColourGradient sky (juce::Colour (0xff1b2230), 0.0f, 0.0f,
                              juce::Colour (0xff07090d), 0.0f, (float) pictureHeight, false);
    g.setGradientFill (sky);
    // Without a colour argument fillAll() uses the current fill, so the gradient has to be set
    // first.
    g.fillAll();

    // The stage floor, lit from above.
    juce::ColourGradient floor (juce::Colour (0xff2a2f38), 0.0f, 200.0f,
                                juce::Colour (0xff0d0f13), 0.0f, (float) pictureHeight, false);
    g.setGradientFill (floor);
    g.fillRect (0, 200, pictureWidth, pictureHeight - 200);
}

void drawSpotlight (juce::Graphics& g, float sourceX, float targetX, juce::Colour colour)
{
    // The beam widens from 12 pixels at the top edge to 140 at y = 214, which is also the centre
    // line of the pool of light below.
    juce::Path beam;
    beam.startNewSubPath (sourceX - 6.0f, 0.0f);
    beam.lineTo (sourceX + 6.0f, 0.0f);
    beam.lineTo (targetX + 70.0f, 214.0f);
    beam.lineTo (targetX - 70.0f, 214.0f);
    beam.closeSubPath();

    juce::ColourGradient light (colour.withAlpha (0.35f), sourceX, 0.0f,
                                colour.withAlpha (0.0f), targetX, 214.0f, false);
    g.setGradientFill (light);
    g.fillPath (beam);

    // Radial, with a radius of 80 that equals half the ellipse's width, so the pool fades out
    // exactly at its left and right ends.
    juce::ColourGradient pool (colour.withAlpha (0.45f), targetX, 214.0f,
                               colour.withAlpha (0.0f), targetX + 80.0f, 214.0f, true);
    g.setGradientFill (pool);
    g.fillEllipse (targetX - 80.0f, 204.0f, 160.0f, 20.0f);
}

void drawMark (juce::Graphics& g, juce::Point<float> centre)
{
    const auto radius = 58.0f;

    // A ring like a knob's scale, open at the bottom.
    juce::Path ring;
    // Angles run clockwise from twelve o'clock, so -135 to 135 degrees leaves a quarter of the
    // circle open at the bottom.
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                        juce::MathConstants<float>::pi * -0.75f, juce::MathConstants<float>::pi * 0.75f, true);
    g.setColour (juce::Colour (0xff4682b4));
    g.strokePath (ring, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Level bars rising inside the ring, in the meter's colours.
    const juce::Colour barColours[] = { juce::Colour (0xff3cb371), juce::Colour (0xff3cb371),
                                        juce::Colour (0xffe8c547), juce::Colour (0xffff4500) };
    const float heights[] = { 34.0f, 52.0f, 42.0f, 24.0f };

    for (int i = 0; i < 4; ++i)
    {
        const auto x = centre.x - 34.0f + (float) i * 18.0f;
        g.setColour (barColours[i]);
        g.fillRoundedRectangle (x, centre.y + 26.0f - heights[i], 12.0f, heights[i], 2.0f);
    }

    // The pointer of the knob.
    g.setColour (juce::Colour (0xfff5f5f5));
    g.drawLine (centre.x, centre.y - radius + 4.0f, centre.x, centre.y - radius + 22.0f, 4.0f);
}
} // namespace

juce::Image drawSplashPicture()
{
    juce::Image picture (juce::Image::RGB, pictureWidth, pictureHeight, true);
    juce::Graphics g (picture);

    drawBackdrop (g);
    drawSpotlight (g, 40.0f, 128.0f, juce::Colour (0xfffff3d6));
    drawSpotlight (g, 230.0f, 128.0f, juce::Colour (0xffb0d4ff));
    drawMark (g, { 128.0f, 112.0f });

    // A thin line under the texts on the right.
    g.setColour (juce::Colour (0x664682b4));
    g.fillRect (272, 64, 224, 1);
    return picture;
}

} // namespace vux
