#include "widgets/KnobArcCache.h"

#include <cmath>

namespace vux
{

KnobArcCache::KnobArcCache() = default;
KnobArcCache::~KnobArcCache() = default;

bool KnobArcCache::Key::operator== (const Key& other) const noexcept
{
    return offsetX == other.offsetX && offsetY == other.offsetY && radius == other.radius && thickness == other.thickness
            && startAngle == other.startAngle && endAngle == other.endAngle && scale == other.scale && colour == other.colour;
}

juce::Image KnobArcCache::getPicture (const Key& key)
{
    for (auto it = pictures.begin(); it != pictures.end(); ++it)
        if (it->first == key)
        {
            pictures.splice (pictures.begin(), pictures, it);
            return it->second;
        }

    // The picture's origin is a whole pixel; the arc's centre keeps its fraction.
    const auto extent = key.radius + key.thickness;
    const auto side = (int) std::ceil ((key.offsetX + extent) * key.scale) + 2;
    const auto height = (int) std::ceil ((key.offsetY + extent) * key.scale) + 2;
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, side), juce::jmax (1, height), true);

    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (key.scale));
        juce::Path arc;
        arc.addCentredArc (key.offsetX, key.offsetY, key.radius, key.radius, 0.0f, key.startAngle, key.endAngle, true);
        g.setColour (juce::Colour (key.colour));
        g.strokePath (arc, juce::PathStrokeType (key.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    pictures.emplace_front (key, picture);

    if (pictures.size() > maxPictures)
        pictures.pop_back();

    return picture;
}

juce::Path KnobArcCache::makeSector (const Arc& arc, float fromAngle, float toAngle)
{
    // The ring between the two angles, a little wider than the stroke: its straight sides
    // are the part's butt ends, and its outer and inner edges are chords no more than a
    // twelfth of a turn apart that stay clear of the stroke. Only the pixels of the ring are
    // then visited.
    constexpr auto maxStep = juce::MathConstants<float>::twoPi / 12.0f;
    const auto steps = juce::jmax (1, (int) std::ceil ((toAngle - fromAngle) / maxStep));
    const auto step = (toAngle - fromAngle) / (float) steps;
    const auto outer = (arc.radius + arc.thickness / 2.0f + 2.0f) / std::cos (step / 2.0f);
    const auto inner = juce::jmax (0.0f, arc.radius - arc.thickness / 2.0f - 2.0f);

    const auto pointAt = [&arc] (float radius, float angle)
    {
        return juce::Point<float> (arc.centreX + radius * std::sin (angle), arc.centreY - radius * std::cos (angle));
    };

    juce::Path sector;
    sector.startNewSubPath (pointAt (inner, fromAngle));

    for (int i = 0; i <= steps; ++i)
        sector.lineTo (pointAt (outer, fromAngle + step * (float) i));

    for (int i = steps; i >= 0; --i)
        sector.lineTo (pointAt (inner, fromAngle + step * (float) i));

    sector.closeSubPath();
    return sector;
}

void KnobArcCache::draw (juce::Graphics& g, const Arc& arc, float from, float to, juce::Colour colour)
{
    const auto sweep = arc.endAngle - arc.startAngle;
    auto fromAngle = arc.startAngle + from * sweep, toAngle = arc.startAngle + to * sweep;

    if (toAngle < fromAngle)
        std::swap (fromAngle, toAngle);

    if (! (toAngle > fromAngle) || arc.radius <= 0.0f || arc.thickness <= 0.0f || colour.isTransparent())
        return;

    // The whole arc's picture: where it starts and ends is part of the look, so parts of it
    // keep the butt ends of the whole.
    const auto extent = arc.radius + arc.thickness;
    const auto originX = std::floor (arc.centreX - extent), originY = std::floor (arc.centreY - extent);
    const Key key { arc.centreX - originX, arc.centreY - originY, arc.radius, arc.thickness,
                    juce::jmin (arc.startAngle, arc.endAngle), juce::jmax (arc.startAngle, arc.endAngle),
                    g.getInternalContext().getPhysicalPixelScaleFactor(), colour.withAlpha ((juce::uint8) 0xff).getARGB() };
    const auto picture = getPicture (key);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (makeSector (arc, fromAngle, toAngle));
    g.setOpacity (colour.getFloatAlpha());
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / key.scale).translated (originX, originY));
}

void KnobArcCache::clear()
{
    pictures.clear();
}

} // namespace vux
