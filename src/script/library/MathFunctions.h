#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in numeric functions: rounding, scaling between ranges (with the forms for MIDI
    values 0..127 and parameter values 0.0..1.0), the sign, random numbers and the functions of
    the C mathematics library. None fails: domain errors give IEEE infinities or NaN, and a
    Double that cannot be an Integer gives -2147483648. */
class MathFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
