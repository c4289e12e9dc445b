#pragma once

#include <vector>

namespace vux
{

class RuntimeEngine;

/** One built-in ("system") function of the script language: the name scripts call it by, its
    declaration in the language itself (the compiler reads it to learn the parameters and the
    result), the helper panel's texts, and the routine that runs it on the engine's value stack.

    Every text is a string literal that lives for the whole process, so records are copied by
    value freely. */
struct SystemFunctionInfo
{
    using Routine = void (*) (RuntimeEngine&);

    const char* name;
    const char* declaration;
    const char* argumentHint;  ///< the parameters as an insertion template, for the helper panel
    const char* description;   ///< one line of help, for the helper panel
    Routine routine;
    const char* category;      ///< the helper panel's group
};

/** The built-in functions of one family, in the order they are registered. */
using SystemFunctionTable = std::vector<SystemFunctionInfo>;

} // namespace vux
