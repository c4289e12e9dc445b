#pragma once

#include <juce_graphics/juce_graphics.h>

#include <list>

namespace vux
{

/** The range arcs round a knob, drawn from a picture of the whole arc cut to the part shown.

    Stroking an arc anew for every knob at every paint costs more than all the rest of a
    knob; the whole arc (from its start to its end angle, with butt ends) is stroked once per
    look and size, and each part of it is that picture seen through a sector, whose straight
    sides are the part's butt ends. Message thread only.
*/
class KnobArcCache
{
public:
    KnobArcCache();
    ~KnobArcCache();

    /** An arc round (centreX, centreY); angles in radians, clockwise from twelve o'clock. */
    struct Arc
    {
        float centreX, centreY, radius, thickness, startAngle, endAngle;
    };

    /** Draws the part of the arc from fraction `from` to fraction `to` of its sweep in the
        colour, its alpha included. */
    void draw (juce::Graphics&, const Arc&, float from, float to, juce::Colour);

    void clear();

private:
    struct Key
    {
        float offsetX, offsetY, radius, thickness, startAngle, endAngle, scale;
        juce::uint32 colour;

        bool operator== (const Key&) const noexcept;
    };

    juce::Image getPicture (const Key&);
    static juce::Path makeSector (const Arc&, float fromAngle, float toAngle);

    std::list<std::pair<Key, juce::Image>> pictures;   // most recently used first
    static constexpr size_t maxPictures = 64;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobArcCache)
};

} // namespace vux
