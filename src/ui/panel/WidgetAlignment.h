#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class VuxRackWidget;

/** How the multi-widget inspector lines up the selected widgets. */
enum class WidgetAlignment
{
    top, bottom, left, right,   // the edge of the first selected widget
    sameSize,                   // the size of the first selected widget
    distributeHorizontally,     // equal gaps between the outermost two, left to right
    distributeVertically        // equal gaps between the outermost two, top to bottom
};

/** Lines up the widgets (in selection order) on their panels, keeps each inside its
    panel's margins and records the new places. Does nothing for fewer than two widgets, or
    fewer than three when distributing. */
void alignWidgets (const juce::Array<VuxRackWidget*>& widgets, WidgetAlignment alignment);

} // namespace vux
