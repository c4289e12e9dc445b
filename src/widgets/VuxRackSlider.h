#pragma once

#include "widgets/ContinuousWidget.h"

namespace vux
{

/** The slider widget (type 2): a linear control, horizontal in styles 0 and 2, vertical in
    styles 1 and 3. */
class VuxRackSlider : public ContinuousWidget
{
public:
    VuxRackSlider (RackSpace* rackSpace, int style);
    ~VuxRackSlider() override;

    static constexpr int numStyles = 4;

    static bool isVerticalStyle (int style) noexcept { return style == 1 || style == 3; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackSlider)
};

} // namespace vux
