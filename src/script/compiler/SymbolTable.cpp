/*
 * Keeps one scope of script names: a map for lookup by name, a list in order of entry and an
 * owning array all hold the same symbol pointers, and a running total gives out storage addresses.
 */
#include "script/compiler/SymbolTable.h"

namespace vux::script
{

SymbolTable::SymbolTable (SymbolTable* parentScope) : parent (parentScope) {}

SymbolTable::~SymbolTable() = default;

SymbolInfo* SymbolTable::Find (const juce::String& symbolName) const
{
    return symbols.contains (symbolName) ? symbols[symbolName] : nullptr;
}

SymbolInfo* SymbolTable::FindOutwards (const juce::String& symbolName) const
{
    for (auto* table = this; table != nullptr; table = table->parent)
        if (auto* symbol = table->Find (symbolName))
            return symbol;

    return nullptr;
}

SymbolInfo* SymbolTable::Add (const juce::String& symbolName, std::unique_ptr<SymbolInfo> symbol)
{
    auto* added = owned.add (symbol.release());
    // The symbol points back to this table, so the table has to outlive any use of that link.
    added->scope = this;
    symbols.set (symbolName, added);
    orderedSymbols.add (added);
    return added;
}

void SymbolTable::AllocateAddress (SymbolInfo& symbol)
{
    // Locals and globals count up from 0, arguments and results go below zero. Two 4-byte
    // variables get 0 and 4; two 4-byte arguments get -12 and -16, and a 4-byte result after them
    // gets -(8 + 8 + 4) = -20.
    const int before = total;
    const int size = symbol.getStorageSize();

    if (! symbol.isArgument)
    {
        symbol.address = before;

        if (symbol.type == ST_PluginParameter && symbol.parameterInfo != nullptr)
            symbol.parameterInfo->index = parameterCount++;
    }
    else if (! symbol.isResult)
    {
        symbol.address = -(12 + before);
    }
    else
    {
        symbol.address = -(8 + before + size);
    }

    total = before + size;
}

void SymbolTable::Clear()
{
    symbols.clear();
    orderedSymbols.clear();
    owned.clear();
    total = 0;
    parameterCount = 0;
    name = "(Unnamed)";
}

} // namespace vux::script
