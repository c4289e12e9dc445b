/*
 * Keeps the open scopes as a stack in which each new table gets the current one as its parent; the
 * first gets null, which is what makes its symbols global.
 */
#include "script/compiler/NestedSymbolTable.h"

namespace vux::script
{

SymbolTable* NestedSymbolTable::PushScope()
{
    auto table = std::make_unique<SymbolTable> (current());
    // Numbers count pushes, not depth: push, push, pop, push names the last table Table_3.
    table->name = "Table_" + juce::String (++scopeCount);
    tables.push_back (std::move (table));
    return tables.back().get();
}

std::unique_ptr<SymbolTable> NestedSymbolTable::PopScope()
{
    if (tables.empty())
        return {};

    auto table = std::move (tables.back());
    tables.pop_back();
    return table;
}

void NestedSymbolTable::clear()
{
    // Inner scopes first: a scope's parent must outlive it.
    while (! tables.empty())
        tables.pop_back();

    scopeCount = 0;
}

} // namespace vux::script
