/*
 * Leaves all drawing to the look-and-feel when that is a VuxRackLookAndFeel; under any other kind
 * the unit paints nothing.
 */
#include "ui/RackUnit.h"

#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

RackUnit::RackUnit() = default;
RackUnit::~RackUnit() = default;

void RackUnit::setStyle (int newStyle)
{
    style = newStyle >= 0 && newStyle <= 11 ? newStyle : 0;
    repaint();
}

void RackUnit::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawRackUnit (g, *this);
}

} // namespace vux
