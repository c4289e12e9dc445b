/*
 * Cuts the target and the picture into three columns and three rows each and draws the nine cells
 * one by one. Both sides use the same border sizes, so only the middle spans change scale. When
 * either side cannot hold two borders, a single scaled draw replaces the nine.
 */
#include "app/StretchedImage.h"

#include <juce_graphics/juce_graphics.h>

namespace vux
{

namespace
{
/** The three spans (start, size) of one axis: border, middle, border. */
struct Spans
{
    int start[3];
    int size[3];
};

// Origin 10, length 100 and border 20 give starts 10, 30, 90 and sizes 20, 60, 20. A length below
// two borders would make the middle negative, so the caller rules that out first.
Spans spansOf (int origin, int length, int border)
{
    return { { origin, origin + border, origin + length - border }, { border, length - 2 * border, border } };
}
} // namespace

void drawStretchedImage (juce::Graphics& g, const juce::Image& image, double x, double y, double width, double height,
                         double borderWidth, double borderHeight)
{
    const auto w = (int) width, h = (int) height;

    if (! image.isValid() || w <= 0 || h <= 0)
        return;

    // A negative border counts as 0; with both at 0 only the centre cell is left to draw.
    const auto bx = juce::jmax (0, (int) borderWidth), by = juce::jmax (0, (int) borderHeight);
    const auto fitsTarget = w >= 2 * bx && h >= 2 * by;
    // A picture too small for its borders would need negative source sizes: scale it whole.
    const auto fitsPicture = image.getWidth() >= 2 * bx && image.getHeight() >= 2 * by;

    if (! fitsTarget || ! fitsPicture)
    {
        g.drawImage (image, (int) x, (int) y, w, h, 0, 0, image.getWidth(), image.getHeight());
        return;
    }

    const auto targetColumns = spansOf ((int) x, w, bx), targetRows = spansOf ((int) y, h, by);
    const auto sourceColumns = spansOf (0, image.getWidth(), bx), sourceRows = spansOf (0, image.getHeight(), by);

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // A length of exactly two borders gets this far with a middle span of 0.
            if (targetColumns.size[column] <= 0 || targetRows.size[row] <= 0
                 || sourceColumns.size[column] <= 0 || sourceRows.size[row] <= 0)
                continue;

            g.drawImage (image, targetColumns.start[column], targetRows.start[row], targetColumns.size[column], targetRows.size[row],
                         sourceColumns.start[column], sourceRows.start[row], sourceColumns.size[column], sourceRows.size[row]);
        }
}

} // namespace vux
