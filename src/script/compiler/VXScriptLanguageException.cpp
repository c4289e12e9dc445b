#include "script/compiler/VXScriptLanguageException.h"

#include <algorithm>
#include <cstring>

namespace vux::script
{

namespace
{
    bool isUtf8ContinuationByte (char c) noexcept
    {
        return (static_cast<unsigned char> (c) & 0xC0) == 0x80;
    }
} // namespace

VXScriptLanguageException::VXScriptLanguageException (const std::string& text, int lineNumber, int columnNumber)
    : line (lineNumber), column (columnNumber)
{
    auto length = std::min (text.size(), messageCapacity - 1);

    // Never leave half a UTF-8 character at the end of a cut message.
    if (length < text.size())
        while (length > 0 && isUtf8ContinuationByte (text[length]))
            --length;

    std::memcpy (message, text.data(), length);
    message[length] = '\0';
}

} // namespace vux::script
