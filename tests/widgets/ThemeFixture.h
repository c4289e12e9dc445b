/*
 * Gives the widget tests one shared theme, a picture to draw on and a tolerant colour comparison.
 * A test typically makes a Canvas, passes its graphics context to a paint or draw call, and then
 * reads pixels back. The theme is shared by all tests in the process, so changes made to it carry
 * over to later ones.
 */
#pragma once

#include "widgets/DefaultLookAndFeel.h"

#include <gtest/gtest.h>

namespace vux::test
{

/** The application's theme, built once per test process (its pictures are decoded once). */
inline DefaultLookAndFeel& theme()
{
    static DefaultLookAndFeel lookAndFeel;
    return lookAndFeel;
}

/** A transparent picture of the given size and a graphics context on it. */
struct Canvas
{
    Canvas (int width, int height, juce::Colour background = juce::Colours::transparentBlack)
        : image (juce::Image::ARGB, width, height, true), g (image)
    {
        if (! background.isTransparent())
            g.fillAll (background);
    }

    juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

    /** How many pixels are not fully transparent. */
    int countDrawnPixels() const
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return count;
    }

    // Compares exactly, without tolerance, over this canvas's own width and height.
    bool sameAs (const juce::Image& other) const
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != other.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Must stay declared before the graphics context: members are initialised in this order, and
    // the context draws on the image.
    juce::Image image;
    juce::Graphics g;
};

inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Applied to each channel separately, alpha included: with a tolerance of 2, 70 matches 72 but
    // not 73.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
         && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

} // namespace vux::test
