#pragma once

#include "script/compiler/VXScriptException.h"

namespace vux::script
{

/** A compile that cannot go on for a reason that has no position in the script text. */
class CompileTimeException : public VXScriptException
{
public:
    /** @param text  a static text describing the failure */
    explicit CompileTimeException (const char* text = "Compile-time error") noexcept : description (text) {}
    ~CompileTimeException() override = default;

    const char* what() const noexcept override { return description; }

private:
    const char* description;
};

} // namespace vux::script
