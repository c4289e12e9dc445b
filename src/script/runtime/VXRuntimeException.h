#pragma once

#include <cstring>
#include <exception>

namespace vux
{

/** Root of the errors that end a script run. The message lives in the object itself, so throwing
    one never allocates; texts longer than 1023 bytes are cut at a UTF-8 character boundary. */
class VXRuntimeException : public std::exception
{
public:
    explicit VXRuntimeException (const char* text) noexcept { setMessage (text); }

    const char* what() const noexcept override { return message; }

    static constexpr size_t maxMessageBytes = 1023;

private:
    void setMessage (const char* text) noexcept
    {
        size_t length = text != nullptr ? std::strlen (text) : 0;

        if (length > maxMessageBytes)
        {
            length = maxMessageBytes;

            // Never leave half of a multi-byte character at the end.
            while (length > 0 && (static_cast<unsigned char> (text[length]) & 0xC0) == 0x80)
                --length;
        }

        if (length > 0)
            std::memcpy (message, text, length);

        message[length] = 0;
    }

    char message[maxMessageBytes + 1];
};

/** A run-time error of the script, thrown by instructions and built-in functions. */
class VXScriptRuntimeException : public VXRuntimeException
{
public:
    using VXRuntimeException::VXRuntimeException;
};

/** An error inside a built-in function. */
class VXScriptSystemFunctionRuntimeException : public VXScriptRuntimeException
{
public:
    using VXScriptRuntimeException::VXScriptRuntimeException;
};

/** A plug-in block that a script names cannot be bound. */
class VXPluginBlockRuntimeException : public VXRuntimeException
{
public:
    using VXRuntimeException::VXRuntimeException;
};

} // namespace vux
