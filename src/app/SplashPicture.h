#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** The start-up picture, 512 x 260: a dark stage with spotlights and the program's mark on
    the left half; the right half stays quiet for the splash screen's texts. */
juce::Image drawSplashPicture();

} // namespace vux
