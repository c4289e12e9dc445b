/*
 * Renders small pictures into ARGB images at fixed pixel coordinates and leaves scaling to whoever
 * shows them. createIcon puts a round disc under the symbol from drawSymbol, except for the menu
 * dots, and setIcon gives one such image to all three states of a button. The faceplate and the
 * scope screen are wrapped in drawables that the caller owns, while fillBackground paints straight
 * into the caller's context.
 */
#include "ui/tools/ToolPictures.h"

namespace vux::ToolPictures
{

namespace
{
constexpr int iconSize = 32;

void drawSymbol (juce::Graphics& g, Icon icon)
{
    const auto centre = (float) iconSize / 2.0f;
    g.setColour (juce::Colours::white);

    switch (icon)
    {
        case Icon::add:
            g.fillRect (juce::Rectangle<float> (9.0f, centre - 2.0f, 14.0f, 4.0f));
            g.fillRect (juce::Rectangle<float> (centre - 2.0f, 9.0f, 4.0f, 14.0f));
            break;

        case Icon::remove:
            g.fillRect (juce::Rectangle<float> (9.0f, centre - 2.0f, 14.0f, 4.0f));
            break;

        case Icon::rename:
        {
            juce::Path pencil;
            // The pencil is built upright around the origin, with its tip at (0, 9), so that it
            // turns about its own middle. The eighth of a turn is clockwise on screen and brings
            // the tip to the lower left, at about (9.6, 22.4) after the move to the centre.
            pencil.addRectangle (-2.0f, -9.0f, 4.0f, 14.0f);
            pencil.addTriangle (-2.0f, 5.0f, 2.0f, 5.0f, 0.0f, 9.0f);
            pencil.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f)
                                       .translated (centre, centre));
            g.fillPath (pencil);
            break;
        }

        case Icon::menu:
            // The dots' centres lie at x = 8, 16 and 24. Taking off the radius of 2.5 gives left
            // edges of 5.5, 13.5 and 21.5.
            for (int dot = -1; dot <= 1; ++dot)
                g.fillEllipse (centre + (float) dot * 8.0f - 2.5f, centre - 2.5f, 5.0f, 5.0f);
            break;
    }
}
} // namespace

void fillBackground (juce::Graphics& g, const juce::Image& texture)
{
    if (! texture.isValid())
    {
        g.fillAll (juce::Colour (0xff2a2d33));
        return;
    }

    g.setTiledImageFill (texture, 0, 0, 1.0f);
    g.fillAll();
}

juce::Image createIcon (Icon icon)
{
    // The image starts out cleared, so the pixels outside the disc stay transparent and the
    // button's background shows through.
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (image);

    if (icon != Icon::menu)
    {
        g.setColour (juce::Colour (0xff3c4450));
        g.fillEllipse (1.0f, 1.0f, (float) iconSize - 2.0f, (float) iconSize - 2.0f);
        g.setColour (juce::Colour (0xffa0a0a0));
        // The outline is one pixel wide and centred on its path. An inset of 1.5 therefore puts
        // its outer edge at 1 and 31, exactly on the rim of the filled disc.
        g.drawEllipse (1.5f, 1.5f, (float) iconSize - 3.0f, (float) iconSize - 3.0f, 1.0f);
    }

    drawSymbol (g, icon);
    return image;
}

void setIcon (juce::ImageButton& button, Icon icon)
{
    const auto image = createIcon (icon);
    // The flags keep the button's own size, rescale the image when that size changes and preserve
    // its proportions. The normal state has a transparent overlay, which leaves the icon untinted.
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 1.0f, juce::Colour (0x804682b4),
                      image, 1.0f, juce::Colour (0x804682b4));
}

juce::Image createRigManagerBanner()
{
    juce::Image image (juce::Image::ARGB, 150, 39, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffd0d0d0));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("RIG", 0, 0, 150, 24, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xff4682b4));
    g.setFont (juce::Font (13.0f, juce::Font::plain));
    g.drawText ("MANAGER", 2, 24, 148, 15, juce::Justification::centredLeft);
    return image;
}

std::unique_ptr<juce::Drawable> createTunerFaceplate()
{
    constexpr float width = 1080.0f, height = 600.0f;
    juce::Image image (juce::Image::ARGB, (int) width, (int) height, true);
    juce::Graphics g (image);

    g.setColour (juce::Colour (0xff202328));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 24.0f);
    g.setColour (juce::Colour (0xff5a6069));
    g.drawRoundedRectangle (2.0f, 2.0f, width - 4.0f, height - 4.0f, 24.0f, 3.0f);

    // The scale under the note: ticks every 10 cents, the centre mark taller.
    const auto scaleY = height * 0.78f;
    g.setColour (juce::Colour (0xffa0a0a0));

    for (int cents = -50; cents <= 50; cents += 10)
    {
        // Maps -50..+50 cents onto the width less a margin of 60 at each side: -50 gives x = 60, 0
        // gives 540 and +50 gives 1020, so neighbouring ticks are 96 pixels apart.
        const auto x = width / 2.0f + (float) cents / 50.0f * (width / 2.0f - 60.0f);
        const auto tick = cents == 0 ? 40.0f : 20.0f;
        g.fillRect (x - 1.5f, scaleY, 3.0f, tick);
    }

    g.setFont (juce::Font (28.0f));
    g.drawText ("-50", 20, (int) (scaleY + 44.0f), 100, 32, juce::Justification::centredLeft);
    g.drawText ("+50", (int) width - 120, (int) (scaleY + 44.0f), 100, 32, juce::Justification::centredRight);

    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}

std::unique_ptr<juce::Drawable> createScopePicture()
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);

    g.setColour (juce::Colour (0xff0b1a10));
    g.fillRoundedRectangle (0.0f, 0.0f, 200.0f, 200.0f, 12.0f);
    g.setColour (juce::Colour (0xff1f4a2a));

    // Lines at 20, 40 and so on up to 180 in both directions make squares of 20 pixels; the outer
    // edge is left to the frame.
    for (int line = 20; line < 200; line += 20)
    {
        g.drawHorizontalLine (line, 4.0f, 196.0f);
        g.drawVerticalLine (line, 4.0f, 196.0f);
    }

    // One step on the trace, as the tester sends it.
    juce::Path trace;
    trace.startNewSubPath (6.0f, 150.0f);
    trace.lineTo (80.0f, 150.0f);
    trace.lineTo (80.0f, 60.0f);
    trace.lineTo (120.0f, 60.0f);
    trace.lineTo (120.0f, 150.0f);
    trace.lineTo (194.0f, 150.0f);
    g.setColour (juce::Colour (0xff4cff7a));
    g.strokePath (trace, juce::PathStrokeType (2.0f));

    g.setColour (juce::Colour (0xff5a6069));
    g.drawRoundedRectangle (1.0f, 1.0f, 198.0f, 198.0f, 12.0f, 2.0f);

    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}

} // namespace vux::ToolPictures
