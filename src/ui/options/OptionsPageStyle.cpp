/*
 * Holds the look shared by the option pages, passing on the window background colour at each call
 * instead of caching it.
 */
#include "ui/options/OptionsPageStyle.h"

#include "app/WindowBackground.h"
#include "platform/ProgramFiles.h"

namespace vux
{

juce::Colour OptionsPageStyle::getBackgroundColour()
{
    return getWindowBackgroundColour();
}

void OptionsPageStyle::styleLabel (juce::Label& label, juce::Justification justification)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    // Neither a single nor a double click opens an editor, so these labels stay plain captions.
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

juce::URL OptionsPageStyle::getHelpPage (const juce::String& fileName)
{
    // Builds a URL from a local file path without checking that the file exists.
    return juce::URL (ProgramFiles::getResourcesFolder().getChildFile ("help").getChildFile (fileName));
}

} // namespace vux
