/*
 * Turns a table of pen strokes, one entry per printable ASCII character, into a TrueType font
 * returned as bytes. The data passes through three coordinate systems: the table's grid with y up,
 * a juce::Path in the same grid but slanted and with y down, and whole font units with y up again.
 * For one stroke, addStroke parses the text into a centre line and addOutline gives that line its
 * pen width and turns the result into clockwise contours. makeHandwritingFont gathers the contours
 * and an advance width per character and hands them to TrueTypeWriter in character order.
 */
#include "AssetGenerator.h"
#include "TrueTypeWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace vux::assets
{

namespace
{
/** The skeleton of one character: the pen's strokes on a grid where the baseline is y = 0,
    the x-height 4.2 and capitals 6.5 high (y up). Strokes are separated by ';'. A stroke is a
    list of points "x,y" and arcs "a(cx,cy,rx,ry,fromDegrees,toDegrees)" (degrees
    anticlockwise from the right), joined in order. Every stroke is drawn with a round pen.
*/
struct GlyphSkeleton
{
    // In grid units, without pen width or side bearings; makeHandwritingFont adds those to get the
    // advance. Strokes are not clipped to it.
    float width;
    const char* strokes;
};

// From the space (0x20) to the tilde (0x7e), in character order.
const GlyphSkeleton skeletons[] = {
    { 2.0f, "" },
    { 1.0f, "0.5,6.5 0.5,2; 0.5,0.1 0.5,0" },
    { 2.0f, "0.4,6.5 0.4,5; 1.4,6.5 1.4,5" },
    { 4.0f, "1.2,6 0.8,0.5; 3.2,6 2.8,0.5; 0,4.2 4,4.2; 0,2.2 4,2.2" },
    { 3.5f, "a(1.75,4.6,1.4,1.1,30,270) a(1.75,2.4,1.4,1.1,90,-150); 1.75,6.6 1.75,-0.3" },
    { 4.0f, "0.3,0 3.7,6.5; a(0.9,5.5,0.7,0.9,90,450); a(3.1,1,0.7,0.9,90,450)" },
    { 4.0f, "3.8,0 0.8,4.4 a(1.5,5.2,0.8,1.1,220,-40) 0.5,1.6 a(1.6,1.4,1.2,1.3,180,330) 3.6,2.6" },
    { 1.0f, "0.5,6.5 0.4,5.2" },
    { 1.8f, "a(2.6,2.9,2,4.8,130,230)" },
    { 1.8f, "a(-0.8,2.9,2,4.8,50,-50)" },
    { 3.0f, "1.5,6.5 1.5,3.7; 0.3,5.8 2.7,4.4; 2.7,5.8 0.3,4.4" },
    { 3.4f, "1.7,4.7 1.7,1.3; 0.2,3 3.2,3" },
    { 1.0f, "0.6,0.3 0.2,-1" },
    { 2.6f, "0.3,2.6 2.3,2.6" },
    { 1.0f, "0.5,0.1 0.5,0" },
    { 3.0f, "0.2,-0.5 2.8,7" },
    { 3.5f, "a(1.75,3.25,1.6,3.25,90,450)" },
    { 3.5f, "0.8,5.3 2,6.5 2,0; 0.8,0 3.2,0" },
    { 3.5f, "a(1.75,4.75,1.5,1.6,160,-30) 0.2,0 3.4,0" },
    { 3.5f, "a(1.7,4.9,1.4,1.5,150,-90) a(1.7,1.7,1.6,1.7,90,-150)" },
    { 3.6f, "2.6,0 2.6,6.5 0.2,2 3.6,2" },
    { 3.5f, "3.2,6.5 0.6,6.5 0.4,3.8 a(1.7,2,1.6,2,125,-150)" },
    { 3.5f, "2.8,6.5 1,4 a(1.8,1.8,1.6,1.8,160,520)" },
    { 3.5f, "0.2,6.5 3.4,6.5 1.2,0; 1,3.3 3,3.3" },
    { 3.5f, "a(1.75,4.9,1.3,1.5,-90,270) a(1.75,1.7,1.6,1.7,90,450)" },
    { 3.5f, "a(1.7,4.6,1.5,1.8,0,360) 3.2,4.6 2.6,0" },
    { 1.0f, "0.5,3.6 0.5,3.5; 0.5,0.1 0.5,0" },
    { 1.0f, "0.5,3.6 0.5,3.5; 0.6,0.3 0.2,-1" },
    { 3.0f, "2.8,5 0.2,2.8 2.8,0.6" },
    { 3.2f, "0.2,3.6 3,3.6; 0.2,1.8 3,1.8" },
    { 3.0f, "0.2,5 2.8,2.8 0.2,0.6" },
    { 3.2f, "a(1.6,4.9,1.4,1.5,160,-90) 1.6,2; 1.6,0.1 1.6,0" },
    { 5.6f, "a(2.8,3,1,1.2,0,360); 3.8,3.6 3.8,2 a(4.5,2,0.7,0.8,180,360) a(2.8,3,2.4,3,0,300)" },
    { 4.0f, "0,0 2,6.5 4,0; 0.8,2.4 3.2,2.4" },
    { 3.6f, "0.3,0 0.3,6.5 2,6.5 a(2,4.95,1.3,1.55,90,-90) 0.3,3.4; 2,3.4 a(2.1,1.7,1.4,1.7,90,-90) 0.3,0" },
    { 3.8f, "a(2.2,3.25,2,3.25,50,310)" },
    { 3.8f, "0.3,0 0.3,6.5 1.5,6.5 a(1.5,3.25,2.2,3.25,90,-90) 0.3,0" },
    { 3.3f, "3.2,6.5 0.3,6.5 0.3,0 3.2,0; 0.3,3.4 2.6,3.4" },
    { 3.2f, "3.2,6.5 0.3,6.5 0.3,0; 0.3,3.4 2.6,3.4" },
    { 4.0f, "a(2.1,3.25,2,3.25,50,360) 2.4,3.25" },
    { 3.8f, "0.3,0 0.3,6.5; 3.5,0 3.5,6.5; 0.3,3.4 3.5,3.4" },
    { 2.0f, "1,0 1,6.5; 0.2,6.5 1.8,6.5; 0.2,0 1.8,0" },
    { 3.0f, "2.6,6.5 2.6,1.4 a(1.4,1.4,1.2,1.4,0,-180)" },
    { 3.6f, "0.3,0 0.3,6.5; 3.4,6.5 0.3,2.6; 1.3,3.6 3.5,0" },
    { 3.0f, "0.3,6.5 0.3,0 3,0" },
    { 4.6f, "0.2,0 0.5,6.5 2.3,2 4.1,6.5 4.4,0" },
    { 3.8f, "0.3,0 0.3,6.5 3.5,0 3.5,6.5" },
    { 4.2f, "a(2.1,3.25,2,3.25,90,450)" },
    { 3.4f, "0.3,0 0.3,6.5 1.8,6.5 a(1.8,4.9,1.5,1.6,90,-90) 0.3,3.3" },
    { 4.2f, "a(2.1,3.25,2,3.25,90,450); 2.4,1.4 4.2,-0.3" },
    { 3.6f, "0.3,0 0.3,6.5 1.8,6.5 a(1.8,4.9,1.5,1.6,90,-90) 0.3,3.3; 1.6,3.3 3.5,0" },
    { 3.4f, "a(1.7,4.95,1.45,1.55,30,270) a(1.7,1.75,1.6,1.75,90,-150)" },
    { 4.0f, "0,6.5 4,6.5; 2,6.5 2,0" },
    { 3.8f, "0.3,6.5 0.3,1.8 a(1.9,1.8,1.6,1.8,180,360) 3.5,6.5" },
    { 4.0f, "0,6.5 2,0 4,6.5" },
    { 5.4f, "0,6.5 1.3,0 2.7,4.5 4.1,0 5.4,6.5" },
    { 3.8f, "0.2,6.5 3.6,0; 3.6,6.5 0.2,0" },
    { 3.8f, "0.2,6.5 1.9,3.4 3.6,6.5; 1.9,3.4 1.9,0" },
    { 3.6f, "0.3,6.5 3.4,6.5 0.2,0 3.5,0" },
    { 1.8f, "1.6,7 0.4,7 0.4,-1 1.6,-1" },
    { 3.0f, "0.2,7 2.8,-0.5" },
    { 1.8f, "0.2,7 1.4,7 1.4,-1 0.2,-1" },
    { 3.0f, "0.2,4.6 1.5,6.8 2.8,4.6" },
    { 3.6f, "0,-0.8 3.6,-0.8" },
    { 1.4f, "0.3,6.8 1.1,5.8" },
    { 3.4f, "a(1.5,2.1,1.4,2.1,0,360); 2.9,4.2 2.9,0.2 3.2,0" },
    { 3.4f, "0.3,6.8 0.3,0; a(1.8,2.1,1.5,2.1,180,540)" },
    { 3.0f, "a(1.6,2.1,1.5,2.1,45,315)" },
    { 3.4f, "a(1.6,2.1,1.5,2.1,0,360); 3.1,6.8 3.1,0" },
    { 3.2f, "0.2,2.1 3,2.1 a(1.6,2.1,1.4,2.1,0,320)" },
    { 2.6f, "2.5,6.3 a(1.7,5.4,0.8,1.2,40,180) 0.9,0; 0,4 2.2,4" },
    { 3.3f, "a(1.6,2.3,1.4,1.9,0,360); 3,4.2 3,-1.2 a(1.6,-1.2,1.4,1.2,0,-170)" },
    { 3.3f, "0.3,6.8 0.3,0; 0.3,2.6 a(1.75,2.6,1.45,1.6,170,0) 3.2,0" },
    { 1.2f, "0.6,4.2 0.6,0; 0.6,5.6 0.6,5.5" },
    { 2.0f, "1.4,4.2 1.4,-1.3 a(0.7,-1.3,0.7,1,0,-180); 1.4,5.6 1.4,5.5" },
    { 3.0f, "0.3,6.8 0.3,0; 2.8,4.2 0.3,1.6; 1.1,2.3 2.9,0" },
    { 1.4f, "0.5,6.8 0.5,0.6 a(1.1,0.6,0.6,0.6,180,300)" },
    { 5.0f, "0.3,4.2 0.3,0; 0.3,2.8 a(1.45,2.8,1.15,1.4,170,0) 2.6,0; 2.6,2.8 a(3.75,2.8,1.15,1.4,170,0) 4.9,0" },
    { 3.3f, "0.3,4.2 0.3,0; 0.3,2.6 a(1.75,2.6,1.45,1.6,170,0) 3.2,0" },
    { 3.2f, "a(1.6,2.1,1.5,2.1,90,450)" },
    { 3.4f, "0.3,4.2 0.3,-2.4; a(1.8,2.1,1.5,2.1,180,540)" },
    { 3.4f, "a(1.6,2.1,1.5,2.1,0,360); 3.1,4.2 3.1,-2.4 3.5,-2" },
    { 2.6f, "0.3,4.2 0.3,0; 0.3,2.4 a(1.6,2.4,1.3,1.6,170,40)" },
    { 2.8f, "a(1.4,3.15,1.2,1.05,30,270) a(1.4,1.05,1.3,1.05,90,-150)" },
    { 2.4f, "1,6 1,0.8 a(1.7,0.8,0.7,0.8,180,300); 0,4.2 2.2,4.2" },
    { 3.3f, "0.3,4.2 0.3,1.6 a(1.6,1.6,1.3,1.6,180,360) 2.9,4.2 2.9,0" },
    { 3.2f, "0,4.2 1.6,0 3.2,4.2" },
    { 4.6f, "0,4.2 1.1,0 2.3,3 3.5,0 4.6,4.2" },
    { 3.2f, "0.2,4.2 3,0; 3,4.2 0.2,0" },
    { 3.4f, "0.2,4.2 1.7,0.4; 3.2,4.2 1.2,-2.4 0.3,-2.4" },
    { 3.0f, "0.3,4.2 2.8,4.2 0.2,0 2.9,0" },
    { 2.0f, "1.8,7 a(1.8,6,0.8,1,90,180) 1,3.6 0.2,3 1,2.4 1,0 a(1.8,0,0.8,1,180,270)" },
    { 1.0f, "0.5,7 0.5,-1.5" },
    { 2.0f, "0.2,7 a(0.2,6,0.8,1,90,0) 1,3.6 1.8,3 1,2.4 1,0 a(0.2,0,0.8,1,0,-90)" },
    { 3.6f, "0.2,2.4 0.9,3.1 1.8,2.6 2.7,2.1 3.4,2.8" },
};

// Scales grid units to font units at the very end: a capital 6.5 high has its pen line at 650, and
// the round pen reaches half its width, 36 units, beyond that.
constexpr float unitsPerGrid = 100.0f;
constexpr float penWidth = 0.72f;       // grid units
// Sideways shift per unit of height. The top of a capital moves right by 0.14 * 6.5 = 0.91, the
// baseline stays put, and descenders move left.
constexpr float slant = 0.14f;          // a right-leaning hand
// Grid units of space on either side. It also has to hold the half pen width: a stroke at x = 0 on
// the baseline has its left edge at 0.55 - 0.36 = 0.19, so it stays right of the origin.
constexpr float sideBearing = 0.55f;

/** Adds the points of one stroke to the skeleton path (y down, as the class library draws). */
void addStroke (juce::Path& path, const juce::String& stroke)
{
    // Shared by points and arcs, so an arc that follows a point is joined to it by a straight line
    // rather than starting a new sub-path.
    bool started = false;

    auto addPoint = [&] (float x, float y)
    {
        // The slant has to use the grid's upward y; only the stored coordinate is negated.
        const juce::Point<float> p (x + slant * y, -y);

        if (! started)
            path.startNewSubPath (p);
        else
            path.lineTo (p);

        started = true;
    };

    // Splitting at spaces means a point or arc must not contain one. The space that follows a ';'
    // in the table yields an empty token, which the loop skips.
    auto tokens = juce::StringArray::fromTokens (stroke, " ", {});

    for (auto token : tokens)
    {
        token = token.trim();

        if (token.isEmpty())
            continue;

        if (token.startsWith ("a("))
        {
            const auto numbers = juce::StringArray::fromTokens (token.fromFirstOccurrenceOf ("(", false, false)
                                                                      .upToFirstOccurrenceOf (")", false, false), ",", {});
            // Checked in debug builds only. In other builds a missing number reads as 0, because
            // StringArray returns an empty string for an index out of range.
            jassert (numbers.size() == 6);
            const auto cx = numbers[0].getFloatValue(), cy = numbers[1].getFloatValue();
            const auto rx = numbers[2].getFloatValue(), ry = numbers[3].getFloatValue();
            const auto from = numbers[4].getFloatValue(), to = numbers[5].getFloatValue();
            // Segments span at most 7.5 degrees, with at least two per arc. A full circle from 90
            // to 450 gets 360 / 7.5 = 48 segments.
            const int steps = juce::jmax (2, (int) std::ceil (std::abs (to - from) / 7.5f));

            // Runs to steps inclusive so that both end angles are drawn. A full circle comes back
            // to its start but is not closed: the stroker then returns one contour holding outer
            // and inner edge. A closed circle would give two, and addOutline, turning both the
            // same way, would fill the letter's hole.
            for (int i = 0; i <= steps; ++i)
            {
                // The sign of to - from sets the direction: 90 to -150 runs clockwise through 240
                // degrees, 90 to 450 anticlockwise through a full turn.
                const auto angle = juce::degreesToRadians (from + (to - from) * (float) i / (float) steps);
                addPoint (cx + rx * std::cos (angle), cy + ry * std::sin (angle));
            }
        }
        else
        {
            addPoint (token.upToFirstOccurrenceOf (",", false, false).getFloatValue(),
                      token.fromFirstOccurrenceOf (",", false, false).getFloatValue());
        }
    }
}

// The shoelace formula, positive for an anticlockwise contour with y up. The square (0,0) (100,0)
// (100,100) (0,100) sums to 20000 and gives 10000; the reverse order gives -10000.
double signedArea (const TrueTypeWriter::Contour& contour)
{
    double area = 0;

    for (size_t i = 0; i < contour.size(); ++i)
    {
        const auto& a = contour[i];
        // The modulo pairs the last point with the first, so the contour counts as closed without
        // repeating a point.
        const auto& b = contour[(i + 1) % contour.size()];
        area += (double) a.x * b.y - (double) b.x * a.y;
    }

    return area / 2;
}

/** The outline of the pen's strokes as TrueType contours: flattened, in font units (y up),
    clockwise. Each stroke is outlined on its own, so each gives its own contours. */
void addOutline (std::vector<TrueTypeWriter::Contour>& contours, const juce::Path& stroke)
{
    juce::Path outline;
    // The path is still in grid units here, so penWidth applies unscaled. Rounded ends also make a
    // dot from a tiny stroke such as "0.5,0.1 0.5,0".
    juce::PathStrokeType (penWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, stroke);

    TrueTypeWriter::Contour current;

    // Ends the current contour, keeps it if it is usable and empties the buffer for the next one.
    // Calling it with an empty buffer does nothing.
    auto finish = [&]
    {
        // TrueType contours close by themselves, so a last point equal to the first would be a
        // duplicate.
        if (current.size() > 1 && current.front().x == current.back().x && current.front().y == current.back().y)
            current.pop_back();

        // Fewer than three points enclose no area; rounding can shrink a tiny contour that far.
        if (current.size() >= 3)
        {
            // Every contour turns the same way, so overlapping strokes add up under the
            // non-zero rule instead of cutting holes into each other.
            if (signedArea (current) > 0)
                std::reverse (current.begin(), current.end());

            contours.push_back (current);
        }

        current.clear();
    };

    auto add = [&] (float x, float y)
    {
        // The bearing is added before scaling and y is turned upward again: the path point (1,
        // -6.5) becomes (155, 650).
        const TrueTypeWriter::Point p { juce::roundToInt ((x + sideBearing) * unitsPerGrid), juce::roundToInt (-y * unitsPerGrid) };

        // Close neighbours can round to the same font unit; this drops the repeats.
        if (current.empty() || current.back().x != p.x || current.back().y != p.y)
            current.push_back (p);
    };

    // The tolerance is in grid units, so curves stray by about 2 font units at most.
    juce::PathFlatteningIterator it (outline, {}, 0.02f);

    while (it.next())
    {
        // A segment starts where the previous one ended, so the start point is needed only at the
        // beginning of a contour.
        if (current.empty())
            add (it.x1, it.y1);

        add (it.x2, it.y2);

        if (it.isLastInSubpath())
            finish();
    }

    // Catches points left over if the last segment was not flagged as the end of its sub-path;
    // otherwise the buffer is already empty.
    finish();
}
} // namespace

juce::MemoryBlock makeHandwritingFont()
{
    std::vector<TrueTypeWriter::Glyph> glyphs;

    for (const auto& skeleton : skeletons)
    {
        TrueTypeWriter::Glyph glyph;

        // Strokes are outlined one at a time, and their contours simply collect in the glyph,
        // overlapping where strokes cross.
        for (const auto& stroke : juce::StringArray::fromTokens (skeleton.strokes, ";", {}))
        {
            if (stroke.trim().isNotEmpty())
            {
                juce::Path path;
                addStroke (path, stroke);
                addOutline (glyph.contours, path);
            }
        }

        // Does not depend on the strokes, so a glyph without contours still advances. A width of
        // 3.5 gives (3.5 + 1.1 + 0.72) * 100 = 532.
        glyph.advanceWidth = juce::roundToInt ((skeleton.width + 2 * sideBearing + penWidth) * unitsPerGrid);
        glyphs.push_back (std::move (glyph));
    }

    // Characters are matched by position alone: 'A' (0x41) is entry 0x41 - 0x20 = 33. A missing or
    // extra entry would shift the characters after it, and this check stops the build at 95
    // entries more or less.
    static_assert (std::size (skeletons) == 0x7f - 0x20, "one skeleton per character from the space to the tilde");

    TrueTypeWriter writer ("Vuxstage Hand", 1000, 850, -300);
    writer.setCharacters (0x20, std::move (glyphs));
    return writer.write();
}

} // namespace vux::assets
