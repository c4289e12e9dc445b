#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions of the note tracker, the chord recogniser and the auto-sustainer: count
    held notes, name the chord they make, and keep a chord sounding until the next one starts.
    (The two that take a MIDI IN block belong to that block's functions.) */
class NoteManagementFunctions
{
public:
    static const SystemFunctionTable& getTable();
};

} // namespace vux
