#pragma once

namespace vux
{

/** How a widget value 0..1 maps to the value of the parameter or bypass switch it is bound
    to, through the widget's range (`min` sends at widget value 0, `max` at 1) and inversion.
*/
struct WidgetValueMapping
{
    float min = 0.0f, max = 1.0f;
    bool invert = false;

    /** The widget value as it goes out (to OSC, scripts and MIDI feedback): inverted when
        the widget inverts. */
    float direct (float widgetValue) const noexcept;

    /** The parameter value a widget value sends, within 0..1. */
    float toParameter (float widgetValue) const noexcept;

    /** The widget value that shows a parameter value, within 0..1; 0 when the range is empty
        or the value is not a number. */
    float toWidget (float parameterValue) const noexcept;

    /** Whether a widget value bypasses the block: its parameter value lies above the middle of
        the range (so any range can switch both ways). */
    bool bypasses (float widgetValue) const noexcept;

    /** The same for a parameter value the widget value has already been mapped to. */
    bool bypassesAt (float parameterValue) const noexcept;

    /** The widget value that shows a block as bypassed or processing. */
    float fromBypass (bool bypassed) const noexcept;
};

} // namespace vux
