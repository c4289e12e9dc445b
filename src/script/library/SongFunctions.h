#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions of songs and setlists: moving through the running order and
    reading where the show stands. All but InSetlistMode work only in setlist mode. */
class SongFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
