#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class VuxRackWidget;

/** The application's look-and-feel as the front panel uses it: the margins no widget may
    enter, the pictures of the button widget, the label's handwriting font, and the drawing of
    a widget's background.

    Stand-in until the look and feel is built: no theme, plain pictures drawn in code.
*/
class VuxRackLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VuxRackLookAndFeel() = default;
    ~VuxRackLookAndFeel() override = default;

    /** A button picture pair: shown while held down or on, and while released or off. */
    struct ButtonImagePair
    {
        juce::Image pressed, released;
    };

    /** Room kept free at the left and right, and at the top and bottom, of every panel. */
    int panelMarginX = 45;
    int panelMarginY = 10;

    /** One pair per button style 0 to 8. */
    juce::Array<ButtonImagePair> buttonImagePairs;

    juce::Font handwritingFont;

    /** Draws what lies behind a widget's content (its back plate and fill colour). */
    virtual void drawWidgetBackground (juce::Graphics& g, VuxRackWidget& widget) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackLookAndFeel)
};

} // namespace vux
