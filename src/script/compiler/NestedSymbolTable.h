#pragma once

#include "script/compiler/SymbolTable.h"

#include <deque>
#include <memory>

namespace vux::script
{

/** The stack of scopes being compiled: the front is the global scope, the back the current one. */
class NestedSymbolTable
{
public:
    NestedSymbolTable() = default;
    virtual ~NestedSymbolTable() = default;

    /** Opens a scope inside the current one, named "Table_" and its running number. */
    SymbolTable* PushScope();

    /** Closes the current scope and hands it back (the caller keeps or drops it). */
    std::unique_ptr<SymbolTable> PopScope();

    /** Deletes every scope; the count of scopes pushed starts again. */
    void clear();

    SymbolTable* current() const noexcept { return tables.empty() ? nullptr : tables.back().get(); }
    SymbolTable* global() const noexcept { return tables.empty() ? nullptr : tables.front().get(); }
    bool isAtGlobalScope() const noexcept { return tables.size() == 1; }
    int getScopeCount() const noexcept { return scopeCount; }

private:
    std::deque<std::unique_ptr<SymbolTable>> tables;
    int scopeCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NestedSymbolTable)
};

} // namespace vux::script
