#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions of a rackspace's plug-in blocks: their parameters and presets,
    bypassing, the editor windows, and replacing the plug-in inside a block. */
class PluginFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
