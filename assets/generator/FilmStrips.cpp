/*
 * Draws the animated controls (knobs, an expression pedal and organ drawbars) as film strips in
 * which each frame shows one position. addFilmStripAssets registers closures that turn a frame
 * number into a position from 0 to 1, and the drawing functions derive all moving parts from that
 * position alone, so frames can be drawn in any order. For knobs, geometryOf turns the kind into
 * sweep and radius, and drawKnob stacks shadow, body, grip and pointer from back to front. Light
 * and shading stay still while grip and pointer turn, which is what makes the strip look like a
 * rotating object.
 */
#include "AssetGenerator.h"

#include <cmath>

namespace vux::assets
{

namespace
{
using juce::Colour;

// Side of a knob's square frame in pixels; the knob's centre is at 114, 114.
constexpr int knobFrame = 228;
constexpr float pi = juce::MathConstants<float>::pi;

enum class KnobKind { plain, balance, metal, oldSchool, angled, eleven };

/** Where the pointer of a knob kind turns (clockwise from twelve o'clock), the same angles
    as the range arc the theme draws round it, and how large the knob is as a fraction of the
    frame: a knob leaves the ring free where its range arc runs (0.68 of the frame's half for
    the plain knobs, 0.9 for the others). */
struct KnobGeometry
{
    // Angles are in radians and the radius in pixels. The pointer's angle is sweepStart + sweep *
    // t.
    float sweepStart, sweep, radius;
};

KnobGeometry geometryOf (KnobKind kind)
{
    switch (kind)
    {
        case KnobKind::plain:
        // A radius of about 59 pixels, or 0.52 of the frame's half.
        case KnobKind::balance:   return { -0.8f * pi, 1.6f * pi, knobFrame * 0.26f };
        case KnobKind::metal:     return { -0.825f * pi, 1.65f * pi, knobFrame * 0.37f };
        case KnobKind::angled:    return { -0.85f * pi, 1.7f * pi, knobFrame * 0.37f };
        case KnobKind::oldSchool: return { -0.8f * pi, 1.6f * pi, knobFrame * 0.36f };
        case KnobKind::eleven:    return { -0.8f * pi, 1.6f * pi, knobFrame * 0.33f };
    }

    // Reached only by a value that is none of the enumerators, as every one of them returns above.
    return { -0.8f * pi, 1.6f * pi, knobFrame * 0.3f };
}

// What sets one strip apart from another of the same kind: the colours. The kind also selects the
// geometry and the branch in drawKnob.
struct KnobLook
{
    KnobKind kind;
    Colour body;
    Colour pointer;
};

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
}

void drawShadow (juce::Graphics& g, juce::Point<float> c, float r)
{
    // The gradient is centred on the same lowered point as the circle and fades out exactly at its
    // edge, so the shadow has no visible border. The knob is drawn over it later and leaves just
    // the rim showing, widest at the bottom.
    juce::ColourGradient shadow (Colour (0x90000000), c.x, c.y + r * 0.06f, Colour (0x00000000), c.x + r * 1.08f, c.y + r * 0.06f, true);
    g.setGradientFill (shadow);
    fillCircle (g, c.translated (0, r * 0.06f), r * 1.08f);
}

/** A domed cap lit from the top left. */
void drawCap (juce::Graphics& g, juce::Point<float> c, float r, Colour colour)
{
    // Takes no angle: the highlight stays at the top left in every frame, as it would with a fixed
    // lamp.
    juce::ColourGradient cap (colour.brighter (0.55f), c.x - r * 0.35f, c.y - r * 0.45f,
                              colour.darker (0.5f), c.x + r * 0.6f, c.y + r * 0.9f, true);
    g.setGradientFill (cap);
    fillCircle (g, c, r);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    // The rim line is drawn one pixel in, so its stroke of 1.5 stays on the cap.
    g.drawEllipse (c.x - r + 1, c.y - r + 1, 2 * r - 2, 2 * r - 2, 1.5f);
}

/** Fine concentric rings of brushed metal. */
void drawBrushedRings (juce::Graphics& g, juce::Point<float> c, float r, int seed)
{
    // A fixed seed gives each frame the same rings. With a varying one the metal would flicker as
    // the knob turns.
    juce::Random random (seed);

    // Radius and spacing are shares of r, so the number of rings is about the same for every size.
    for (float ring = r * 0.06f; ring < r; ring += r * 0.025f)
    {
        g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.03f + 0.06f * random.nextFloat()));
        g.drawEllipse (c.x - ring, c.y - ring, 2 * ring, 2 * ring, 1.2f);
    }

    // Two static glints, as a lamp above the panel would give.
    for (const float angle : { -0.6f, 2.55f })
    {
        juce::Path glint;
        // Each glint is a wedge of 0.56 radians, about 32 degrees. The two angles are about half a
        // turn apart, one at the upper left and one at the lower right.
        glint.addPieSegment (c.x - r, c.y - r, 2 * r, 2 * r, angle - 0.28f, angle + 0.28f, 0.0f);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.fillPath (glint);
    }
}

