#pragma once

#include "script/compiler/SymbolType.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vux::script
{

class SymbolTable;

/** What a scriptor plug-in parameter declaration says about the parameter it exposes. */
struct PluginParameterInfo
{
    int index = -1;
    juce::String exposedName;
    int valueStyle = 0; // 0 none, 1 integer range, 2 value names
    int lowBound = 0;
    int highBound = 0;
    juce::StringArray valueNames;
};

/** One name the compiler knows: a variable, parameter, function, type, constant or an
    intermediate value of an expression. */
class SymbolInfo
{
public:
    SymbolInfo (const juce::String& name, int kind, int type, int arraySize);

    /** A literal value: kind SK_Constant, keeping its text. */
    SymbolInfo (const juce::String& name, const juce::String& valueText, int type);

    virtual ~SymbolInfo();

    /** Keeps a non-empty name; an empty one becomes "@" and the next generated number. */
    void SetName (const juce::String& newName);

    /** Sets the generated-name counter back to 0 (every new compile starts there). */
    static void resetGeneratedNames() noexcept;

    juce::String name;
    int type = ST_Void;
    int kind = SK_Undefined;
    bool autotype = false;
    bool byReference = false;
    bool isArgument = false;
    bool isResult = false;
    bool isExternal = false;
    int functionAddress = -1;
    std::unique_ptr<PluginParameterInfo> parameterInfo;
    int arraySize = 0;
    int address = -1;
    SymbolInfo* typeSymbol = nullptr;
    juce::String valueText;
    /** The scope of a function's or block's parameters; set once they are declared, so that
        calls (its own body's included) can check their arguments against it. */
    SymbolTable* parameterScope = nullptr;

    /** Owns parameterScope once the declaration's scopes are closed. */
    std::unique_ptr<SymbolTable> ownedParameterScope;
    SymbolTable* scope = nullptr;

    /** Bytes this symbol takes where it is stored (0 unless it is a variable or function). */
    int getStorageSize() const noexcept;

    /** True when the symbol was entered into a scope without parent. */
    bool isGlobal() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SymbolInfo)
};

} // namespace vux::script
