#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** The colour every window and dialog fills its background with: the look-and-feel's
    window background colour, black when the look-and-feel defines none. Message thread. */
juce::Colour getWindowBackgroundColour();

} // namespace vux
