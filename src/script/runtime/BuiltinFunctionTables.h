#pragma once

#include "script/runtime/RuntimeEngine.h"

#include <vector>

namespace vux
{

/** The built-in functions a rackspace's scripts may call, as tables of entries. A table is
    registered once for the whole program; each compile registers every table's functions in
    the host's engine and declares them, one line each in table order, in the prelude after
    the built-in object types. */
class BuiltinFunctionTables
{
public:
    struct Entry
    {
        juce::String name;
        juce::String declaration;   ///< e.g. "function Note(s : String) system"
        RuntimeEngine::SystemFunction function = nullptr;
    };

    using Table = std::vector<Entry>;

    /** Adds a table after the ones already there. Message thread. */
    static void addTable (const Table& table);

    /** Removes every table (tests). Message thread. */
    static void clear();

    /** Registers every function in the engine (a later entry of a name replaces an earlier
        one) and returns the prelude: the object types, then the declarations. */
    static juce::String registerIn (RuntimeEngine& engine);

    /** Every entry, in registration order (the script editor lists them). */
    static int getNumEntries();
    static Entry getEntry (int index);
};

} // namespace vux
