#pragma once

#include "script/compiler/SymbolInfo.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vux::script
{

/** One scope of names. It owns the symbols entered into it and hands out their storage
    addresses, so its running total ends up as the size of the area the scope describes
    (the global area, or a frame). */
class SymbolTable
{
public:
    explicit SymbolTable (SymbolTable* parentScope = nullptr);
    virtual ~SymbolTable();

    /** The symbol of that exact name in this table only, or nullptr. */
    SymbolInfo* Find (const juce::String& symbolName) const;

    /** The symbol of that name here or in the nearest enclosing table that has it. */
    SymbolInfo* FindOutwards (const juce::String& symbolName) const;

    /** Takes ownership of the symbol and maps the name to it. The caller checks for a duplicate
        first; should one slip through, the old symbol stays owned (and reachable in order) but
        the name maps to the new one. */
    SymbolInfo* Add (const juce::String& symbolName, std::unique_ptr<SymbolInfo> symbol);

    /** Gives the symbol its storage address and advances the running total. */
    void AllocateAddress (SymbolInfo& symbol);

    /** Deletes every symbol and starts again from an empty, unnamed table. */
    void Clear();

    juce::String name { "(Unnamed)" };
    SymbolTable* parent = nullptr;
    int total = 0;
    int parameterCount = 0;
    juce::Array<SymbolInfo*> orderedSymbols;

private:
    juce::HashMap<juce::String, SymbolInfo*> symbols { 101 };
    juce::OwnedArray<SymbolInfo> owned;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SymbolTable)
};

} // namespace vux::script
