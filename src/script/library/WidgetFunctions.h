#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions of the front panel: the values, script names and captions of the
    script's own widgets, and one widget of any rackspace through an ExternalWidget. */
class WidgetFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
