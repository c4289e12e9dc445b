#pragma once

#include <exception>
#include <string>

namespace vux
{

/** Base of the errors the ChordPro reader raises while it reads a text. */
class ChordProException : public std::exception
{
public:
    ChordProException() = default;
    ~ChordProException() override = default;
};

/** A reading error with a short message ("Unterminated chord" and the like). The message
    is kept in a buffer of its own, so what() stays valid however the exception is copied.
*/
class ChordProParseException : public ChordProException
{
public:
    explicit ChordProParseException (const std::string& message) noexcept;

    const char* what() const noexcept override { return message; }

private:
    char message[1024] {};
};

} // namespace vux
