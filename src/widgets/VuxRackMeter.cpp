#include "widgets/VuxRackMeter.h"

namespace vux
{

VuxRackMeter::VuxRackMeter (RackSpace* owner, int meterStyle)
    : VuxRackWidget (owner, meterType, juce::isPositiveAndBelow (meterStyle, numStyles) ? meterStyle : 0)
{
    const auto vertical = style == 0;
    const auto size = vertical ? juce::Point<int> (20, 90) : juce::Point<int> (80, 36);

    if (vertical)
        getConstrainer().setSizeLimits (2, 8, 128, 512);
    else
        getConstrainer().setSizeLimits (8, 2, 512, 128);

    setCaptionHeight (14.0f / (float) size.y);
    setSize (size.x, size.y);
}

VuxRackMeter::~VuxRackMeter()
{
    pollTimer.stop();
}

void VuxRackMeter::setValue (bool, float value)
{
    // A meter only shows: nothing is sent, whatever the caller asks.
    storeValue (juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f));
    repaint();
}

void VuxRackMeter::paint (juce::Graphics& g)
{
    VuxRackWidget::paint (g);

    auto bar = getLocalBounds().reduced (5).withTrimmedBottom (getVisibleCaptionHeight()).toFloat();
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (bar);

    const auto level = getValue();
    g.setColour (juce::Colours::green);

    if (style == 0)
        g.fillRect (bar.removeFromBottom (bar.getHeight() * level));
    else
        g.fillRect (bar.removeFromLeft (bar.getWidth() * level));
}

void VuxRackMeter::parameterIndexChanged()
{
    pollTimer.stop();

    if (getParamIndex() >= 0)
        pollTimer.start (this, &VuxRackMeter::pollParameter, pollIntervalMs);
}

void VuxRackMeter::visibilityChanged()
{
    if (isShowing())
        parameterIndexChanged();
    else
        pollTimer.stop();
}

void VuxRackMeter::pollParameter (double)
{
    const auto parameterValue = getParameterValue();

    if (std::abs (getValue() - parameterValue) > 0.0001f)
        setValue (false, parameterValue);
}

} // namespace vux
