/*
 * Keeps the program's function tables in one locked registry and turns them into engine
 * registrations and prelude text for each compile. Readers work on a copy made by allEntries, so
 * the lock is not held while the engine is being called.
 */
#include "script/runtime/BuiltinFunctionTables.h"

#include "script/compiler/ScriptCompiler.h"

#include <mutex>

namespace vux
{

namespace
{
struct Registry
{
    std::mutex lock;
    std::vector<BuiltinFunctionTables::Table> tables;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::vector<BuiltinFunctionTables::Entry> allEntries()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> sl (r.lock);
    std::vector<BuiltinFunctionTables::Entry> entries;

    for (const auto& table : r.tables)
        entries.insert (entries.end(), table.begin(), table.end());

    return entries;
}
} // namespace

void BuiltinFunctionTables::addTable (const Table& table)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> sl (r.lock);
    r.tables.push_back (table);
}

void BuiltinFunctionTables::clear()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> sl (r.lock);
    r.tables.clear();
}

juce::String BuiltinFunctionTables::registerIn (RuntimeEngine& engine)
{
    // The types come first, so the declarations appended after them can refer to them.
    auto prelude = script::ScriptCompiler::getBuiltinTypePrelude();

    for (const auto& entry : allEntries())
    {
        engine.registerSystemFunction (entry.name, entry.function);
        prelude << entry.declaration << "\n";
    }

    return prelude;
}

int BuiltinFunctionTables::getNumEntries()
{
    return (int) allEntries().size();
}

BuiltinFunctionTables::Entry BuiltinFunctionTables::getEntry (int index)
{
    const auto entries = allEntries();
    // The count and the entry come from separate copies, so an index can be out of date by now;
    // with 3 entries, -1 or 3 yields an empty Entry whose function is null.
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index] : Entry {};
}

} // namespace vux
