/*
 * Shows a bound parameter as a level bar by polling it. A timer compares the stored value with the
 * parameter and calls setValue when they differ, which updates both the stored value and the bar.
 * Binding and becoming visible both restart the timer through parameterIndexChanged, while hiding
 * or destroying the meter stops it.
 */
#include "widgets/VuxRackMeter.h"

#include "document/RackSpacePanel.h"
#include "widgets/MeterComponent.h"

#include <cmath>

namespace vux
{

VuxRackMeter::VuxRackMeter (RackSpace* owner, int meterStyle)
    : VuxRackWidget (owner, meterType, juce::isPositiveAndBelow (meterStyle, numStyles) ? meterStyle : 0)
{
    // Reads the checked member, not the argument: a style of 7 has become 0 by now and gives a
    // vertical bar.
    const auto vertical = style == 0;
    bar = std::make_unique<MeterComponent> (vertical ? MeterComponent::vertical : MeterComponent::horizontal, 30,
                                            juce::Colour (0xffff4500), juce::Colour (0xff555555).darker (0.4f),
                                            MeterComponent::defaultMidPoint);
    // Behind the caption and the resize frames.
    addAndMakeVisible (*bar, 0);

    const auto size = vertical ? juce::Point<int> (20, 90) : juce::Point<int> (80, 36);

    if (vertical)
        getConstrainer().setSizeLimits (2, 8, 128, 512);
    else
        getConstrainer().setSizeLimits (8, 2, 512, 128);

    // The height is still 0 here, so the fraction just waits; setSize then runs the layout, which
    // needs the bar to exist, and 14 / 90 of 90 gives a 14 pixel caption.
    setCaptionHeight (14.0f / (float) size.y);
    setSize (size.x, size.y);
}

VuxRackMeter::~VuxRackMeter()
{
    pollTimer.stop();
}

void VuxRackMeter::setValue (bool, float value)
{
    // A stored NaN would make the difference in pollParameter NaN, which is never above the
    // threshold, so the meter would freeze.
    if (std::isnan (value))
        return;

    // The widget reports the value it was given, on the parameter's scale, so the poll
    // compares like with like; the bar keeps the curved level.
    storeValue (juce::jlimit (0.0f, 1.0f, value));
    bar->setLevel (value);
}

void VuxRackMeter::setTooltip (const juce::String& text)
{
    bar->setTooltip (text);
}

void VuxRackMeter::resized()
{
    VuxRackWidget::resized();
    // The base has placed the caption by now. A 20 by 90 meter with a 14 pixel caption gets a 10
    // by 66 bar at (5, 5).
    bar->setBounds (barInset / 2, barInset / 2, getWidth() - barInset, getHeight() - barInset - getVisibleCaptionHeight());
    bar->createImages();
}

bool VuxRackMeter::isOnVisibleFrontPanel() const
{
    // The widget sits on a panel (rack unit) of the front panel.
    auto* unit = getParentComponent();
    auto* frontPanel = unit != nullptr ? unit->getParentComponent() : nullptr;
    return frontPanel != nullptr && frontPanel->isVisible() && dynamic_cast<RackSpacePanel*> (frontPanel) != nullptr;
}

void VuxRackMeter::visibilityChanged()
{
    if (isShowing() || isOnVisibleFrontPanel())
        parameterIndexChanged();
    else
        pollTimer.stop();
}

void VuxRackMeter::parameterIndexChanged()
{
    pollTimer.stop();

    // The bypass index is positive too, so a bypass switch is polled as 1 or 0.
    if (getParamIndex() >= 0)
        pollTimer.start (this, &VuxRackMeter::pollParameter, pollIntervalMs);
}

void VuxRackMeter::pollParameter (double)
{
    const auto parameterValue = getParameterValue();

    if (std::abs (getValue() - parameterValue) > 0.0001f)
        setValue (false, parameterValue);
}

juce::Image VuxRackMeter::createPreviewImage (int orientation, int size)
{
    juce::Image picture (juce::Image::ARGB, size, size, true);
    MeterComponent meter (orientation != 0 ? MeterComponent::horizontal : MeterComponent::vertical, 0, juce::Colour (0xffff0000),
                          juce::Colour (0xff555555), MeterComponent::defaultMidPoint);
    // For size 48, c is 45 and an upright bar is 15 by 45, drawn at x = 24 - 7 = 17 and y = 1.
    const auto c = size - 3;

    if (orientation != 0)
        meter.setSize (c, c / 3);
    else
        meter.setSize (c / 3, c);

    meter.createImages();
    juce::Graphics g (picture);

    if (orientation != 0)
        g.drawImageAt (meter.getBarImage(), 1, size / 2 - c / 6);
    else
        g.drawImageAt (meter.getBarImage(), size / 2 - c / 6, 1);

    return picture;
}

} // namespace vux
