// Finding room for a new block of the wiring view: the wanted spot when it is free, else the
// nearest free one, never on a block or a cable, and none when the panel is full.
#include "ui/wiring/BlockPlacement.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
constexpr int placedWidth = 150, placedHeight = 60;

juce::Rectangle<int> placedAt (juce::Point<int> centre)
{
    return juce::Rectangle<int> (placedWidth, placedHeight).withCentre (centre);
}

TEST (BlockPlacement, TheWantedSpotWhenFreeElseTheNearestFreeOne)
{
    BlockPlacement placement ({ 0, 0, 600, 400 });
    placement.addObstacle (placedAt ({ 300, 200 }));

    EXPECT_EQ (placement.findFreeCentre ({ 100, 100 }, placedWidth, placedHeight), std::optional<juce::Point<int>> ({ 100, 100 }));

    // Straight on the block: the nearest free spot is above or below it, clear by the gap.
    const auto moved = placement.findFreeCentre ({ 300, 200 }, placedWidth, placedHeight);
    ASSERT_TRUE (moved.has_value());
    EXPECT_EQ (moved->x, 300);
    EXPECT_GE (std::abs (moved->y - 200), placedHeight + BlockPlacement::gap);
    EXPECT_TRUE (placement.isFree (placedAt (*moved)));
    EXPECT_FALSE (placement.isFree (placedAt ({ 300, 200 + placedHeight })) ) << "touching is not free";
}

TEST (BlockPlacement, ACableKeepsBlocksOffItsWholeLength)
{
    BlockPlacement placement ({ 0, 0, 600, 400 });
    juce::Path cable;
    cable.startNewSubPath (0.0f, 0.0f);
    cable.lineTo (600.0f, 400.0f);
    juce::Path outline;
    juce::PathStrokeType (2.0f).createStrokedPath (outline, cable);
    placement.addObstacle (outline);

    EXPECT_FALSE (placement.isFree (placedAt ({ 300, 200 })));
    const auto moved = placement.findFreeCentre ({ 300, 200 }, placedWidth, placedHeight);
    ASSERT_TRUE (moved.has_value());
    EXPECT_TRUE (placement.isFree (placedAt (*moved)));
}

TEST (BlockPlacement, AFullPanelOrOneTooSmallHasNoRoom)
{
    BlockPlacement full ({ 0, 0, 300, 200 });
    full.addObstacle (juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_FALSE (full.findFreeCentre ({ 150, 100 }, placedWidth, placedHeight).has_value());

    const BlockPlacement small ({ 0, 0, 100, 40 });
    EXPECT_FALSE (small.findFreeCentre ({ 50, 20 }, placedWidth, placedHeight).has_value());
    EXPECT_FALSE (small.isFree (placedAt ({ 50, 20 }))) << "a spot must lie wholly inside the panel";
}

} // namespace
} // namespace vux