// Draws count radial lines spread evenly over the full circle. They start from the pointer's
// angle, so the grip turns with the pointer; without that only the pointer would seem to move.
void drawKnurl (juce::Graphics& g, juce::Point<float> c, float inner, float outer, float angle, Colour colour, int count)
{
    g.setColour (colour);

    for (int i = 0; i < count; ++i)
    {
        const auto a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) count;
        const juce::Point<float> direction (std::sin (a), -std::cos (a));
        g.drawLine ({ c + direction * inner, c + direction * outer }, 1.6f);
    }
}

// The bar is built pointing straight up, from radius from to radius to, and then turned about the
// centre. Here from must be smaller than to, and a corner radius of half the width rounds off both
// ends.
void drawPointerLine (juce::Graphics& g, juce::Point<float> c, float from, float to, float angle, float width, Colour colour)
{
    juce::Path pointer;
    pointer.addRoundedRectangle (c.x - width / 2, c.y - to, width, to - from, width / 2);
    g.setColour (colour);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle, c.x, c.y));
}

void drawScaleTicks (juce::Graphics& g, juce::Point<float> c, float inner, float outer, int count, Colour colour, Colour lastColour,
                     const KnobGeometry& geometry)
{
    for (int i = 0; i < count; ++i)
    {
        // Uses the pointer's own sweep, so a tick lies exactly where the pointer stands at i /
        // (count - 1). The count must be at least 2.
        const auto a = geometry.sweepStart + geometry.sweep * (float) i / (float) (count - 1);
        const juce::Point<float> direction (std::sin (a), -std::cos (a));
        g.setColour (i == count - 1 ? lastColour : colour);
        // The last tick is longer and thicker, besides having its own colour.
        g.drawLine ({ c + direction * inner, c + direction * (i == count - 1 ? outer + 4 : outer) }, i == count - 1 ? 4.0f : 3.0f);
    }
}

