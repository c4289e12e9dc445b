#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce { class Component; }

namespace vux
{

/** Lays a centred label with the text (font height 18) over the whole parent and fades it
    out over the given time; the label itself is gone when this returns, only its fading
    picture stays on screen. Nothing is seen under 1 ms or on a parent that is not showing.
    Message thread. */
void showFadingMessage (const juce::String& text, juce::Component& parent,
                        juce::Colour background, juce::Colour textColour, int milliseconds);

} // namespace vux
