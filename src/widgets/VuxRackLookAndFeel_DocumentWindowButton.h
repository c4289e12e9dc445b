#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The round title-bar button ("close", "minimise" or "maximise") of windows that draw their
    own title bar: a coloured circle that shows its glyph only while the mouse is over it. */
class VuxRackLookAndFeel_DocumentWindowButton : public juce::Button
{
public:
    VuxRackLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour fillColour,
                                             juce::Path normalGlyph, juce::Path toggledGlyph);

    const juce::Colour colour;
    const juce::Path normalShape;
    const juce::Path toggledShape;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackLookAndFeel_DocumentWindowButton)
};

} // namespace vux
