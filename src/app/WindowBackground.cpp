/*
 * Looks up the default look-and-feel's window background, testing first that it is set because
 * findColour expects a colour that exists.
 */
#include "app/WindowBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

juce::Colour getWindowBackgroundColour()
{
    const auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

    return lookAndFeel.isColourSpecified (juce::ResizableWindow::backgroundColourId)
               ? lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId)
               : juce::Colours::black;
}

} // namespace vux
