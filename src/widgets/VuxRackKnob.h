#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** A rotary knob whose value runs from 0 to 1.

    Stand-in: only the bare knob that the master volume uses (value, double-click value,
    help text and change callback) exists so far; front-panel widgets with captions,
    bindings and styles replace it.
*/
class VuxRackKnob : public juce::Component
{
public:
    VuxRackKnob();
    ~VuxRackKnob() override;

    /** Sets the position 0..1; with dontSendNotification the change callback is not told. */
    void setValue (double newValue, juce::NotificationType notification);
    double getValue() const;

    /** The position a double click returns the knob to. */
    void setDoubleClickReturnValue (double value);
    double getDoubleClickReturnValue() const;

    void setHelpText (const juce::String& text);
    juce::String getHelpText() const;

    /** Told every change of the value made by the user or with notification. */
    std::function<void (double)> onValueChange;

    void resized() override;

private:
    // The slider runs from 0 to 100; the knob's value is its position divided by 100.
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackKnob)
};

} // namespace vux
