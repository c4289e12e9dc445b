#pragma once

#include "script/library/SystemFunctionInfo.h"

#include <juce_core/juce_core.h>

namespace vux
{

class RuntimeEngine;

/** The built-in functions every rackspace's script may call, and the declaration prelude the
    compiler reads ahead of the script.

    The tables are registered in one fixed order; the list of registered records and the prelude
    (the built-in object types, then every declaration, one per line) are made once, on first
    use, and only read afterwards, so compiles of different rackspaces may overlap. What changes
    at each registration is the engine's own map of names to routines, which the engine fills
    under its lock, and the C library's random generator, which is reseeded. */
class SystemFunctionRegistry
{
public:
    /** Gives the engine every built-in function (replacing what it held), reseeds the random
        generator with the time in seconds (one value is drawn and dropped) and returns the
        prelude. What a script host does before every compile. */
    static juce::String registerSystemFunctions (RuntimeEngine& engine);

    /** The prelude alone. */
    static const juce::String& getPrelude();

    /** The registered records in registration order, for the script helper panel. */
    static int getNumSystemFunctionEntries();
    static const SystemFunctionInfo& getSystemFunctionEntry (int index);
};

} // namespace vux
