#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions on script arrays: size, clearing, extremes, sorting, reversing,
    removing and appending, and a search in Integer arrays. They change the array object in
    place, so the script variable that holds it sees every change. */
class ArrayFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
