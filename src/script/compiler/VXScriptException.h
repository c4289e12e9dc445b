#pragma once

#include <exception>

namespace vux::script
{

/** Base of every error that a script compile raises. */
class VXScriptException : public std::exception
{
public:
    ~VXScriptException() override = default;
};

} // namespace vux::script
