// The main panel's pictures: the tiles of the top bar and the bottom area, the frame drawn
// stretched around them, and the pictures of its buttons.
#include "AssetGenerator.h"

namespace vux::assets
{
namespace
{
using juce::Colour;

/** A brushed-metal tile that repeats in both directions. */
juce::MemoryBlock makeTile (int width, int height, Colour base, int seed)
{
    // Not cleared on creation, since the loops below write all of its pixels.
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Divided by the full size, so the last column of a 128-pixel tile is at 127/128 and
            // not at 1, which would repeat the first column where tiles meet.
            const auto u = (float) x / (float) width, v = (float) y / (float) height;
            // The vertical coordinate is stretched twelvefold, so the grain changes much faster
            // downwards than across and reads as horizontal brushing. Subtracting 0.5 lets it go
            // both ways from the base colour.
            const auto grain = periodicTurbulence (u * 1.0f, v * 12.0f, 1, 3, seed) - 0.5f;
            // Both calls take a positive amount, hence the split by sign: a grain of 0.2 brightens
            // by 0.07, one of -0.2 darkens by 0.07.
            pixels.setPixelColour (x, y, grain >= 0 ? base.brighter (grain * 0.35f) : base.darker (-grain * 0.35f));
        }

    return encodePng (image);
}

/** A bevelled frame with a transparent middle, drawn stretched with 15-pixel corners. */
void drawFrame (juce::Graphics& g)
{
    // Inset by one pixel because the 2-pixel line is centred on the edge and so just fills the
    // 64-pixel picture. The curves of all three lines end within 10 pixels of the border, inside
    // the 15-pixel corners, so stretching affects only straight parts.
    const juce::Rectangle<float> outer (1.0f, 1.0f, 62.0f, 62.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (outer, 8.0f, 2.0f);
    g.setColour (Colour (0xff8a8f98).withAlpha (0.7f));
    g.drawRoundedRectangle (outer.reduced (2.0f), 6.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (outer.reduced (4.0f), 5.0f, 1.0f);
}

/** A square button face; `lit` gives the face of a button that is on. */
void drawButtonFace (juce::Graphics& g, float size, bool lit, Colour accent)
{
    // The margin of one pixel leaves room for the outer half of the outline: 0.96 pixels at size
    // 64, 0.72 at 48.
    const juce::Rectangle<float> face (1.0f, 1.0f, size - 2.0f, size - 2.0f);
    // The accent matters only for a lit face, which is why callers drawing an unlit one can pass
    // an empty colour.
    const auto top = lit ? accent.brighter (0.2f) : Colour (0xff4a4e55);
    const auto bottom = lit ? accent.darker (0.6f) : Colour (0xff1e2024);
    g.setGradientFill (juce::ColourGradient (top, 0, 0, bottom, 0, size, false));
    g.fillRoundedRectangle (face, size * 0.15f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (face, size * 0.15f, size * 0.03f);
}

/** The front view's sign: three rack units stacked. */
void drawFrontSymbol (juce::Graphics& g, float s, Colour ink)
{
    g.setColour (ink);

    // Units start at 0.22, 0.42 and 0.62 of the height and are 0.15 high, which leaves gaps of
    // 0.05.
    for (int i = 0; i < 3; ++i)
        g.drawRoundedRectangle (s * 0.22f, s * (0.22f + 0.2f * (float) i), s * 0.56f, s * 0.15f, s * 0.03f, s * 0.04f);
}

/** The wiring view's sign: two blocks joined by a cable. */
void drawBackSymbol (juce::Graphics& g, float s, Colour ink)
{
    g.setColour (ink);
    g.drawRect (s * 0.18f, s * 0.22f, s * 0.24f, s * 0.18f, s * 0.04f);
    g.drawRect (s * 0.58f, s * 0.6f, s * 0.24f, s * 0.18f, s * 0.04f);
    juce::Path cable;
    cable.startNewSubPath (s * 0.42f, s * 0.31f);
    // Runs from the middle of the first block's right edge to the middle of the second's left
    // edge. The control points lie crosswise, at 0.7 and 0.3, which gives the cable its S bend.
    cable.cubicTo (s * 0.7f, s * 0.31f, s * 0.3f, s * 0.69f, s * 0.58f, s * 0.69f);
    g.strokePath (cable, juce::PathStrokeType (s * 0.04f));
}

/** The setlist view's sign: a list of lines with bullets. */
void drawSetlistSymbol (juce::Graphics& g, float s, Colour ink)
{
    g.setColour (ink);

    for (int i = 0; i < 3; ++i)
    {
        // The middle of the row; bullet and bar both subtract half their own height from it.
        const auto y = s * (0.28f + 0.22f * (float) i);
        g.fillEllipse (s * 0.2f, y - s * 0.04f, s * 0.08f, s * 0.08f);
        g.fillRect (s * 0.34f, y - s * 0.025f, s * 0.46f, s * 0.05f);
    }
}

/** The tuner's sign: a tuning fork. */
void drawTunerSymbol (juce::Graphics& g, float s, Colour ink)
{
    g.setColour (ink);
    juce::Path fork;
    fork.startNewSubPath (s * 0.36f, s * 0.18f);
    fork.lineTo (s * 0.36f, s * 0.5f);
    // The curve passes only halfway to its control point, so its lowest point is at 0.58 rather
    // than 0.66. The handle starts at 0.6, within the thickness of that line, so the parts join.
    fork.quadraticTo (s * 0.5f, s * 0.66f, s * 0.64f, s * 0.5f);
    fork.lineTo (s * 0.64f, s * 0.18f);
    fork.startNewSubPath (s * 0.5f, s * 0.6f);
    fork.lineTo (s * 0.5f, s * 0.84f);
    g.strokePath (fork, juce::PathStrokeType (s * 0.08f));
}

void drawPanic (juce::Graphics& g, float s)
{
    // A radial gradient starting up and to the left of the middle, which makes the button look
    // domed.
    g.setGradientFill (juce::ColourGradient (Colour (0xffe0402f), s * 0.3f, s * 0.3f, Colour (0xff6d130b), s, s, true));
    g.fillEllipse (s * 0.06f, s * 0.06f, s * 0.88f, s * 0.88f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (s * 0.06f, s * 0.06f, s * 0.88f, s * 0.88f, s * 0.04f);
    g.setColour (juce::Colours::whitesmoke);
    // Bar and dot are both centred on half the width and together form an exclamation mark.
    g.fillRoundedRectangle (s * 0.45f, s * 0.24f, s * 0.1f, s * 0.34f, s * 0.04f);
    g.fillEllipse (s * 0.44f, s * 0.64f, s * 0.12f, s * 0.12f);
}

void drawRecord (juce::Graphics& g, float s, bool on)
{
    // The face stays unlit even while recording; the state shows in the dot and the ring around
    // it.
    drawButtonFace (g, s, false, {});
    const auto dot = on ? Colour (0xffff2a1a) : Colour (0xff7a1d16);
    g.setGradientFill (juce::ColourGradient (dot.brighter (0.4f), s * 0.4f, s * 0.4f, dot.darker (0.3f), s * 0.7f, s * 0.7f, true));
    g.fillEllipse (s * 0.27f, s * 0.27f, s * 0.46f, s * 0.46f);

    if (on)
    {
        // A translucent ring for the glow, its inner edge at a radius of 0.255 against the dot's
        // 0.23, so a thin line of the face stays visible between them.
        g.setColour (Colour (0xffff6a50).withAlpha (0.35f));
        g.drawEllipse (s * 0.22f, s * 0.22f, s * 0.56f, s * 0.56f, s * 0.05f);
    }
}

void drawArrow (juce::Graphics& g, float s, bool up)
{
    drawButtonFace (g, s, false, {});
    juce::Path arrow;
    // The base lies at 0.64 with the tip at 0.3 for up, and at 0.36 with the tip at 0.7 for down,
    // so the two arrows are mirror images.
    arrow.addTriangle (s * 0.25f, up ? s * 0.64f : s * 0.36f, s * 0.75f, up ? s * 0.64f : s * 0.36f,
                       s * 0.5f, up ? s * 0.3f : s * 0.7f);
    g.setColour (juce::Colours::whitesmoke.withAlpha (0.85f));
    g.fillPath (arrow);
}
} // namespace

void addPanelAssets (std::vector<Asset>& assets)
{
    // The reference to the list is used only while this function runs. The stored lambda holds
    // copies of the size and the drawing function, because it is called after this function has
    // returned.
    const auto add = [&assets] (const char* name, int w, int h, std::function<void (juce::Graphics&)> draw)
    {
        assets.push_back ({ name, [w, h, draw] { return picture (w, h, draw); } });
    };

    assets.push_back ({ "panel_top_tile.png", [] { return makeTile (128, 56, Colour (0xff33363c), 501); } });
    assets.push_back ({ "panel_bottom_tile.png", [] { return makeTile (128, 114, Colour (0xff2b2d32), 502); } });
    add ("panel_frame.png", 64, 64, drawFrame);

    const auto ink = Colour (0xffe6e6e6);
    const auto accent = Colour (0xff2f6db5);

    // Adds five pictures per state, and the suffix keeps their file names apart.
    for (const bool on : { false, true })
    {
        const juce::String suffix = on ? "_on.png" : "_off.png";
        // Symbols on unlit faces are slightly see-through, so a lit button stands out by its
        // symbol too.
        const auto symbolInk = on ? juce::Colours::white : ink.withAlpha (0.8f);

        // The loop's values are copied into the lambda, since they are gone by the time the
        // picture is drawn. The same holds for the buttons below.
        assets.push_back ({ "view_front" + suffix, [on, accent, symbolInk]
                            { return picture (64, 64, [=] (juce::Graphics& g) { drawButtonFace (g, 64, on, accent); drawFrontSymbol (g, 64, symbolInk); }); } });
        assets.push_back ({ "view_back" + suffix, [on, accent, symbolInk]
                            { return picture (64, 64, [=] (juce::Graphics& g) { drawButtonFace (g, 64, on, accent); drawBackSymbol (g, 64, symbolInk); }); } });
        assets.push_back ({ "view_setlist" + suffix, [on, accent, symbolInk]
                            { return picture (64, 64, [=] (juce::Graphics& g) { drawButtonFace (g, 64, on, accent); drawSetlistSymbol (g, 64, symbolInk); }); } });
        // Smaller than the view buttons and lit in a colour of its own, so the shared accent is
        // not captured.
        assets.push_back ({ "tuner" + suffix, [on, symbolInk]
                            { return picture (48, 48, [=] (juce::Graphics& g) { drawButtonFace (g, 48, on, Colour (0xff3d7f4f)); drawTunerSymbol (g, 48, symbolInk); }); } });
        assets.push_back ({ "record" + suffix, [on]
                            { return picture (64, 64, [=] (juce::Graphics& g) { drawRecord (g, 64, on); }); } });
    }

    // These buttons have a single picture, with no on and off states, and so stay outside the
    // loop.
    add ("panic.png", 64, 64, [] (juce::Graphics& g) { drawPanic (g, 64); });
    add ("page_up.png", 48, 48, [] (juce::Graphics& g) { drawArrow (g, 48, true); });
    add ("page_down.png", 48, 48, [] (juce::Graphics& g) { drawArrow (g, 48, false); });
}

} // namespace vux::assets
