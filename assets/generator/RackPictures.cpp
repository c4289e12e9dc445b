/*
 * Draws the rack, wiring-view, icon and label-preview pictures in code and registers them as named
 * assets. addRackAssets renders nothing itself: it appends entries whose functions run a picture
 * function and pass the image to encodePng or encodeJpeg when called. That can happen after its
 * local tables are gone, so those functions hold their parameters by value. Textures are computed
 * pixel by pixel from periodic noise, while blocks, icons and previews are drawn with
 * juce::Graphics. Since pictures are drawn on several threads, the label lettering goes through a
 * lock.
 */
#include "AssetGenerator.h"

#include <cmath>
#include <mutex>

namespace vux::assets
{

namespace
{
using juce::Colour;

// The last constructor argument clears the pixels, so an image with alpha starts transparent and
// one without starts black. The pictures saved as JPEG use the form without alpha, because that
// format has no transparency.
juce::Image canvas (int width, int height, bool withAlpha = true)
{
    return juce::Image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
}

/** A seamless texture: every pixel from the base colour shifted by tileable noise. */
juce::Image makeTexture (int width, int height, Colour base, float contrast, float grainX, float grainY, int seed)
{
    auto image = canvas (width, height, false);
    // Write-only access suffices because the loop sets every pixel without reading one back.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Noise of period 1 in texture coordinates, so the right edge meets the left.
            const auto u = (float) x / (float) width, v = (float) y / (float) height;
            // The grain values count noise periods across and down the tile, so they must be whole
            // numbers for this noise to end where it began. With grainX 2, the first argument runs
            // from 0 towards 2, two whole periods.
            const auto n = periodicTurbulence (u * grainX, v * grainY, 1, 3, seed);
            const auto fine = periodicNoise (u * (float) width * 0.5f, v * (float) height * 0.5f,
                                             juce::jmax (1, width / 2), seed + 11);
            // Subtracting 0.5 turns each noise value into a signed shift, with the fine noise at
            // 35 percent of the weight. With contrast 0.30 and fine 0.5, an n of 0.7 gives 0.06
            // and a lighter pixel, while 0.3 gives -0.06 and a darker one.
            const auto shade = (n - 0.5f) * contrast + (fine - 0.5f) * contrast * 0.35f;
            // Both brighter and darker expect an amount of zero or more, so the sign chooses the
            // call and is then removed.
            pixels.setPixelColour (x, y, shade >= 0 ? base.brighter (shade) : base.darker (-shade));
        }

    return image;
}

/** Wood grain: rings bent by noise, repeating across the tile. */
juce::Image makeWood (int size, Colour light, Colour dark, int seed)
{
    auto image = canvas (size, size, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto u = (float) x / (float) size, v = (float) y / (float) size;
            // The factors 2 and 8 are whole numbers, so this noise of period 1 takes the same
            // value at opposite edges of the tile.
            const auto warp = periodicTurbulence (u * 2, v * 8, 1, 3, seed);
            // Nine is a whole number of cycles, so the bands at the bottom edge continue at the
            // top of the next tile. The warp shifts the phase by 2.5 cycles per unit of noise,
            // which bends them. Scaling by 0.5 and adding 0.5 brings the sine into 0 to 1.
            const auto rings = 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * (v * 9 + warp * 2.5f));
            const auto streak = periodicNoise (u * 64, v * 4, 64, seed + 3);
            // A proportion of 0 gives the dark colour and 1 the light one. Rings of 0.8 and a
            // streak of 0.4 give 0.6 + 0.1 = 0.7.
            pixels.setPixelColour (x, y, dark.interpolatedWith (light, juce::jlimit (0.0f, 1.0f, rings * 0.75f + streak * 0.25f)));
        }

    return image;
}

/** The rack unit's frame: a dark steel plate with its mounting ears and screws kept inside the
    34-pixel corners, so drawing it stretched never distorts them. */
