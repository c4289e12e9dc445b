#include "osc/OSCPacketReader.h"

#include "app/Utf8Text.h"

#include <cstring>

namespace vux
{

namespace
{
/** Why a packet is not taken. */
struct Malformed
{
    const char* reason;
};

/** Reads forward through a datagram; every read stays within the current element's end. */
class Cursor
{
public:
    explicit Cursor (const void* data) : bytes (static_cast<const juce::uint8*> (data)) {}

    size_t position() const noexcept { return pos; }
    /** `length` counts a terminating zero where the prefix must have one. */
    bool startsWith (const char* prefix, size_t length, size_t end) const noexcept
    {
        return end - pos >= length && std::memcmp (bytes + pos, prefix, length) == 0;
    }

    juce::uint32 readWord (size_t end)
    {
        need (4, end, "a number runs past the end of its element");
        const auto value = juce::ByteOrder::bigEndianInt (bytes + pos);
        pos += 4;
        return value;
    }

    /** A zero-terminated string padded with zeros to a multiple of four bytes. */
    juce::String readString (size_t end)
    {
        const auto* start = reinterpret_cast<const char*> (bytes + pos);
        const auto* terminator = static_cast<const char*> (std::memchr (start, 0, end - pos));

        if (terminator == nullptr)
            throw Malformed { "a string has no terminating zero inside its element" };

        const auto length = (size_t) (terminator - start);
        skipPadded (length + 1, end, "a string's padding runs past the end of its element");

        if (! Utf8Text::isWellFormed (start, length))
            throw Malformed { "a string is not UTF-8 text" };

        return juce::String::fromUTF8 (start, (int) length);
    }

    juce::MemoryBlock readBlob (size_t end)
    {
        const auto declared = (juce::int32) readWord (end);

        if (declared < 0 || (size_t) declared > end - pos)
            throw Malformed { "a blob's size runs past the end of its element" };

        const juce::MemoryBlock blob (bytes + pos, (size_t) declared);
        skipPadded ((size_t) declared, end, "a blob's padding runs past the end of its element");
        return blob;
    }

    void skip (size_t count, size_t end, const char* reason)
    {
        need (count, end, reason);
        pos += count;
    }

private:
    void need (size_t count, size_t end, const char* reason) const
    {
        if (end - pos < count)
            throw Malformed { reason };
    }

    /** Steps over `length` bytes and the zeros that pad them to a multiple of four. */
    void skipPadded (size_t length, size_t end, const char* reason)
    {
        const auto padded = (length + 3) & ~(size_t) 3;
        need (padded, end, reason);

        for (auto i = pos + length; i < pos + padded; ++i)
            if (bytes[i] != 0)
                throw Malformed { "padding that is not zeros" };

        pos += padded;
    }

    const juce::uint8* bytes;
    size_t pos = 0;
};

juce::OSCArgument readArgument (Cursor& in, char type, size_t end)
{
    switch (type)
    {
        case 'i': return juce::OSCArgument ((juce::int32) in.readWord (end));
        case 's': return juce::OSCArgument (in.readString (end));
        case 'b': return juce::OSCArgument (in.readBlob (end));
        case 'r': return juce::OSCArgument (juce::OSCColour::fromInt32 (in.readWord (end)));

        case 'f':
        {
            const auto raw = in.readWord (end);
            float value;
            std::memcpy (&value, &raw, sizeof (value));
            return juce::OSCArgument (value);
        }

        default:
            throw Malformed { "a type tag the program does not read" };
    }
}

/** A message filling the element up to `end` exactly. */
juce::OSCMessage readMessage (Cursor& in, size_t end)
{
    const auto address = in.readString (end);

    if (! address.startsWithChar ('/'))
        throw Malformed { "an address that does not begin with \"/\"" };

    // Addresses are printable ASCII; nothing else reaches the class library's address reader.
    for (auto* c = address.toRawUTF8(); *c != 0; ++c)
        if (const auto u = (unsigned char) *c; u < ' ' || u > '~')
            throw Malformed { "an address with a character that is not printable ASCII" };

    if (in.position() == end)
        throw Malformed { "a message without its type tags" };

    const auto types = in.readString (end);

    if (! types.startsWithChar (','))
        throw Malformed { "type tags that do not begin with \",\"" };

    // The class library checks the address's characters; its own error ends the packet.
    juce::OSCMessage message { juce::OSCAddressPattern (address) };

    for (auto* t = types.toRawUTF8() + 1; *t != 0; ++t)
        message.addArgument (readArgument (in, *t, end));

    if (in.position() != end)
        throw Malformed { "bytes left over after a message's arguments" };

    return message;
}
} // namespace

juce::Result OSCPacketReader::read (const void* data, size_t size, std::vector<juce::OSCMessage>& messages)
{
    messages.clear();

    try
    {
        if (size == 0 || size > maxPacketBytes || size % 4 != 0)
            throw Malformed { "the packet's size is not a positive multiple of four within a datagram" };

        Cursor in (data);

        // The ends of the bundles being read, innermost last.
        std::vector<size_t> bundleEnds;
        auto elementEnd = size;

        for (;;)
        {
            if (in.startsWith ("/", 1, elementEnd))
            {
                messages.push_back (readMessage (in, elementEnd));
            }
            else if (in.startsWith ("#bundle", sizeof ("#bundle"), elementEnd))
            {
                if ((int) bundleEnds.size() >= maxBundleDepth)
                    throw Malformed { "bundles nested too deep" };

                // "#bundle", its terminating zero and the time tag.
                in.skip (16, elementEnd, "a bundle shorter than its header");
                bundleEnds.push_back (elementEnd);
            }
            else
            {
                throw Malformed { "an element that is neither a message nor a bundle" };
            }

            while (! bundleEnds.empty() && in.position() == bundleEnds.back())
                bundleEnds.pop_back();

            if (bundleEnds.empty())
                break;

            const auto declared = (juce::int32) in.readWord (bundleEnds.back());

            if (declared <= 0 || declared % 4 != 0 || (size_t) declared > bundleEnds.back() - in.position())
                throw Malformed { "a bundle element's size does not fit its bundle" };

            elementEnd = in.position() + (size_t) declared;
        }

        if (in.position() != size)
            throw Malformed { "bytes left over after the packet" };

        return juce::Result::ok();
    }
    catch (const Malformed& m)
    {
        messages.clear();
        return juce::Result::fail (m.reason);
    }
    catch (const juce::OSCException& e)
    {
        messages.clear();
        return juce::Result::fail (e.description);
    }
}

} // namespace vux
