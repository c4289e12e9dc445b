/*
 * Checks fitWindowOntoArea against a table of window bounds on a 1600 by 1000 screen. The function
 * takes bounds without their frame, the frame's widths, the area, the menu bar's rectangle and
 * whether the size must be kept, and returns new bounds, again without the frame. One loop runs
 * the table, so another situation needs only another row.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
TEST (WindowPlacement, WindowsComeUpInsideTheAreaFrameAndAllAndClearOfTheMenuBar)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1000);
    // juce::BorderSize takes top, left, bottom, right, so this frame adds 25 to the height and 2
    // to the width.
    const juce::BorderSize<int> none, frame (20, 1, 5, 1);   // title bar on top
    // An empty rectangle stands for no menu bar. The other one ends at y 44, so a window moved
    // below it starts at 44 unframed and at 44 + 20 = 64 framed.
    const juce::Rectangle<int> noMenuBar, menuBar (320, 20, 1280, 24);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;
        juce::BorderSize<int> frame;
        juce::Rectangle<int> menuBar;
        bool keepSize;
        juce::Rectangle<int> expected;
    };

    // The shrunk sizes follow from the edges: 1000 - 20 - 5 leaves 975 for the framed window, and
    // 320 + 1280 + 1 passes the right edge by one, hence x 319. Below the bar that ends at 324,
    // 1000 - 324 leaves 676.
    const Case cases[] = {
        { "inside stays", { 60, 60, 600, 400 }, frame, noMenuBar, true, { 60, 60, 600, 400 } },
        { "off the right edge moves in", { 1300, 100, 600, 400 }, none, noMenuBar, true, { 1000, 100, 600, 400 } },
        { "off the top and left moves in", { -50, -30, 600, 400 }, none, noMenuBar, true, { 0, 0, 600, 400 } },
        { "the title bar comes onto the screen", { 320, 0, 600, 400 }, frame, noMenuBar, true, { 320, 20, 600, 400 } },
        { "too tall shrinks to fit, frame and all", { 320, 0, 1280, 1000 }, frame, noMenuBar, false, { 319, 20, 1280, 975 } },
        { "too tall keeps its size when asked", { 100, 100, 600, 1200 }, none, noMenuBar, true, { 100, 0, 600, 1200 } },
        { "over the menu bar goes below it, frame and all", { 10, 10, 602, 428 }, frame, menuBar, true, { 10, 64, 602, 428 } },
        { "over the menu bar, unframed", { 10, 10, 602, 428 }, none, { 320, 0, 1280, 24 }, true, { 10, 24, 602, 428 } },
        { "inside but over the menu bar goes below it", { 400, 30, 600, 400 }, none, menuBar, true, { 400, 44, 600, 400 } },
        { "beside the menu bar stays", { 10, 10, 300, 428 }, none, menuBar, true, { 10, 10, 300, 428 } },
        { "below the menu bar stays", { 400, 44, 600, 400 }, none, menuBar, true, { 400, 44, 600, 400 } },
        { "moved in from off the screen onto the bar goes below it", { 1700, 10, 600, 300 }, none, menuBar, true, { 1000, 44, 600, 300 } },
        { "pushed up onto a lower bar shrinks below it when it may", { 400, 700, 600, 800 }, none, { 320, 300, 1280, 24 }, false, { 400, 324, 600, 676 } },
        { "too tall for the room below may cover the bar", { 400, 100, 600, 990 }, none, menuBar, true, { 400, 10, 600, 990 } },
        { "too tall for the room below shrinks below it when it may", { 400, 100, 600, 990 }, none, menuBar, false, { 400, 44, 600, 956 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitWindowOntoArea (c.bounds, c.frame, screen, c.menuBar, c.keepSize), c.expected) << c.what;
}

} // namespace
} // namespace vux
