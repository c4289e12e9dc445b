/*
 * Gathers the function tables of the library's families into one list, one map from name to
 * routine and one text of declarations for the compiler. All three are built together on first use
 * and then only read. Registering hands the map to an engine and returns the text, while the
 * helper panel's queries read the list without touching an engine.
 */
#include "script/library/SystemFunctionRegistry.h"

#include "script/compiler/ScriptCompiler.h"
#include "script/library/ArrayFunctions.h"
#include "script/library/ExternalApplicationFunctions.h"
#include "script/library/GeneratorFunctions.h"
#include "script/library/MathFunctions.h"
#include "script/library/MidiInBlockFunctions.h"
#include "script/library/MidiMessageFunctions.h"
#include "script/library/MidiOutBlockFunctions.h"
#include "script/library/NoteManagementFunctions.h"
#include "script/library/OSCFunctions.h"
#include "script/library/PluginFunctions.h"
#include "script/library/SequencingFunctions.h"
#include "script/library/SongFunctions.h"
#include "script/library/StringFunctions.h"
#include "script/library/SysexFunctions.h"
#include "script/library/SystemFunctions.h"
#include "script/library/VariationFunctions.h"
#include "script/library/WidgetFunctions.h"
#include "script/runtime/RuntimeEngine.h"

#include <cstdlib>
#include <ctime>

namespace vux
{

namespace
{
    /** The registered list, the prelude and the name map, made once from the tables. */
    struct Registry
    {
        // Visits each table once, so the list, the map and the prelude come from the same records
        // and cannot drift apart.
        Registry()
        {
            // The tables in registration order; the families still to come keep their places.
            const SystemFunctionTable* const tables[] = {
                &ArrayFunctions::getTable(),
                &ExternalApplicationFunctions::getTable(),
                &GeneratorFunctions::getTable(),
                &MathFunctions::getTable(),
                &MidiMessageFunctions::getTable(),
                &MidiInBlockFunctions::getTable(),
                &MidiOutBlockFunctions::getTable(),
                &NoteManagementFunctions::getTable(),
                &OSCFunctions::getTable(),
                &PluginFunctions::getTable(),
                &VariationFunctions::getTable(),
                &SequencingFunctions::getTable(),
                &SongFunctions::getTable(),
                &StringFunctions::getTable(),
                &SysexFunctions::getTable(),
                &SystemFunctions::getTable(),
                &WidgetFunctions::getTable(),
            };

            // The object types must come first, because declarations such as that of
            // SM_CreateSysex name them as parameter types.
            prelude = script::ScriptCompiler::getBuiltinTypePrelude();

            for (const auto* table : tables)
            {
                for (const auto& entry : *table)
                {
                    entries.push_back (entry);
                    // The map is keyed by name: if two records shared one, the later routine would
                    // replace the earlier, though the list would hold both.
                    routines[entry.name] = entry.routine;
                    prelude << entry.declaration << "\n";
                }
            }
        }

        SystemFunctionTable entries;
        RuntimeEngine::SystemFunctionMap routines;
        juce::String prelude;
    };

    const Registry& getRegistry()
    {
        // C++ makes a local static's initialisation thread-safe, so simultaneous first callers
        // wait for one finished registry.
        static const Registry registry;
        return registry;
    }
} // namespace

juce::String SystemFunctionRegistry::registerSystemFunctions (RuntimeEngine& engine)
{
    const auto& registry = getRegistry();
    engine.setSystemFunctions (registry.routines);

    // The seed has a resolution of one second, so two registrations within the same second restart
    // the same random sequence.
    std::srand (static_cast<unsigned int> (std::time (nullptr)));
    juce::ignoreUnused (std::rand());

    return registry.prelude;
}

// The reference stays valid for the rest of the process, and no generator is reseeded here.
const juce::String& SystemFunctionRegistry::getPrelude()
{
    return getRegistry().prelude;
}

int SystemFunctionRegistry::getNumSystemFunctionEntries()
{
    return static_cast<int> (getRegistry().entries.size());
}

const SystemFunctionInfo& SystemFunctionRegistry::getSystemFunctionEntry (int index)
{
    const auto& entries = getRegistry().entries;
    jassert (juce::isPositiveAndBelow (index, (int) entries.size()));
    // Out-of-range indexes get the nearest record. The jmax must come before the cast: -1 cast
    // straight to size_t would become huge and select the last record instead of the first.
    return entries[(size_t) juce::jlimit<size_t> (0, entries.size() - 1, (size_t) juce::jmax (0, index))];
}

} // namespace vux
