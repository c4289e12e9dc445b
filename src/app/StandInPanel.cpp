/*
 * Paints one line of text centred at the top, 12 pixels in from the edges, over the look's window
 * background colour.
 */
#include "app/StandInPanel.h"

namespace vux
{

StandInPanel::StandInPanel (const juce::String& t, int width, int height) : text (t)
{
    setSize (width, height);
}

void StandInPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (15.0f);
    g.drawText (text, getLocalBounds().reduced (12), juce::Justification::centredTop);
}

} // namespace vux