// Draws one frame for position t, from 0 at the start of the sweep to 1 at its end. For a plain
// knob t = 0 is -144 degrees, 0.5 is straight up and 1 is +144.
void drawKnob (juce::Graphics& g, float t, const KnobLook& look)
{
    const juce::Point<float> c (knobFrame / 2.0f, knobFrame / 2.0f);
    const auto geometry = geometryOf (look.kind);
    const float r = geometry.radius;
    const auto angle = geometry.sweepStart + geometry.sweep * t;

    // The scale goes under the shadow, which reaches 1.08 r and so darkens the inner ends of ticks
    // that begin at 1.04 r.
    if (look.kind == KnobKind::eleven)
        drawScaleTicks (g, c, r * 1.04f, r * 1.2f, 12, Colour (0xffe6e6e6), Colour (0xffe0301e), geometry);

    drawShadow (g, c, r);

    switch (look.kind)
    {
        case KnobKind::plain:
        case KnobKind::balance:
            g.setColour (look.body.darker (0.9f));
            fillCircle (g, c, r);
            // The grip lies between 0.84 r and 0.98 r, outside the cap of 0.8 r drawn next, so the
            // cap hides none of it.
            drawKnurl (g, c, r * 0.84f, r * 0.98f, angle, look.body.darker (2.0f).withAlpha (0.8f), 40);
            drawCap (g, c, r * 0.8f, look.body);
            drawPointerLine (g, c, r * 0.22f, r * 0.74f, angle, r * 0.09f, look.pointer);
            if (look.kind == KnobKind::balance)
            {
                g.setColour (look.pointer);
                // A fixed mark at twelve o'clock that ignores the angle: the pointer lines up with
                // it at t = 0.5. It covers 0.84 r to 0.96 r and the pointer ends at 0.74 r, so
                // they never overlap.
                fillCircle (g, c.translated (0, -r * 0.9f), r * 0.06f);
            }
            break;

        case KnobKind::metal:
        case KnobKind::angled:
        {
            // The darker disc shows only as a rim behind the grip lines, since cap or bevel cover
            // its middle.
            g.setColour (look.body.darker (1.2f));
            fillCircle (g, c, r);
            drawKnurl (g, c, r * 0.88f, r * 0.99f, angle, look.body.brighter (0.4f).withAlpha (0.5f), 60);

            if (look.kind == KnobKind::angled)
            {
                // A bevelled rim round a flat top: the rim lit from above, the top from below.
                juce::ColourGradient rim (look.body.brighter (0.6f), c.x, c.y - r, look.body.darker (0.8f), c.x, c.y + r, false);
                g.setGradientFill (rim);
                fillCircle (g, c, r * 0.86f);
                juce::ColourGradient top (look.body.darker (0.2f), c.x, c.y - r * 0.6f, look.body.brighter (0.3f), c.x, c.y + r * 0.6f, false);
                g.setGradientFill (top);
                fillCircle (g, c, r * 0.62f);
                // The rings cover just the flat top and leave the bevel smooth.
                drawBrushedRings (g, c, r * 0.62f, 7);
            }
            else
            {
                drawCap (g, c, r * 0.84f, look.body);
                drawBrushedRings (g, c, r * 0.84f, 5);
            }

            // Comes after the rings so that they do not streak it. On the angled knob it runs from
            // the flat top at 0.62 r out onto the bevel.
            drawPointerLine (g, c, r * 0.3f, r * 0.8f, angle, r * 0.07f, look.pointer);
            break;
        }

        case KnobKind::oldSchool:
        {
            g.setColour (Colour (0xff101010));
            // The round base does not turn, and it is smaller than r because the pointer head
            // reaches past it.
            fillCircle (g, c, r * 0.72f);
            g.setColour (Colour (0xffb8b8b8));
            g.drawEllipse (c.x - r * 0.72f, c.y - r * 0.72f, r * 1.44f, r * 1.44f, 3.0f);

            // The tapered pointer head turns as one piece.
            juce::Path head;
            // The outline is symmetrical about the vertical axis and points up: narrow with a
            // slightly curved tip near r, broad and rounded behind the centre.
            head.startNewSubPath (c.x - r * 0.36f, c.y + r * 0.25f);
            head.lineTo (c.x - r * 0.12f, c.y - r * 0.98f);
            head.quadraticTo (c.x, c.y - r * 1.06f, c.x + r * 0.12f, c.y - r * 0.98f);
            head.lineTo (c.x + r * 0.36f, c.y + r * 0.25f);
            head.quadraticTo (c.x, c.y + r * 0.5f, c.x - r * 0.36f, c.y + r * 0.25f);
            head.closeSubPath();
            // Fill and outline need the same rotation to stay together. It applies to the path and
            // not to the gradient, so the light keeps its direction while the head turns.
            const auto turn = juce::AffineTransform::rotation (angle, c.x, c.y);
            juce::ColourGradient body (look.body.brighter (0.5f), c.x - r * 0.3f, c.y - r * 0.3f, look.body.darker (0.6f), c.x + r * 0.4f, c.y + r * 0.4f, false);
            g.setGradientFill (body);
            g.fillPath (head, turn);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.strokePath (head, juce::PathStrokeType (1.5f), turn);
            drawPointerLine (g, c, r * 0.1f, r * 0.92f, angle, r * 0.05f, look.pointer);
            break;
        }

        case KnobKind::eleven:
            // Shows as a light ring between the cap's edge at 0.9 r and r.
            g.setColour (Colour (0xffc8c8c8));
            fillCircle (g, c, r);
            drawCap (g, c, r * 0.9f, look.body);
            drawPointerLine (g, c, r * 0.5f, r * 0.84f, angle, r * 0.1f, look.pointer);
            break;
    }
}

