#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** How the master volume is shown: text and colours for a level in decibels (already
    rounded to 0.1 dB; -100 for silence). Cuts show on darkened steel blue, unity in grey,
    boosts with a "+" on dark red; below -90 dB the text is "-∞". */
struct MasterVolumeDisplay
{
    juce::String text;
    juce::Colour background, textColour;

    static MasterVolumeDisplay forLevel (float decibels);

    /** The two backgrounds the label blinks between while the volume is very low. */
    static juce::Colour lowVolumeWarningColour (bool red);

    /** The linear gain at or below which the label blinks (about -24 dB). */
    static constexpr float lowVolumeGain = 0.0631f;
};

} // namespace vux
