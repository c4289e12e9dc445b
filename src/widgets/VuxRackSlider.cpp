#include "widgets/VuxRackSlider.h"

namespace vux
{

namespace
{
int validStyle (int style) noexcept
{
    return juce::isPositiveAndBelow (style, VuxRackSlider::numStyles) ? style : 0;
}
} // namespace

VuxRackSlider::VuxRackSlider (RackSpace* owner, int sliderStyle)
    : ContinuousWidget (owner, sliderType, validStyle (sliderStyle),
                        isVerticalStyle (validStyle (sliderStyle)) ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal)
{
    // A new slider rests in the middle without telling anyone: were it to report a move, a
    // slider read from a file would send 0.5 over the plug-in state restored a moment ago.
    getSlider().setValue (50.0, juce::dontSendNotification);
    storeValue (0.5f);

    if (isVerticalStyle (style))
    {
        getConstrainer().setSizeLimits (8, 32, 128, 512);
        setCaptionHeight (14.0f / 120.0f);
        setSize (40, 120);
    }
    else
    {
        getConstrainer().setSizeLimits (32, 8, 512, 128);
        setCaptionHeight (14.0f / 48.0f);
        setSize (120, 48);
    }
}

VuxRackSlider::~VuxRackSlider() = default;

} // namespace vux