juce::Image makeRackFrame()
{
    // The very different grains stretch the noise sideways: one period spans 600 pixels across but
    // only 7.5 down, which gives horizontal streaks like brushed metal.
    auto image = makeTexture (600, 180, Colour (0xff2c2e33), 0.35f, 1.0f, 24.0f, 101);
    juce::Graphics g (image);

    // These are the left edges of the two 32-pixel ears; 568 + 32 meets the right edge at 600. The
    // coordinates here are tied to the 600 by 180 texture, so a new size means changing them
    // together.
    for (const float x : { 0.0f, 568.0f })
    {
        juce::ColourGradient ear (Colour (0xff4d5158), x, 0, Colour (0xff383b41), x + 32, 0, false);
        g.setGradientFill (ear);
        g.fillRect (x, 0.0f, 32.0f, 180.0f);
        g.setColour (Colour (0xff17181b));
        // The dark groove lies on the inner side of each ear: pixel column 32 for the left one,
        // column 567 for the right one.
        g.fillRect (x == 0 ? 32.0f : 567.0f, 0.0f, 1.0f, 180.0f);

        for (const float y : { 17.0f, 163.0f })
        {
            // Everything drawn around this centre must stay inside the corner that is not
            // stretched. The slot is the widest part: at the top left it covers x 6 to 26 and y 11
            // to 23.
            const juce::Point<float> screw (x + 16, y);
            g.setColour (Colour (0xff0e0f11));
            g.fillRoundedRectangle (screw.x - 10, screw.y - 6, 20, 12, 6);
            juce::ColourGradient head (Colour (0xffdadde2), screw.x - 4, screw.y - 4, Colour (0xff62666d), screw.x + 5, screw.y + 5, false);
            g.setGradientFill (head);
            g.fillEllipse (screw.x - 5.5f, screw.y - 5.5f, 11, 11);
            g.setColour (Colour (0xff2a2c30));
            g.drawLine (screw.x - 3.5f, screw.y - 3.5f, screw.x + 3.5f, screw.y + 3.5f, 1.5f);
            g.drawLine (screw.x + 3.5f, screw.y - 3.5f, screw.x - 3.5f, screw.y + 3.5f, 1.5f);
        }
    }

    // The light top row and dark bottom row come last so that they also run across the ears.
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawHorizontalLine (0, 0, 600);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawHorizontalLine (179, 0, 600);
    return image;
}

