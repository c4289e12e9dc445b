/*
 * Copies an error message into a fixed buffer, cut at 1023 bytes to leave room for the terminator.
 */
#include "chordpro/ChordProException.h"

#include <algorithm>
#include <cstring>

namespace vux
{

ChordProParseException::ChordProParseException (const std::string& text) noexcept
{
    const auto length = std::min (text.size(), sizeof (message) - 1);
    std::memcpy (message, text.data(), length);
    message[length] = 0;
}

} // namespace vux
