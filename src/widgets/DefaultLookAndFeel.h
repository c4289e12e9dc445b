#pragma once

#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

/** The look-and-feel the application installs.

    Stand-in until the look and feel is built: nine plain button picture pairs drawn in code
    and a plain back plate behind widgets.
*/
class DefaultLookAndFeel : public VuxRackLookAndFeel
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    void drawWidgetBackground (juce::Graphics& g, VuxRackWidget& widget) override;

    /** The colour id a widget sets to have its background filled (the label's paper). */
    static constexpr int widgetFillColourId = 1000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};

} // namespace vux
