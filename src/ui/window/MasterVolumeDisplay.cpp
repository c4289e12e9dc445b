/*
 * Picks the label's colours from the sign of the level and builds its text in a separate step,
 * keeping no state between calls.
 */
#include "ui/window/MasterVolumeDisplay.h"

namespace vux
{

MasterVolumeDisplay MasterVolumeDisplay::forLevel (float decibels)
{
    MasterVolumeDisplay display;
    juce::String prefix;

    if (decibels < 0.0f)
    {
        display.background = juce::Colours::steelblue.darker (0.4f);
        display.textColour = juce::Colours::whitesmoke;
    }
    else if (decibels == 0.0f)
    {
        display.background = juce::Colours::darkgrey.darker (0.65f);
        display.textColour = juce::Colours::grey;
    }
    else
    {
        display.background = juce::Colours::darkred;
        display.textColour = juce::Colours::whitesmoke;
        prefix = "+";
    }

    // "%g" drops trailing zeros and writes the minus sign itself, so only boosts need a prefix:
    // 3.0 gives "+3dB", -4.5 gives "-4.5dB" and 0 gives "0dB".
    if (decibels < -90.0f)
        display.text = juce::CharPointer_UTF8 ("-\xe2\x88\x9e");
    else
        display.text = prefix + juce::String::formatted ("%g", (double) decibels) + "dB";

    return display;
}

juce::Colour MasterVolumeDisplay::lowVolumeWarningColour (bool red)
{
    return red ? juce::Colours::darkred : juce::Colours::steelblue.darker (0.4f);
}

} // namespace vux
