/*
 * Copies a scope's symbol pointers in declaration order, leaving out those flagged as results.
 */
#include "script/compiler/ArgTypeList.h"

namespace vux::script
{

ArgTypeList::ArgTypeList (const SymbolTable& parameterScope)
{
    for (auto* symbol : parameterScope.orderedSymbols)
        if (! symbol->isResult)
            arguments.add (symbol);
}

} // namespace vux::script