/** A wiring-view block: a rounded body in its category's colour, corners within 15 pixels. */
juce::Image makeBlock (Colour colour)
{
    auto image = canvas (150, 60);
    juce::Graphics g (image);
    // The one-pixel inset leaves room for the outline, which is centred on this edge and reaches
    // 0.75 pixels beyond it.
    const juce::Rectangle<float> body (1, 1, 148, 58);
    juce::ColourGradient fill (colour.brighter (0.35f), 0, 1, colour.darker (0.45f), 0, 59, false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (body, 7);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    // The highlight spans only the straight part of the top edge: 1 + 7 = 8 to 149 - 7 = 142,
    // leaving out the rounded corners.
    g.drawHorizontalLine (2, 8, 142);
    g.setColour (colour.darker (1.2f));
    g.drawRoundedRectangle (body, 7, 1.5f);
    return image;
}

// Gives the drawing function a transparent square and its side length, so one function can serve
// several icon sizes.
juce::Image makeIcon (int size, const std::function<void (juce::Graphics&, float)>& draw)
{
    auto image = canvas (size, size);
    juce::Graphics g (image);
    draw (g, (float) size);
    return image;
}

// Strokes the path twice, first dark and 1.6 pixels wider, which leaves a 0.8-pixel rim on each
// side so the icon stands out on light and dark colours. The light colour stays set on return, and
// drawMidiIcon relies on that.
void strokeIcon (juce::Graphics& g, const juce::Path& path, float width)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (path, juce::PathStrokeType (width + 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colour (0xfff5f5f5));
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawEffectIcon (juce::Graphics& g, float s)
{
    juce::Path wave;
    wave.startNewSubPath (3, s / 2);

    // The phase runs from 0 at x = 3 to three half turns at x = s - 3, so the wave starts and ends
    // on the middle line. At size 24 it swings 6.72 pixels either way. Subtracting the sine makes
    // the first half-wave go up, since y grows downwards.
    for (float x = 3; x <= s - 3; x += 1)
        wave.lineTo (x, s / 2 - std::sin ((x - 3) / (s - 6) * juce::MathConstants<float>::twoPi * 1.5f) * s * 0.28f);

    strokeIcon (g, wave, 2.0f);
}

void drawInstrumentIcon (juce::Graphics& g, float s)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (2, 5, s - 4, s - 10, 2);
    g.setColour (Colour (0xfff5f5f5));

    // Each key is one pixel narrower than its share of the width, so the dark backing shows
    // through as the gap. At size 24 the keys are 4.25 pixels apart and 3.25 wide.
    for (int key = 0; key < 4; ++key)
        g.fillRect (3.5f + (float) key * (s - 7) / 4, 6.0f, (s - 7) / 4 - 1, s - 12);

    g.setColour (Colour (0xff101010));

    // The black keys must come after the white ones, as they overlap them. Each is 4 pixels wide
    // and centred on the start of white key 1 or 2: for key 1 at size 24, x 5.75 to 9.75 around
    // 7.75.
    for (const int key : { 1, 2 })
        g.fillRect (3.5f + (float) key * (s - 7) / 4 - 2, 6.0f, 4.0f, (s - 12) * 0.55f);
}

void drawMidiIcon (juce::Graphics& g, float s)
{
    juce::Path socket;
    socket.addEllipse (2.5f, 2.5f, s - 5, s - 5);
    strokeIcon (g, socket, 2.0f);
    const auto c = s / 2;

    // The pins are filled with the light colour that strokeIcon left set.
    for (int pin = 0; pin < 5; ++pin)
    {
        const auto a = juce::MathConstants<float>::pi * (0.75f + 0.25f * (float) pin) + juce::MathConstants<float>::halfPi;
        g.fillEllipse (c + std::cos (a) * s * 0.24f - 1.6f, c - std::sin (a) * s * 0.24f + 1.2f, 3.2f, 3.2f);
    }
}

void drawOtherIcon (juce::Graphics& g, float s)
{
    juce::Path gear;
    // Eight points between an inner radius of 0.3 and an outer one of 0.42 of the size serve as
    // the gear's teeth.
    gear.addStar ({ s / 2, s / 2 }, 8, s * 0.3f, s * 0.42f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The shadow is the same path moved slightly right and down, so it has to be filled before the
    // gear that covers it.
    g.fillPath (gear, juce::AffineTransform::translation (0.6f, 0.8f));
    g.setColour (Colour (0xfff5f5f5));
    g.fillPath (gear);
    // The hub is painted in grey rather than cut out, so what lies behind the icon does not show
    // through it.
    g.setColour (Colour (0xff404040));
    g.fillEllipse (s / 2 - s * 0.13f, s / 2 - s * 0.13f, s * 0.26f, s * 0.26f);
}

/** An arrow into a jack (input) or out of it (output). */
void drawAudioIcon (juce::Graphics& g, float s, bool input)
{
    juce::Path jack;
    jack.addRoundedRectangle (input ? s * 0.55f : 2.0f, s * 0.25f, s * 0.4f, s * 0.5f, 2.0f);
    juce::Path arrow;
    // Both arrows point right; only the places swap. At size 24 the input arrow runs from 2 to 12,
    // ahead of a jack at 13.2, and the output arrow from 10.8 to 22, starting just inside a jack
    // that ends at 11.6.
    const auto from = input ? 2.0f : s * 0.45f, to = input ? s * 0.5f : s - 2.0f;
    arrow.startNewSubPath (from, s / 2);
    arrow.lineTo (to, s / 2);
    // The head is a separate line from the upper barb through the tip to the lower barb, so its
    // corner gets a rounded joint.
    arrow.startNewSubPath (to - s * 0.2f, s / 2 - s * 0.2f);
    arrow.lineTo (to, s / 2);
    arrow.lineTo (to - s * 0.2f, s / 2 + s * 0.2f);
    strokeIcon (g, jack, 1.6f);
    strokeIcon (g, arrow, 2.0f);
}

void drawOscIcon (juce::Graphics& g, float s)
{
    juce::Path waves;

    // The arcs share the dot's centre and cover the upper right quarter less 0.15 radians at each
    // end; angles start at the top and run clockwise. The final true starts a new sub-path for
    // each arc, without which lines would join them.
    for (const float r : { 4.0f, 8.0f, 12.0f })
        waves.addCentredArc (2, s - 2, r, r, 0, 0.15f, juce::MathConstants<float>::halfPi - 0.15f, true);

    g.setColour (Colour (0xff7aa5c9));
    g.fillEllipse (0.5f, s - 3.5f, 3, 3);
    g.strokePath (waves, juce::PathStrokeType (1.6f));
}

void drawScriptIcon (juce::Graphics& g, float s)
{
    g.setColour (Colour (0xfff5f5f5));
    g.fillRoundedRectangle (2.5f, 1.5f, s - 5, s - 3, 1.5f);
    g.setColour (Colour (0xffc1521d));

    // Odd lines start 2 pixels further in and are 2 pixels shorter, so the right ends stay level:
    // at size 16, 4.5 + 7 and 6.5 + 5 both give 11.5.
    for (int line = 0; line < 4; ++line)
        g.fillRect (4.5f + (line % 2) * 2.0f, 4.0f + (float) line * 2.6f, s - 9 - (line % 2) * 2.0f, 1.4f);
}

/** The alert windows' picture: the program's mark on the alert background. */
juce::Image makeAlertIcon()
{
    auto image = canvas (128, 128, false);
    juce::Graphics g (image);
    // The area outside the rounded tile keeps this grey in the JPEG, so it has to match the
    // background that the picture is shown on.
    g.fillAll (Colour (0xff303030));

    const juce::Rectangle<float> tile (10, 10, 108, 108);
    juce::ColourGradient blue (Colour (0xff6a9fcc), 0, 10, Colour (0xff23476a), 0, 118, false);
    g.setGradientFill (blue);
    g.fillRoundedRectangle (tile, 22);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (tile.reduced (1.5f), 21, 2.0f);

    // Two rack units with a knob each.
    for (const float y : { 30.0f, 68.0f })
    {
        g.setColour (Colour (0xff1c1e22));
        g.fillRoundedRectangle (24, y, 80, 30, 5);
        g.setColour (Colour (0xff4682b4));
        g.fillRect (30.0f, y + 13, 38.0f, 4.0f);
        juce::ColourGradient knob (Colour (0xffe6e6fa), 80, y + 5, Colour (0xff6f7680), 96, y + 25, false);
        g.setGradientFill (knob);
        g.fillEllipse (78, y + 5, 20, 20);
        g.setColour (Colour (0xff1c1e22));
        // The pointer starts at the knob's centre (88, y + 15) and is about 8.5 pixels long,
        // within the radius of 10.
        g.drawLine (88, y + 15, 94, y + 9, 2.5f);
    }

    return image;
}

juce::Image makePanelPreview()
{
    auto image = canvas (33, 33);
    juce::Graphics g (image);
    g.setColour (Colour (0xff555555));
    g.fillRoundedRectangle (2, 2, 29, 29, 4);
    g.setColour (Colour (0xfff5f5f5));
    // The half-pixel inset puts the one-pixel border on whole pixels, so it stays sharp and its
    // outer edge meets the fill at 2 and 31.
    g.drawRoundedRectangle (2.5f, 2.5f, 28, 28, 4, 1.0f);
    return image;
}

void drawPreviewText (juce::Graphics& g, const juce::Rectangle<float>& area, Colour colour, bool vertical)
{
    // The pictures are drawn on several threads, and a typeface reads its glyphs through one
    // FreeType face, which is not safe to use from two threads at once.
    static std::mutex typefaceUse;
    // The lock lasts until the function returns, so choosing the font and drawing the text both
    // happen under it.
    const std::lock_guard<std::mutex> lock (typefaceUse);

    g.setColour (colour);
    g.setFont (juce::Font (getHandwritingTypeface()).withHeight (vertical ? 11.0f : 15.0f));

    if (vertical)
    {
        const juce::Graphics::ScopedSaveState state (g);
        // The quarter turn anticlockwise about the area's centre makes the text read upwards. The
        // text box has width and height swapped beforehand: an 11 by 18 area becomes 18 by 11 and
        // covers the original area once turned. The saved state then drops the transform.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, area.getCentreX(), area.getCentreY()));
        g.drawText ("Text", area.withSizeKeepingCentre (area.getHeight(), area.getWidth()), juce::Justification::centred, false);
    }
    else
    {
        g.drawText ("Text", area, juce::Justification::centred, false);
    }
}

// Kind 1 is text on horizontal tape, 2 is text on vertical tape, and any other value gives the
// text alone on a transparent background.
juce::Image makeLabelPreview (int kind)
{
    auto image = canvas (33, 20);
    juce::Graphics g (image);

    if (kind == 1)
    {
        // A strip of tape with torn left and right edges.
        juce::Path tape;
        tape.startNewSubPath (3, 3);
        tape.lineTo (30, 3);
        tape.lineTo (28, 7); tape.lineTo (31, 10); tape.lineTo (28, 13); tape.lineTo (31, 17);
        tape.lineTo (3, 17);
        tape.lineTo (5, 14); tape.lineTo (2, 10); tape.lineTo (5, 6);
        tape.closeSubPath();
        g.setColour (Colour (0xfff0e6c8));
        g.fillPath (tape);
        drawPreviewText (g, { 3, 2, 27, 16 }, Colour (0xff202020), false);
    }
    else if (kind == 2)
    {
        // Here the sides at x 11 and 22 are straight, and the torn edges are at the top and
        // bottom.
        juce::Path tape;
        tape.startNewSubPath (11, 1);
        tape.lineTo (14, 3); tape.lineTo (17, 0); tape.lineTo (20, 3); tape.lineTo (22, 1);
        tape.lineTo (22, 19);
        tape.lineTo (19, 17); tape.lineTo (16, 20); tape.lineTo (13, 17); tape.lineTo (11, 19);
        tape.closeSubPath();
        g.setColour (Colour (0xfff0e6c8));
        g.fillPath (tape);
        drawPreviewText (g, { 11, 1, 11, 18 }, Colour (0xff202020), true);
    }
    else
    {
        drawPreviewText (g, { 0, 1, 33, 18 }, Colour (0xfff5f5f5), false);
    }

    return image;
}
} // namespace

void addRackAssets (std::vector<Asset>& assets)
{
    // The reference to assets is used only while addRackAssets runs. The stored inner function
    // copies make instead, because it outlives this call.
    const auto png = [&assets] (juce::String name, std::function<juce::Image()> make)
    {
        assets.push_back ({ std::move (name), [make] { return encodePng (make()); } });
    };

    assets.push_back ({ "rack_frame.jpg", [] { return encodeJpeg (makeRackFrame(), 0.9f); } });

    // Textures by rack unit style; the first is also the background of every pane.
    struct Look { Colour base; float contrast, grainX, grainY; };
    const Look smallTextures[] = {
        { Colour (0xff34363a), 0.30f, 2.0f, 2.0f },   // dark steel
        { Colour (0xff2e3a48), 0.30f, 2.0f, 2.0f },   // slate blue
        { Colour (0xff3b342d), 0.35f, 1.0f, 6.0f },   // dark bronze
        { Colour (0xff262626), 0.45f, 4.0f, 4.0f },   // carbon
        { Colour (0xff452a2a), 0.30f, 2.0f, 2.0f },   // oxblood
        { Colour (0xff29392d), 0.30f, 2.0f, 2.0f },   // racing green
    };

    // The table entry is copied into the function because the table ends with this call. The index
    // also enters the seed, giving each texture its own noise.
    for (int i = 0; i < 6; ++i)
        png ("texture_" + juce::String (i) + ".png", [look = smallTextures[i], i]
             { return makeTexture (61, 55, look.base, look.contrast, look.grainX, look.grainY, 200 + i); });

    png ("texture_6.png", [] { return makeWood (256, Colour (0xff8a5a33), Colour (0xff4a2c16), 301); });
    // The wood pattern with two greys instead of browns, and its own seed.
    png ("texture_7.png", [] { return makeWood (256, Colour (0xff5a5d63), Colour (0xff1f2124), 302); });

    const Look tolex[] = {
        { Colour (0xff1e1e1e), 0.55f, 6.0f, 5.0f },
        { Colour (0xff4a4a4a), 0.45f, 6.0f, 5.0f },
        { Colour (0xff1f3552), 0.45f, 6.0f, 5.0f },
        { Colour (0xff4d3422), 0.45f, 6.0f, 5.0f },
    };

    // Numbering goes on after the six small textures and the two of makeWood, so these become
    // texture_8 to texture_11.
    for (int i = 0; i < 4; ++i)
        png ("texture_" + juce::String (8 + i) + ".png", [look = tolex[i], i]
             { return makeTexture (60, 47, look.base, look.contrast, look.grainX, look.grainY, 400 + i); });

    // Blocks of the wiring view, in the order of the look-and-feel's list.
    const std::pair<const char*, Colour> blocks[] = {
        { "block_effect.png", Colour (0xff3d6d96) },     { "block_instrument.png", Colour (0xff3d7f4f) },
        { "block_audio_in.png", Colour (0xff2f6f6f) },   { "block_other.png", Colour (0xff5b5e64) },
        { "block_audio_out.png", Colour (0xff6f4f2f) },  { "block_midi.png", Colour (0xffa84a1c) },
        { "block_global.png", Colour (0xff6a4c8c) },
    };

    // The colour is captured under an explicit name because C++17 does not allow a structured
    // binding to be captured directly.
    for (const auto& [name, colour] : blocks)
        png (name, [colour = colour] { return makeBlock (colour); });

    png ("icon_effect.png",     [] { return makeIcon (24, drawEffectIcon); });
    png ("icon_instrument.png", [] { return makeIcon (24, drawInstrumentIcon); });
    png ("icon_midi.png",       [] { return makeIcon (24, drawMidiIcon); });
    png ("icon_other.png",      [] { return makeIcon (23, drawOtherIcon); });
    // makeIcon passes only the graphics and the size, so a small lambda supplies the direction.
    png ("icon_audio_in.png",   [] { return makeIcon (24, [] (juce::Graphics& g, float s) { drawAudioIcon (g, s, true); }); });
    png ("icon_audio_out.png",  [] { return makeIcon (24, [] (juce::Graphics& g, float s) { drawAudioIcon (g, s, false); }); });
    png ("icon_osc.png",        [] { return makeIcon (16, drawOscIcon); });
    png ("icon_script.png",     [] { return makeIcon (16, drawScriptIcon); });

    assets.push_back ({ "alert_icon.jpg", [] { return encodeJpeg (makeAlertIcon(), 0.92f); } });

    png ("preview_panel.png",      [] { return makePanelPreview(); });
    png ("preview_text_label.png", [] { return makeLabelPreview (0); });
    png ("preview_tape_h.png",     [] { return makeLabelPreview (1); });
    png ("preview_tape_v.png",     [] { return makeLabelPreview (2); });
}

} // namespace vux::assets
