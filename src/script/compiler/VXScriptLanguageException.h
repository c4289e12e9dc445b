#pragma once

#include "script/compiler/VXScriptException.h"

#include <string>

namespace vux::script
{

/**
    An error in the user's script text, with the position it was found at.

    The message is kept in a fixed buffer so that the exception can be copied and thrown
    without allocating; longer texts are cut at a character boundary.
*/
class VXScriptLanguageException : public VXScriptException
{
public:
    /** @param line    the line in the user's script (1 is the first line after the preamble)
        @param column  the 0-based position in that line */
    VXScriptLanguageException (const std::string& text, int line, int column);

    const char* what() const noexcept override { return message; }

    int getLine() const noexcept { return line; }
    int getColumn() const noexcept { return column; }

    static constexpr size_t messageCapacity = 1024;

private:
    char message[messageCapacity] {};
    int line = 0;
    int column = 0;
};

} // namespace vux::script
