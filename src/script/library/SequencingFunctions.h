#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions through which a script steps through a standard MIDI file with a
    MidiSequence: loading, the grid, the tracks' output channels and transposition, collecting
    the events due at each step, and reading them per track with the bar, beat and tick. */
class SequencingFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
