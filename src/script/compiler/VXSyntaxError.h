#pragma once

#include "script/compiler/VXScriptLanguageException.h"

namespace vux::script
{

/** A script text that does not fit the language's grammar; raised at the first such fault. */
class VXSyntaxError : public VXScriptLanguageException
{
public:
    using VXScriptLanguageException::VXScriptLanguageException;
};

} // namespace vux::script
