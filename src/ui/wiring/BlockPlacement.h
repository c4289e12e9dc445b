#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace vux
{

/** Finds room in the wiring view for a block that has no place yet: a spot where it covers
    no other block and no cable, as near as possible to the spot it would take otherwise.
    A musician who adds a plug-in without pointing at the panel must be able to see it and
    grab it at once, not find it hidden under another block or lying across a cable. */
class BlockPlacement
{
public:
    /** Every spot looked at lies wholly inside this area (the panel's bounds). */
    explicit BlockPlacement (juce::Rectangle<int> areaToFill);

    /** Something a new block must not cover, in the area's coordinates. */
    void addObstacle (juce::Rectangle<int> blockBounds);
    void addObstacle (const juce::Path& cableOutline);

    /** True when a block with these bounds, kept a few pixels off every obstacle, lies in
        the area and touches nothing. */
    bool isFree (juce::Rectangle<int> bounds) const;

    /** The free centre nearest to the wanted one for a block of the given size; none when
        the area holds no free spot of that size. */
    std::optional<juce::Point<int>> findFreeCentre (juce::Point<int> wantedCentre, int blockWidth, int blockHeight) const;

    /** The space kept between a placed block and its neighbours, and the grid spots lie on. */
    static constexpr int gap = 8;

private:
    juce::Rectangle<int> area;
    juce::Array<juce::Rectangle<int>> blocks;
    struct Cable
    {
        juce::Rectangle<float> box;
        juce::Array<juce::Line<float>> segments;
    };

    std::vector<Cable> cables;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockPlacement)
};

} // namespace vux