/** An expression pedal seen from the player: frame 0 toe up, the last frame toe down. */
void drawPedal (juce::Graphics& g, float t)
{
    const float size = 512;
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (112, 36, 296, 460, 30);

    juce::ColourGradient base (Colour (0xff3a3d42), 0, 40, Colour (0xff15171a), 0, size - 30, false);
    g.setGradientFill (base);
    g.fillRoundedRectangle (104, 28, 304, 456, 28);

    // The treadle: its toe edge comes towards the player and widens as the pedal goes down.
    const auto toeY = juce::jmap (t, 44.0f, 150.0f);
    const auto toeHalf = juce::jmap (t, 116.0f, 138.0f);
    juce::Path treadle;
    treadle.startNewSubPath (256 - toeHalf, toeY);
    treadle.lineTo (256 + toeHalf, toeY);
    treadle.lineTo (256 + 124, 450);
    treadle.lineTo (256 - 124, 450);
    treadle.closeSubPath();
    // The toe end is brightest with the toe up and loses the extra light as t reaches 1.
    juce::ColourGradient face (Colour (0xff4a4f57).brighter (0.3f * (1 - t)), 0, toeY, Colour (0xff202328), 0, 450, false);
    g.setGradientFill (face);
    g.fillPath (treadle);

    // Rubber ridges across the treadle.
    g.setColour (juce::Colours::black.withAlpha (0.45f));

    for (int i = 1; i < 14; ++i)
    {
        // Ridges are placed by their share of the treadle's length, so they close up as it
        // shortens: about 29 pixels apart at t = 0 and 21 at t = 1. Their width follows the
        // slanting sides, 14 pixels in from each.
        const auto f = (float) i / 14.0f;
        const auto y = juce::jmap (f, toeY, 450.0f);
        const auto half = juce::jmap (f, toeHalf, 124.0f) - 14;
        g.fillRect (256 - half, y - 3, 2 * half, 6.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (treadle, juce::PathStrokeType (2.0f));
    g.setColour (Colour (0xff0e0f11));
    g.fillRoundedRectangle (132, 452, 248, 18, 6); // hinge
}

/** An organ drawbar: the handle at the top of a graduated rod that comes out of the console
    at the bottom. Frame 0 is pulled out all the way, the last frame pushed in. */
void drawDrawbar (juce::Graphics& g, float pushedIn, Colour handle)
{
    const float width = 92, height = 512;
    // The handle's top moves from 6 to 386, and with its height of 86 the bottom ends at 472, so
    // the handle stays whole in the 512-pixel frame.
    const auto handleTop = 6 + pushedIn * 380;
    const float handleHeight = 86;

    juce::ColourGradient rod (Colour (0xffe9e4d8), 30, 0, Colour (0xffa9a396), 62, 0, false);
    g.setGradientFill (rod);
    // The rod starts 6 pixels behind the handle, which is drawn later and hides the overlap, and
    // runs to the bottom of the frame in every position.
    g.fillRect (31.0f, handleTop + handleHeight - 6, 30.0f, height - (handleTop + handleHeight - 6));

    // Graduations 1 to 8 below the handle, fixed to the rod.
    g.setColour (Colour (0xff2a2a2a));

    for (int mark = 1; mark <= 8; ++mark)
    {
        // The marks move with the handle, and those past the bottom edge are left out. Pulled out,
        // mark 8 lies at 452 and all show; halfway, mark 4 lies at 466 and mark 5 would be at 510,
        // so four show; pushed in, mark 1 would be at 524 and none do.
        const auto y = handleTop + handleHeight + 8 + (float) mark * 44;
        if (y < height - 4)
            g.fillRect (34.0f, y, 24.0f, 3.0f);
    }

    juce::Path knob;
    knob.addRoundedRectangle (6, handleTop, width - 12, handleHeight, 22);
    juce::ColourGradient body (handle.brighter (0.6f), 0, handleTop, handle.darker (0.7f), 0, handleTop + handleHeight, false);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillPath (knob, juce::AffineTransform::translation (0, 4));
    // The shadow replaced the current fill, so the gradient has to be set after it.
    g.setGradientFill (body);
    g.fillPath (knob);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (9, handleTop + 3, width - 18, handleHeight * 0.45f, 16, 2.0f);
}
} // namespace

void addFilmStripAssets (std::vector<Asset>& assets)
{
    const auto knob = [&assets] (const char* name, KnobLook look, int frames)
    {
        // The closure is called long after this lambda returns, so it holds copies of look and
        // frames.
        addFilmStrip (assets, name, knobFrame, knobFrame, frames, [look, frames] (juce::Graphics& g, int frame)
        {
            // Dividing by frames - 1 makes the last frame exactly 1, and needs at least two
            // frames. The preview passes frame 0 and so shows the knob at the start of its sweep.
            drawKnob (g, (float) frame / (float) (frames - 1), look);
        });
    };

    // In the order of the look-and-feel's film strip list.
    knob ("knob_blue.png",         { KnobKind::plain, Colour (0xff2f6db5), Colour (0xfff5f5f5) }, 101);
    knob ("knob_green.png",        { KnobKind::plain, Colour (0xff2e8b57), Colour (0xfff5f5f5) }, 101);
    knob ("knob_grey.png",         { KnobKind::plain, Colour (0xff6b6e73), Colour (0xfff5f5f5) }, 101);
    knob ("knob_purple.png",       { KnobKind::plain, Colour (0xff7b4fb0), Colour (0xfff5f5f5) }, 101);
    knob ("knob_balance.png",      { KnobKind::balance, Colour (0xff55585d), Colour (0xffffb347) }, 101);
    knob ("knob_metal.png",        { KnobKind::metal, Colour (0xffb9bdc3), Colour (0xff1c1c1c) }, 101);
    knob ("knob_oldschool.png",    { KnobKind::oldSchool, Colour (0xff2a2522), Colour (0xfff2eadb) }, 101);
    knob ("knob_metal_angled.png", { KnobKind::angled, Colour (0xffa7acb3), Colour (0xff1c1c1c) }, 101);
    // 111 frames make 110 steps over the 11 gaps between its 12 ticks, so the pointer meets a tick
    // on every tenth frame.
    knob ("knob_eleven.png",       { KnobKind::eleven, Colour (0xff1b1b1b), Colour (0xfff5f5f5) }, 111);

    addFilmStrip (assets, "pedal_expression.png", 512, 512, 31, [] (juce::Graphics& g, int frame)
    {
        // 30 is the frame count less one; change it together with the 31 above.
        drawPedal (g, (float) frame / 30.0f);
    });

    const auto drawbar = [&assets] (const char* name, Colour handle)
    {
        addFilmStrip (assets, name, 92, 512, 101, [handle] (juce::Graphics& g, int frame)
        {
            // Likewise one less than the 101 frames, so that the last frame is fully pushed in.
            drawDrawbar (g, (float) frame / 100.0f, handle);
        });
    };

    drawbar ("drawbar_black.png", Colour (0xff1e1e1e));
    drawbar ("drawbar_brown.png", Colour (0xff7a4a24));
    drawbar ("drawbar_white.png", Colour (0xffe8e6e0));

    knob ("knob_metal_dark.png",   { KnobKind::metal, Colour (0xff4c5057), Colour (0xfff5f5f5) }, 101);
}

} // namespace vux::assets
