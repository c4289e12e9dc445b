#pragma once

#include "script/compiler/VXScriptLanguageException.h"

namespace vux::script
{

/** A script text that parses but breaks a rule of names or types; raised at the first such fault. */
class VXSemanticError : public VXScriptLanguageException
{
public:
    using VXScriptLanguageException::VXScriptLanguageException;
};

} // namespace vux::script
