/*
 * Draws the slider thumbs, button pictures and backing plates with vector calls and lists each as
 * a named Asset. addControlAssets draws nothing itself: it stores closures holding a size and a
 * drawing function, and a picture comes into being when a closure's make is called, which hands
 * both to picture() and returns PNG bytes. The drawing functions share no state and paint from
 * back to front, so the order of calls inside them decides what covers what. Several have
 * coordinates fixed for the picture size given in addControlAssets, so the two must change
 * together.
 */
#include "AssetGenerator.h"

#include <cmath>

namespace vux::assets
{

namespace
{
using juce::Colour;

/** A fader cap seen from above, long across the direction it moves. */
void drawSliderThumb (juce::Graphics& g, bool horizontal, Colour colour, Colour line)
{
    // Both shapes are 56 by 128 pixels or its transpose, centred on (70, 70) in a 140-pixel
    // square. The margin leaves room for the shadow: for the horizontal slider its far edges land
    // at 101 and 138, still inside the picture.
    auto cap = horizontal ? juce::Rectangle<float> (42, 6, 56, 128) : juce::Rectangle<float> (6, 42, 128, 56);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (cap.translated (3, 4), 8);

    // The shading runs along the direction of travel, across the cap's short side, in both
    // orientations.
    juce::ColourGradient body (colour.brighter (0.5f), horizontal ? cap.getX() : cap.getCentreX(), horizontal ? cap.getCentreY() : cap.getY(),
                               colour.darker (0.5f), horizontal ? cap.getRight() : cap.getCentreX(), horizontal ? cap.getCentreY() : cap.getBottom(), false);
    g.setGradientFill (body);
    g.fillRoundedRectangle (cap, 8);

    // Ridges and the centre line that shows the value.
    g.setColour (colour.contrasting (0.25f).withAlpha (0.35f));

    // Three ridges on each side of the centre, 14 pixels apart: with the centre at 70 they lie
    // round 28, 42, 56, 84, 98 and 112. The middle one is skipped, which leaves a plain band
    // there.
    for (int i = -3; i <= 3; ++i)
    {
        if (i == 0)
            continue;

        // The ridges run along the direction of travel and the value line below runs across it, so
        // the two cannot be mistaken for each other.
        if (horizontal)
            g.fillRect (cap.getX() + 6, cap.getCentreY() + (float) i * 14 - 1, cap.getWidth() - 12, 2.0f);
        else
            g.fillRect (cap.getCentreX() + (float) i * 14 - 1, cap.getY() + 6, 2.0f, cap.getHeight() - 12);
    }

    g.setColour (line);

    // The line is 4 pixels wide and starts 2 before the centre, so its middle is exactly the
    // middle of the cap.
    if (horizontal)
        g.fillRect (cap.getCentreX() - 2, cap.getY() + 4, 4.0f, cap.getHeight() - 8);
    else
        g.fillRect (cap.getX() + 4, cap.getCentreY() - 2, cap.getWidth() - 8, 4.0f);

    // The outline comes last, over the ends of everything else. Moving it in by half its width
    // keeps the whole stroke on the cap.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (cap.reduced (0.5f), 8, 1.0f);
}

/** A round lamp: dark glass when off, glowing in its colour when on. */
void drawLamp (juce::Graphics& g, float size, Colour lit, bool on)
{
    const auto c = size / 2;
    // All sizes are fractions of the picture, so one function serves both small and large lamps:
    // at size 50 the centre is 25, the bezel's radius 23 and the glass's 17.
    const auto bezel = size * 0.46f, glass = size * 0.34f;

    juce::ColourGradient ring (Colour (0xffd0d3d8), c, c - bezel, Colour (0xff4a4d52), c, c + bezel, false);
    g.setGradientFill (ring);
    g.fillEllipse (c - bezel, c - bezel, 2 * bezel, 2 * bezel);
    g.setColour (Colour (0xff111214));
    // A dark disc slightly larger than the glass; the lens drawn over it leaves a thin gap between
    // glass and bezel.
    g.fillEllipse (c - glass - size * 0.03f, c - glass - size * 0.03f, 2 * (glass + size * 0.03f), 2 * (glass + size * 0.03f));

    // The lit colour is read only when the lamp is on, so callers may pass an empty colour for an
    // off lamp.
    const auto core = on ? lit : Colour (0xff3b3d42);
    // The radial gradient starts up and to the left of the centre, which makes the lens look domed
    // and lit from there.
    juce::ColourGradient lens (on ? core.brighter (0.8f) : core.brighter (0.3f), c - glass * 0.3f, c - glass * 0.3f,
                               core.darker (on ? 0.4f : 0.8f), c + glass, c + glass, true);
    g.setGradientFill (lens);
    g.fillEllipse (c - glass, c - glass, 2 * glass, 2 * glass);

    if (on)
    {
        // The glow lies over both lens and bezel and fades to nothing exactly at the bezel's edge,
        // so the filled circle shows no rim of its own.
        juce::ColourGradient glow (lit.withAlpha (0.55f), c, c, lit.withAlpha (0.0f), c + bezel, c, true);
        g.setGradientFill (glow);
        g.fillEllipse (c - bezel, c - bezel, 2 * bezel, 2 * bezel);
    }

    // The reflection is drawn after the glow, which would otherwise tint it, and is the same for
    // on and off.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillEllipse (c - glass * 0.55f, c - glass * 0.7f, glass * 0.6f, glass * 0.35f);
}

/** A slide switch in a slot: off with the knob at the start, on at the end, with a lamp. */
void drawSlideSwitch (juce::Graphics& g, float width, float height, bool vertical, bool on)
{
    const auto bounds = juce::Rectangle<float> (width, height).reduced (6);
    // The slot's proportions come from the picture's size but the knob's direction comes from the
    // vertical flag, so the caller has to pass a flag that matches the longer side.
    const auto shortSide = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto longSide = juce::jmax (bounds.getWidth(), bounds.getHeight());
    g.setColour (Colour (0xff15171a));
    g.fillRoundedRectangle (bounds, shortSide / 2);
    g.setColour (Colour (0xff5a5e66));
    g.drawRoundedRectangle (bounds, shortSide / 2, 3.0f);

    // The knob keeps 8 pixels from the slot on every side. For 220 x 110 the slot is 208 x 98, the
    // knob 82 across and the travel 110, so the knob's left edge moves from 14 to 124 and its
    // right edge stops at 206, 8 short of the slot's end at 214.
    const auto side = shortSide - 16;
    const auto travel = longSide - side - 16;
    const auto offset = 8 + (on ? travel : 0.0f);
    // Vertical switches are on at the top.
    const auto knob = vertical ? juce::Rectangle<float> (bounds.getX() + 8, bounds.getBottom() - offset - side, side, side)
                               : juce::Rectangle<float> (bounds.getX() + offset, bounds.getY() + 8, side, side);

    if (on)
    {
        // The lamp fills the slot before the knob is drawn, so the knob covers its share. Its
        // corner radius shrinks by the same 5 pixels as its bounds, which keeps the two curves
        // parallel.
        g.setColour (Colour (0xff4682b4).withAlpha (0.7f));
        g.fillRoundedRectangle (bounds.reduced (5), shortSide / 2 - 5);
    }

    juce::ColourGradient body (Colour (0xffe4e6ea), knob.getX(), knob.getY(), Colour (0xff7d8189), knob.getRight(), knob.getBottom(), false);
    g.setGradientFill (body);
    g.fillEllipse (knob);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (knob, 2.0f);
}

/** A bat-handle toggle on a hexagonal nut: down when off, up when on. */
void drawToggleSwitch (juce::Graphics& g, bool on)
{
    // Centre of the 160-pixel picture; the offsets below are pixels from it and do not scale.
    const float c = 80;
    juce::Path nut;
    nut.addPolygon ({ c, c }, 6, 46, juce::MathConstants<float>::pi / 6);
    juce::ColourGradient metal (Colour (0xffe0e3e8), c - 40, c - 40, Colour (0xff575b62), c + 40, c + 40, false);
    g.setGradientFill (metal);
    g.fillPath (nut);
    g.setColour (Colour (0xff202226));
    g.fillEllipse (c - 22, c - 22, 44, 44);

    // y grows downwards, so -1 points the handle up.
    const auto direction = on ? -1.0f : 1.0f;
    juce::Path bat;
    // The handle widens from 18 pixels at the pivot to 30 at its end, where the round tip of 32
    // covers the straight edge.
    bat.startNewSubPath (c - 9, c);
    bat.lineTo (c - 15, c + direction * 66);
    bat.lineTo (c + 15, c + direction * 66);
    bat.lineTo (c + 9, c);
    bat.closeSubPath();
    juce::ColourGradient chrome (Colour (0xfff4f5f7), c - 15, c, Colour (0xff8a8f97), c + 15, c, false);
    g.setGradientFill (chrome);
    g.fillPath (bat);
    g.fillEllipse (c - 16, c + direction * 66 - 16, 32, 32);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (c - 16, c + direction * 66 - 16, 32, 32, 1.5f);
}

/** The plate behind a knob: a seat under the knob and a scale of ticks round it, with a clear
    ring where the knob's range arc runs, so the arc shows through. Variant 1 and 3 (behind
    the plain and balance knobs) leave the ring at 0.57 to 0.8 of the plate's half and put
    their scale outside it; variants 0 and 2 (behind the metal knobs, whose arc runs at 0.9)
    seat the knob up to 0.79 and draw their scale across the ring as thin marks. */
void drawKnobPlate (juce::Graphics& g, int variant)
{
    // The same size as a knob's film strip frame, so a fraction of half means the same radius here
    // as there.
    const float size = 228, c = size / 2, half = size / 2;
    const Colour discs[] = { Colour (0xff232427), Colour (0xff2c3440), Colour (0xff3a3026), Colour (0xff1a1a1a) };
    const Colour ticks[] = { Colour (0xffd8d8d8), Colour (0xff9fc3e6), Colour (0xffe8c890), Colour (0xffe0301e) };
    const auto inner = variant == 1 || variant == 3;
    const auto seat = (inner ? 0.57f : 0.79f) * half;
    // Angles are clockwise from twelve o'clock and symmetrical about it: variant 0 covers 297
    // degrees, the others 288. These are the sweeps of the metal and the plain knobs in the film
    // strips, and the ticks line up with the pointer only while they agree.
    const auto sweepStart = (variant == 0 ? -0.825f : -0.8f) * juce::MathConstants<float>::pi;
    const auto sweep = (variant == 0 ? 1.65f : 1.6f) * juce::MathConstants<float>::pi;

    const auto disc = [&] (float radius, float brightness)
    {
        juce::ColourGradient fill (discs[variant].brighter (0.25f + brightness), c, c - radius, discs[variant].darker (0.3f), c, c + radius, false);
        g.setGradientFill (fill);
        g.fillEllipse (c - radius, c - radius, 2 * radius, 2 * radius);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (c - radius, c - radius, 2 * radius, 2 * radius, 2.0f);
    };

    if (inner)
    {
        // The outer ring of the scale, then its middle cut away down to the seat.
        juce::Path ring;
        // The outer circle has a radius of 110 and the inner one 91.2, which is 0.8 of the half.
        ring.addEllipse (4, 4, size - 8, size - 8);
        ring.addEllipse (c - 0.8f * half, c - 0.8f * half, 1.6f * half, 1.6f * half);
        // Even-odd filling leaves out the area that lies in both circles. With non-zero winding
        // the two would merge into one full disc and cover the clear ring.
        ring.setUsingNonZeroWinding (false);
        juce::ColourGradient fill (discs[variant].brighter (0.25f), c, c - half, discs[variant].darker (0.3f), c, c + half, false);
        g.setGradientFill (fill);
        g.fillPath (ring);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (ring, juce::PathStrokeType (2.0f));
    }

    // For the inner variants this leaves the picture transparent between radius 65 and 91.2.
    disc (seat, 0.1f);

    // With 11 ticks each one is major; with 21 each fifth is, so numbers 0, 5, 10, 15 and 20.
    const int count = variant == 2 ? 11 : 21;

    for (int i = 0; i < count; ++i)
    {
        // Dividing by count - 1 puts the first and last tick on the two ends of the sweep.
        const auto a = sweepStart + sweep * (float) i / (float) (count - 1);
        // Turns the clockwise angle into a direction with y pointing down: angle 0 gives (0, -1),
        // straight up.
        const juce::Point<float> direction (std::sin (a), -std::cos (a));
        const auto major = i % (count == 11 ? 1 : 5) == 0;
        // Inner variants vary where a tick starts and end them all at 0.96, inside the outer ring.
        // The others start all ticks at 0.8, just off the seat at 0.79, and vary where they end.
        const auto from = inner ? (major ? 0.84f : 0.88f) * half : 0.8f * half;
        const auto to = inner ? 0.96f * half : (major ? 0.99f : 0.9f) * half;
        g.setColour (ticks[variant].withAlpha (major ? 1.0f : 0.6f));

        // This variant has dots at 0.9 of the half in place of lines, so from and to go unused.
        if (variant == 1)
            g.fillEllipse (juce::Rectangle<float> (major ? 9.0f : 5.0f, major ? 9.0f : 5.0f).withCentre (juce::Point<float> (c, c) + direction * (0.9f * half)));
        else
            g.drawLine ({ juce::Point<float> (c, c) + direction * from, juce::Point<float> (c, c) + direction * to }, major ? 3.0f : 2.0f);
    }
}

// The light line lies 2 pixels inside the dark one. Both strokes are 2 wide, so they cover 3 to 5
// and 5 to 7 from the edge and sit side by side without overlapping.
void drawButtonPlate (juce::Graphics& g)
{
    juce::ColourGradient plate (Colour (0xff4a4d53), 0, 0, Colour (0xff1d1f22), 0, 160, false);
    g.setGradientFill (plate);
    g.fillRoundedRectangle (4, 4, 152, 152, 18);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (6, 6, 148, 148, 16, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (4, 4, 152, 152, 18, 2.0f);
}

/** The background of a widget, drawn stretched with 10-pixel corners. */
void drawStretchedPlate (juce::Graphics& g)
{
    juce::ColourGradient plate (Colour (0xff3c3f45), 0, 0, Colour (0xff25272b), 0, 60, false);
    g.setGradientFill (plate);
    // The rounding ends 8 pixels from the edge, inside the 10-pixel corners. What gets stretched
    // between them has only straight edges, so it is not distorted.
    g.fillRoundedRectangle (1, 1, 148, 58, 7);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    // Arguments are y, left and right: a highlight along the top that stops short of the rounding
    // at both ends.
    g.drawHorizontalLine (2, 7, 143);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawRoundedRectangle (1, 1, 148, 58, 7, 1.5f);
}
} // namespace

void addControlAssets (std::vector<Asset>& assets)
{
    const auto add = [&assets] (const char* name, int w, int h, std::function<void (juce::Graphics&)> draw)
    {
        // The closure runs after this function has returned, so it copies the size and the drawing
        // function. The name becomes a juce::String here, so the pointer has to last only for the
        // call, as with the temporary string of the numbered plates below.
        assets.push_back ({ name, [w, h, draw] { return picture (w, h, draw); } });
    };

    // Slider thumbs by slider style: horizontal black, vertical black, horizontal white, vertical white.
    add ("slider_thumb_0.png", 140, 140, [] (juce::Graphics& g) { drawSliderThumb (g, true, Colour (0xff2a2c30), Colour (0xfff5f5f5)); });
    add ("slider_thumb_1.png", 140, 140, [] (juce::Graphics& g) { drawSliderThumb (g, false, Colour (0xff2a2c30), Colour (0xfff5f5f5)); });
    add ("slider_thumb_2.png", 140, 140, [] (juce::Graphics& g) { drawSliderThumb (g, true, Colour (0xffd9dbdf), Colour (0xff1c1c1c)); });
    add ("slider_thumb_3.png", 140, 140, [] (juce::Graphics& g) { drawSliderThumb (g, false, Colour (0xffd9dbdf), Colour (0xff1c1c1c)); });

    // Buttons: the pressed picture shows the button on, the released one off.
    add ("button_led_green_on.png", 50, 50,   [] (juce::Graphics& g) { drawLamp (g, 50, Colour (0xff32e05a), true); });
    add ("button_led_red_on.png", 50, 50,     [] (juce::Graphics& g) { drawLamp (g, 50, Colour (0xffff3b2f), true); });
    add ("button_led_blue_on.png", 50, 50,    [] (juce::Graphics& g) { drawLamp (g, 50, Colour (0xff3b8bff), true); });
    // One off picture without a colour goes with all three lit ones.
    add ("button_led_off.png", 50, 50,        [] (juce::Graphics& g) { drawLamp (g, 50, {}, false); });
    add ("button_switch_h_on.png", 220, 110,  [] (juce::Graphics& g) { drawSlideSwitch (g, 220, 110, false, true); });
    add ("button_switch_h_off.png", 220, 110, [] (juce::Graphics& g) { drawSlideSwitch (g, 220, 110, false, false); });
    // The upright switches swap width and height together with the flag.
    add ("button_switch_v_on.png", 110, 220,  [] (juce::Graphics& g) { drawSlideSwitch (g, 110, 220, true, true); });
    add ("button_switch_v_off.png", 110, 220, [] (juce::Graphics& g) { drawSlideSwitch (g, 110, 220, true, false); });
    add ("button_toggle_on.png", 160, 160,    [] (juce::Graphics& g) { drawToggleSwitch (g, true); });
    add ("button_toggle_off.png", 160, 160,   [] (juce::Graphics& g) { drawToggleSwitch (g, false); });
    add ("button_round_red_on.png", 160, 160,   [] (juce::Graphics& g) { drawLamp (g, 160, Colour (0xffff3b2f), true); });
    add ("button_round_green_on.png", 160, 160, [] (juce::Graphics& g) { drawLamp (g, 160, Colour (0xff32e05a), true); });
    add ("button_round_blue_on.png", 160, 160,  [] (juce::Graphics& g) { drawLamp (g, 160, Colour (0xff3b8bff), true); });
    add ("button_round_off.png", 160, 160,      [] (juce::Graphics& g) { drawLamp (g, 160, {}, false); });

    // Plates behind widgets: four knob plates, a button plate and the stretched background.
    for (int variant = 0; variant < 4; ++variant)
        add (("plate_" + juce::String (variant) + ".png").toRawUTF8(), 228, 228, [variant] (juce::Graphics& g) { drawKnobPlate (g, variant); });

    add ("plate_4.png", 160, 160, [] (juce::Graphics& g) { drawButtonPlate (g); });
    // The size must fit the 148 x 58 plate and its one-pixel margin in drawStretchedPlate.
    add ("plate_5.png", 150, 60,  [] (juce::Graphics& g) { drawStretchedPlate (g); });
}

} // namespace vux::assets
