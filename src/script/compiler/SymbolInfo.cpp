#include "script/compiler/SymbolInfo.h"

#include "script/compiler/SymbolTable.h"

#include <atomic>

namespace vux::script
{

namespace
{
    // Compiles run on the message thread, but an atomic keeps two compiles on other threads
    // (tests, tools) from ever handing out the same name twice.
    std::atomic<int> generatedNameCounter { 0 };
} // namespace

SymbolInfo::SymbolInfo (const juce::String& symbolName, int symbolKind, int symbolType, int size)
    : type (symbolType), kind (symbolKind), arraySize (size)
{
    SetName (symbolName);

    if (type == ST_PluginParameter)
        parameterInfo = std::make_unique<PluginParameterInfo>();
}

SymbolInfo::SymbolInfo (const juce::String& symbolName, const juce::String& text, int symbolType)
    : SymbolInfo (symbolName, SK_Constant, symbolType, 0)
{
    valueText = text;
}

SymbolInfo::~SymbolInfo() = default;

void SymbolInfo::SetName (const juce::String& newName)
{
    name = newName.isNotEmpty() ? newName : "@" + juce::String (generatedNameCounter++);
}

void SymbolInfo::resetGeneratedNames() noexcept
{
    generatedNameCounter = 0;
}

int SymbolInfo::getStorageSize() const noexcept
{
    return (kind == SK_Variable || kind == SK_Function) ? getTypeStorageSize (type) : 0;
}

bool SymbolInfo::isGlobal() const noexcept
{
    return scope != nullptr && scope->parent == nullptr;
}

} // namespace vux::script
