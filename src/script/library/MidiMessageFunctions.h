#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions that test, read, change and build MIDI message values: pure
    operations on the 24-byte message slots of the value stack. A message of at most 8 bytes
    lives in its slot, so none of them allocates for the channel messages scripts handle. */
class MidiMessageFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
