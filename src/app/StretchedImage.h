#pragma once

namespace juce
{
class Graphics;
class Image;
}

namespace vux
{

/** Draws a framed picture into a rectangle as nine pieces: the corners keep their size, the
    edges stretch along one axis, the centre stretches both ways.

    A rectangle smaller than twice the borders, or a picture smaller than twice its borders,
    gets the whole picture scaled instead. Nothing is drawn for an empty picture or an empty
    rectangle, and a piece of width or height 0 is left out. Positions and sizes are truncated
    to whole pixels.
*/
void drawStretchedImage (juce::Graphics& g, const juce::Image& image, double x, double y, double width, double height,
                         double borderWidth, double borderHeight);

} // namespace vux
