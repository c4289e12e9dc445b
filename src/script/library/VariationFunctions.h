#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions of variations and rackspaces: the variations and name of the
    script's own rackspace, and switching variation or rackspace, also as a program change
    would. In setlist mode, where songs decide, some switches are refused or ignored. */
class VariationFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
