#include "widgets/VuxRackKnob.h"

namespace vux
{

VuxRackKnob::VuxRackKnob()
{
    slider.setRange (0.0, 100.0);
    slider.onValueChange = [this]
    {
        if (onValueChange)
            onValueChange (getValue());
    };
    addAndMakeVisible (slider);
}

VuxRackKnob::~VuxRackKnob() = default;

void VuxRackKnob::setValue (double newValue, juce::NotificationType notification)
{
    slider.setValue (juce::jlimit (0.0, 1.0, newValue) * 100.0, notification);
}

double VuxRackKnob::getValue() const
{
    return slider.getValue() / 100.0;
}

void VuxRackKnob::setDoubleClickReturnValue (double value)
{
    slider.setDoubleClickReturnValue (true, value * 100.0);
}

double VuxRackKnob::getDoubleClickReturnValue() const
{
    return slider.getDoubleClickReturnValue() / 100.0;
}

void VuxRackKnob::setHelpText (const juce::String& text)
{
    slider.setHelpText (text);
}

juce::String VuxRackKnob::getHelpText() const
{
    return slider.getHelpText();
}

void VuxRackKnob::resized()
{
    slider.setBounds (getLocalBounds());
}

} // namespace vux
