#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions that send MIDI straight out of a MIDI OUT block's device, at once, from
    the thread that runs the script: past the rackspace's graph and the block's own settings. */
class MidiOutBlockFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
