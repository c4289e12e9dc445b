#pragma once

#include <stdexcept>
#include <string>

namespace vux::script
{

/**
    Ends a parse whose text nests deeper than the parser allows, when none of the attached
    error listeners ended it already. Carries the position of the token that went too deep
    (line from 1, column from 0).
*/
class NestingLimitExceeded : public std::runtime_error
{
public:
    NestingLimitExceeded (const std::string& message, size_t lineNumber, size_t columnNumber)
        : std::runtime_error (message), line (lineNumber), column (columnNumber)
    {
    }

    size_t getLine() const noexcept { return line; }
    size_t getColumn() const noexcept { return column; }

private:
    size_t line;
    size_t column;
};

} // namespace vux::script
