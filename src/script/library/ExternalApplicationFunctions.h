#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions with which a script names an external program, builds its
    arguments, starts it and stops it again (an ExternalApplication object). */
class ExternalApplicationFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
