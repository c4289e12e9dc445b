/*
 * Searches a rectangle for a spot where a new block stays clear of known obstacles. Callers first
 * add the obstacles, kept as rectangles for blocks and as flattened line segments for cables.
 * findFreeCentre then tries the wanted centre and, if that is taken, a grid of candidates sorted
 * by distance, passing each to isFree until one fits.
 */
#include "ui/wiring/BlockPlacement.h"

#include <algorithm>

namespace vux
{

BlockPlacement::BlockPlacement (juce::Rectangle<int> areaToFill) : area (areaToFill) {}

void BlockPlacement::addObstacle (juce::Rectangle<int> blockBounds)
{
    blocks.add (blockBounds);
}

void BlockPlacement::addObstacle (const juce::Path& cableOutline)
{
    Cable cable { cableOutline.getBounds(), {} };

    for (juce::PathFlatteningIterator i (cableOutline); i.next();)
        cable.segments.add ({ i.x1, i.y1, i.x2, i.y2 });

    cables.push_back (std::move (cable));
}

bool BlockPlacement::isFree (juce::Rectangle<int> bounds) const
{
    if (! area.contains (bounds))
        return false;

    // Only the obstacle tests use the grown rectangle, so a block may sit flush with the area's
    // edge.
    const auto kept = bounds.expanded (gap);

    for (const auto& block : blocks)
        if (block.intersects (kept))
            return false;

    const auto keptArea = kept.toFloat();

    // The box is a cheap first filter; a slanted cable's box can overlap where its line passes
    // clear, so the segments decide.
    for (const auto& cable : cables)
        if (cable.box.intersects (keptArea))
            for (const auto& segment : cable.segments)
                if (keptArea.intersects (segment))
                    return false;

    return true;
}

std::optional<juce::Point<int>> BlockPlacement::findFreeCentre (juce::Point<int> wantedCentre, int blockWidth,
                                                                int blockHeight) const
{
    const auto boundsAt = [blockWidth, blockHeight] (juce::Point<int> centre)
    {
        return juce::Rectangle<int> (blockWidth, blockHeight).withCentre (centre);
    };

    if (isFree (boundsAt (wantedCentre)))
        return wantedCentre;

    std::vector<juce::Point<int>> spots;
    // Limits for the centre that keep the whole block inside. An odd width of 5 needs 2 pixels
    // left of the centre and 3 right of it.
    const auto left = area.getX() + blockWidth / 2, right = area.getRight() - (blockWidth - blockWidth / 2);
    const auto top = area.getY() + blockHeight / 2, bottom = area.getBottom() - (blockHeight - blockHeight / 2);

    // Spots on a grid through the wanted centre, so that a spot straight below or beside it
    // is among them.
    const auto firstX = left + ((wantedCentre.x - left) % gap + gap) % gap;
    // Adding gap before the second modulo keeps the offset in 0 to 7: a centre 3 above top gives
    // -3, then 5, still on the same grid.
    const auto firstY = top + ((wantedCentre.y - top) % gap + gap) % gap;

    for (auto y = firstY; y <= bottom; y += gap)
        for (auto x = firstX; x <= right; x += gap)
            spots.emplace_back (x, y);

    // Nearest first, and on equal distance the higher spot, then the one further left.
    std::sort (spots.begin(), spots.end(), [wantedCentre] (juce::Point<int> a, juce::Point<int> b)
    {
        const auto da = a.getDistanceSquaredFrom (wantedCentre), db = b.getDistanceSquaredFrom (wantedCentre);
        return da != db ? da < db : (a.y != b.y ? a.y < b.y : a.x < b.x);
    });

    for (const auto& spot : spots)
        if (isFree (boundsAt (spot)))
            return spot;

    return std::nullopt;
}

} // namespace vux
