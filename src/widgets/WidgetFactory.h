#pragma once

#include "widgets/WidgetServices.h"

#include <memory>

namespace vux
{

class RackSpace;
class VuxRackWidget;
struct WidgetStyleInfo;

/** A widget of a type (0 knob, 1 meter, 2 slider, 3 button, 4 label, 5 panel) in a style,
    or null for any other type, asking the services given. In edit mode the widget is edited
    at once and hears the services' notifications before its rackspace is activated again.
    Message thread. */
std::unique_ptr<VuxRackWidget> createWidget (RackSpace* rackSpace, int type, int style, bool editMode,
                                             WidgetServices& services);

/** The widget a palette entry makes; null without an entry. */
std::unique_ptr<VuxRackWidget> createWidgetFromStyle (RackSpace* rackSpace, const WidgetStyleInfo* styleInfo, bool editMode,
                                                      WidgetServices& services);

} // namespace vux
