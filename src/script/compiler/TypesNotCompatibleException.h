#pragma once

#include "script/compiler/CompileTimeException.h"

namespace vux::script
{

/** An operator applied to operand types that have no instruction for it. */
class TypesNotCompatibleException : public CompileTimeException
{
public:
    TypesNotCompatibleException() noexcept : CompileTimeException ("Operator cannot be applied to these types\n") {}
};

} // namespace vux::script
