// Framed pictures drawn stretched: nine pieces, or the whole picture scaled where they cannot be.
#include "app/StretchedImage.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace vux
{
namespace
{
const juce::Colour corner (0xffff0000), edge (0xff00ff00), centre (0xff0000ff);

/** A picture with red corners, green edges and a blue centre, with borders of `border`. */
juce::Image framedPicture (int size, int border)
{
    juce::Image picture (juce::Image::ARGB, size, size, true);

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // With size 40 and border 10, positions 10 to 29 count as inside on each axis. Inside
            // on both is centre, on one is edge, on neither is corner.
            const auto inX = x >= border && x < size - border, inY = y >= border && y < size - border;
            picture.setPixelAt (x, y, inX && inY ? centre : (inX || inY ? edge : corner));
        }

    return picture;
}

juce::Image draw (const juce::Image& picture, int width, int height, int border)
{
    // At least one pixel each way, so that the tests for empty targets still have a pixel to look
    // at. The image starts transparent, so alpha 0 later means that nothing was drawn there.
    juce::Image target (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (target);
    // Low quality takes the nearest source pixel instead of blending, so the tests can compare
    // exact colours right up to a border.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    drawStretchedImage (g, picture, 0, 0, width, height, border, border);
    return target;
}

TEST (StretchedImage, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    const auto drawn = draw (framedPicture (40, 10), 200, 100, 10);
    EXPECT_EQ (drawn.getPixelAt (9, 9), corner);
    // The right-hand corner covers the last 10 pixels of 200 by 100, so (190, 90) is its first
    // pixel, just as (9, 9) is the last one of the opposite corner.
    EXPECT_EQ (drawn.getPixelAt (190, 90), corner);
    EXPECT_EQ (drawn.getPixelAt (100, 5), edge);
    EXPECT_EQ (drawn.getPixelAt (5, 50), edge);
    EXPECT_EQ (drawn.getPixelAt (100, 50), centre);
    // This tells nine pieces from plain scaling: scaled whole, the 10 pixel corner would grow to
    // 50 by 25 and cover this point.
    EXPECT_EQ (drawn.getPixelAt (11, 11), centre) << "the corner ends at the border";
}

TEST (StretchedImage, WhatCannotBeCutIntoNinePiecesIsDrawnWholeAndScaled)
{
    struct Case { int pictureSize, pictureBorder, drawBorder, width, height; const char* why; };
    // Each row breaks one condition: 15 is less than twice 10 for the target, and 20 is less than
    // twice 15 for the picture.
    const Case cases[] = {
        { 40, 10, 10, 15, 100, "target narrower than twice the border" },
        { 20, 5, 15, 100, 100, "picture smaller than twice the borders asked for" },
    };

    for (const auto& c : cases)
    {
        const auto drawn = draw (framedPicture (c.pictureSize, c.pictureBorder), c.width, c.height, c.drawBorder);
        EXPECT_EQ (drawn.getPixelAt (0, 0), corner) << c.why;
        // Two pixels in from the far end is still corner in the narrow case: 40 pixels squeezed
        // into 15 leave the corner a little under 4 wide.
        EXPECT_EQ (drawn.getPixelAt (c.width - 2, c.height - 2), corner) << c.why;
        EXPECT_EQ (drawn.getPixelAt (c.width / 2, c.height / 2), centre) << c.why;
    }
}

TEST (StretchedImage, NothingForAnEmptyPictureOrAnEmptyTarget)
{
    const auto picture = framedPicture (40, 10);

    // A negative width must behave like a zero one.
    for (const auto& [w, h] : { std::pair<int, int> { 0, 50 }, { 50, 0 }, { -5, 50 } })
        EXPECT_EQ (draw (picture, w, h, 10).getPixelAt (0, 0).getAlpha(), 0) << w << " x " << h;

    EXPECT_EQ (draw ({}, 50, 50, 10).getPixelAt (25, 25).getAlpha(), 0);

    // Exactly twice the border: the middle strips are 0 wide and are left out.
    const auto tight = draw (picture, 20, 20, 10);
    // The two corners meet between pixels 9 and 10, so any green or blue at either would come from
    // a strip that should not be there.
    EXPECT_EQ (tight.getPixelAt (9, 9), corner);
    EXPECT_EQ (tight.getPixelAt (10, 10), corner);
}

} // namespace
} // namespace vux
