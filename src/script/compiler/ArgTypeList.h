#pragma once

#include "script/compiler/SymbolTable.h"

namespace vux::script
{

/** The parameters of a function while the arguments of one call of it are compiled. */
class ArgTypeList
{
public:
    /** The parameters of the scope in declaration order, without the function's result. */
    explicit ArgTypeList (const SymbolTable& parameterScope);
    virtual ~ArgTypeList() = default;

    bool autotype = false;
    juce::Array<SymbolInfo*> arguments;
    int nextArgument = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArgTypeList)
};

} // namespace vux::script
