/*
 * Converts between widget values, parameter values and bypass states; inversion is applied on the
 * widget's side, before the range going out and after it coming back.
 */
#include "widgets/WidgetValueMapping.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace vux
{

float WidgetValueMapping::direct (float widgetValue) const noexcept
{
    return invert ? 1.0f - widgetValue : widgetValue;
}

float WidgetValueMapping::toParameter (float widgetValue) const noexcept
{
    // With min 0.2, max 0.8 and inversion, 0.25 becomes 0.75 and sends 0.65.
    return juce::jlimit (0.0f, 1.0f, min + direct (widgetValue) * (max - min));
}

float WidgetValueMapping::toWidget (float parameterValue) const noexcept
{
    const auto range = max - min;

    // An empty range would divide by zero; such a widget rests at 0.
    if (range == 0.0f || ! std::isfinite (parameterValue))
        return 0.0f;

    // A reversed range works too: with min 1 and max 0, 0.25 gives -0.75 / -1 = 0.75.
    const auto u = juce::jlimit (0.0f, 1.0f, (parameterValue - min) / range);
    return invert ? 1.0f - u : u;
}

bool WidgetValueMapping::bypasses (float widgetValue) const noexcept
{
    return bypassesAt (toParameter (widgetValue));
}

bool WidgetValueMapping::bypassesAt (float parameterValue) const noexcept
{
    return parameterValue > (min + max) * 0.5f;
}

float WidgetValueMapping::fromBypass (bool bypassed) const noexcept
{
    const auto t = bypassed ? 1.0f : 0.0f;
    // When max is below min, widget value 0 sends the higher parameter value, so bypassed must
    // show as 0 before inversion.
    const auto u = max < min ? 1.0f - t : t;
    return invert ? 1.0f - u : u;
}

} // namespace vux
