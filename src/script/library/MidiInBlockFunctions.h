#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions that read a MIDI IN block's key range and transposition and play MIDI
    into the block: sent now or later straight to its output, scheduled to come in again as
    input, or run through its input processing at once. Two of them bind the note-management
    objects to a block. */
class MidiInBlockFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
