/*
 * Reads a datagram in two passes. The first walks its bundles and messages without recursion,
 * checks them and notes where each message lies; the second goes over those spans, fills the kept
 * message for that address and type tags and hands it to the visitor. Because checking ends before
 * the first visit, a fault late in the packet also holds back the messages before it. The span
 * list and the kept messages belong to the reader and change with each packet, so one reader
 * serves one read at a time.
 */
#include "osc/OSCPacketReader.h"

#include "app/Utf8Text.h"

#include <array>
#include <optional>
#include <cstring>
#include <string>

namespace vux
{

/** The address and the type tags after the ",". */
struct OSCPacketReader::Header
{
    /** Bytes inside the datagram: a string without its terminating zero, or a blob's content. */
    struct Bytes
    {
        // Points into the datagram itself, so it is good only while the caller's data is.
        const char* start;
        size_t length;
    };

    Bytes address, types;
};

namespace
{
using Header = OSCPacketReader::Header;
using Bytes = Header::Bytes;

/** Why a packet is not taken. */
struct Malformed
{
    // Points at a string literal; check copies the text into the result it returns.
    const char* reason;
};

/** Reads forward through a datagram; every read stays within the current element's end. */
class Cursor
{
public:
    explicit Cursor (const void* data, size_t start = 0)
        : bytes (static_cast<const juce::uint8*> (data)), pos (start) {}

    size_t position() const noexcept { return pos; }

    /** `length` counts a terminating zero where the prefix must have one. */
    bool startsWith (const char* prefix, size_t length, size_t end) const noexcept
    {
        // The bytes left are compared first, which keeps memcmp inside the element.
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
    Bytes readString (size_t end)
    {
        const auto* start = reinterpret_cast<const char*> (bytes + pos);
        // The search stops at end, so a text without a zero is refused instead of running on into
        // the next element.
        const auto* terminator = static_cast<const char*> (std::memchr (start, 0, end - pos));

        if (terminator == nullptr)
            throw Malformed { "a string has no terminating zero inside its element" };

        const auto length = (size_t) (terminator - start);
        // The terminator counts as part of the length: 7 characters make 8 bytes and need no more,
        // while 8 characters make 9 and are padded to 12.
        skipPadded (length + 1, end, "a string's padding runs past the end of its element");

        if (! Utf8Text::isWellFormed (start, length))
            throw Malformed { "a string is not UTF-8 text" };

        return { start, length };
    }

    Bytes readBlob (size_t end)
    {
        const auto declared = (juce::int32) readWord (end);

        if (declared < 0 || (size_t) declared > end - pos)
            throw Malformed { "a blob's size runs past the end of its element" };

        const Bytes blob { reinterpret_cast<const char*> (bytes + pos), (size_t) declared };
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
        // Written as a subtraction because pos + count could overflow for a large count. It relies
        // on pos never being past end, which holds as pos moves only after this test.
        if (end - pos < count)
            throw Malformed { reason };
    }

    /** Steps over `length` bytes and the zeros that pad them to a multiple of four. */
    void skipPadded (size_t length, size_t end, const char* reason)
    {
        // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8, and 0 stays 0, so an empty blob
        // takes nothing beyond its size word.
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

juce::String toString (const Bytes& text)
{
    return juce::String::fromUTF8 (text.start, (int) text.length);
}


// Leaves the cursor on the first argument, or at end when the message has none.
Header readHeader (Cursor& in, size_t end)
{
    const auto address = in.readString (end);

    if (address.length == 0 || address.start[0] != '/')
        throw Malformed { "an address that does not begin with \"/\"" };

    // Addresses are printable ASCII; nothing else reaches the class library's address reader.
    for (size_t i = 0; i < address.length; ++i)
        if (const auto u = (unsigned char) address.start[i]; u < ' ' || u > '~')
            throw Malformed { "an address with a character that is not printable ASCII" };

    if (in.position() == end)
        throw Malformed { "a message without its type tags" };

    const auto types = in.readString (end);

    if (types.length == 0 || types.start[0] != ',')
        throw Malformed { "type tags that do not begin with \",\"" };

    // Dropping the "," makes types.start[i] the tag of argument i.
    return { address, { types.start + 1, types.length - 1 } };
}

/** Steps over one argument, checking it, without making anything of it. */
void checkArgument (Cursor& in, char type, size_t end)
{
    switch (type)
    {
        // Any four bytes are a valid value for these tags, so staying inside the element is all
        // there is to check.
        case 'i': case 'f': case 'r': in.readWord (end); return;
        case 's': in.readString (end); return;
        case 'b': in.readBlob (end); return;
        default:  throw Malformed { "a type tag the program does not read" };
    }
}

/** One argument of a message that has been checked. */
juce::OSCArgument readArgument (Cursor& in, char type, size_t end)
{
    switch (type)
    {
        case 'i': return juce::OSCArgument ((juce::int32) in.readWord (end));
        case 's': return juce::OSCArgument (toString (in.readString (end)));
        case 'r': return juce::OSCArgument (juce::OSCColour::fromInt32 (in.readWord (end)));

        case 'b':
        {
            const auto blob = in.readBlob (end);
            return juce::OSCArgument (juce::MemoryBlock (blob.start, blob.length));
        }

        case 'f':
        default:
        {
            // readWord has already put the bytes in the machine's order; the copy then keeps the
            // bits as they are, where a cast would convert the number.
            const auto raw = in.readWord (end);
            float value;
            std::memcpy (&value, &raw, sizeof (value));
            return juce::OSCArgument (value);
        }
    }
}

/** What a kept message holds before its first arguments are read into it. */
juce::OSCArgument placeholderOf (char type)
{
    switch (type)
    {
        case 'i': return juce::OSCArgument ((juce::int32) 0);
        case 's': return juce::OSCArgument (juce::String());
        case 'b': return juce::OSCArgument (juce::MemoryBlock());
        case 'r': return juce::OSCArgument (juce::OSCColour::fromInt32 (0));
        default:  return juce::OSCArgument (0.0f);
    }
}

juce::uint32 hashOf (const Header& header) noexcept
{
    auto hash = (juce::uint32) 2166136261u;

    const auto add = [&hash] (const Bytes& bytes)
    {
        for (size_t i = 0; i < bytes.length; ++i)
            hash = (hash ^ (juce::uint8) bytes.start[i]) * 16777619u;

        // Closes each part with a byte that occurs in no UTF-8 text, so that the place where the
        // address ends counts too: "/ai" without tags and "/a" with the tag "i" would otherwise
        // hash alike.
        hash = (hash ^ 0xffu) * 16777619u;
    };

    add (header.address);
    add (header.types);
    return hash;
}
} // namespace

//==============================================================================
/** A message made once for an address and its type tags, filled again for each of them. */
struct OSCPacketReader::Kept
{
    Kept (const Header& header, juce::uint32 h, const juce::OSCAddressPattern& pattern)
        : key (keyOf (header)), hash (h), address (pattern.toString()), message (pattern)
    {
        // One placeholder per tag fixes the number of arguments, so that fill can assign them by
        // index and never has to append.
        for (size_t i = 0; i < header.types.length; ++i)
            message.addArgument (placeholderOf (header.types.start[i]));
    }

    bool isFor (const Header& header, juce::uint32 h) const noexcept
    {
        // The hash only turns most mismatches away cheaply; the bytes decide, so two headers with
        // the same hash never share a message. The length test has to come before the comparisons,
        // as it keeps them inside key.
        return hash == h && key.size() == header.address.length + 1 + header.types.length
            && std::memcmp (key.data(), header.address.start, header.address.length) == 0
            && std::memcmp (key.data() + header.address.length + 1, header.types.start, header.types.length) == 0;
    }

    static std::string keyOf (const Header& header)
    {
        std::string k (header.address.start, header.address.length);
        // Neither part can contain a zero, so this one marks the border: without it "/ab" with the
        // tag "i" and "/a" with the tags "bi" would both give "/abi".
        k.push_back (0);
        k.append (header.types.start, header.types.length);
        return k;
    }

    const std::string key;
    const juce::uint32 hash;
    // Converted once, so that readEach can pass the address on without building a string for each
    // message.
    const juce::String address;
    juce::OSCMessage message;
};

//==============================================================================
OSCPacketReader::OSCPacketReader()
{
    // The smallest message ("/" and ",", each padded) takes eight bytes.
    spans.reserve (maxPacketBytes / 8 + 1);
    kept.reserve (maxKeptMessages);
}

OSCPacketReader::~OSCPacketReader() = default;

const juce::String& OSCPacketReader::getAddress (const Kept& k) noexcept       { return k.address; }
const juce::OSCMessage& OSCPacketReader::getMessage (const Kept& k) noexcept   { return k.message; }

OSCPacketReader::Kept* OSCPacketReader::find (const Header& header) noexcept
{
    const auto h = hashOf (header);

    for (auto& k : kept)
        if (k->isFor (header, h))
            return k.get();

    return nullptr;
}

OSCPacketReader::Kept& OSCPacketReader::keep (const Header& header, const juce::OSCAddressPattern& pattern)
{
    // Made before a slot is taken: if building it throws, no empty pointer is left in kept for
    // find to follow.
    auto made = std::make_unique<Kept> (header, hashOf (header), pattern);
    // Once 64 messages are kept, nextToReplace goes round the slots: the 65th kind takes slot 0,
    // the 66th slot 1. The message that was there is deleted, so a pointer from find must not be
    // used after a later keep.
    auto& slot = kept.size() < maxKeptMessages ? kept.emplace_back() : kept[nextToReplace++ % maxKeptMessages];
    slot = std::move (made);
    return *slot;
}

juce::Result OSCPacketReader::check (const void* data, size_t size)
{
    spans.clear();

    try
    {
        if (size == 0 || size > maxPacketBytes || size % 4 != 0)
            throw Malformed { "the packet's size is not a positive multiple of four within a datagram" };

        Cursor in (data);

        // The ends of the bundles being read, innermost last.
        std::array<size_t, maxBundleDepth> bundleEnds {};
        size_t depth = 0;
        auto elementEnd = size;

        // One turn reads one element. A message is stepped over whole, while a bundle only has its
        // header skipped and its end stored, and its elements follow in later turns. A packet that
        // is a single message leaves after the first turn with depth still 0.
        for (;;)
        {
            if (in.startsWith ("/", 1, elementEnd))
            {
                spans.push_back ({ in.position(), elementEnd });
                checkMessage (data, spans.back());
                // checkMessage reads with a cursor of its own, so this one still stands at the
                // message's start and has to be moved over it.
                in.skip (elementEnd - in.position(), elementEnd, "");
            }
            else if (in.startsWith ("#bundle", sizeof ("#bundle"), elementEnd))
            {
                // Tested before the end is stored, because with 64 bundles open bundleEnds has no
                // entry left.
                if (depth >= bundleEnds.size())
                    throw Malformed { "bundles nested too deep" };

                // "#bundle", its terminating zero and the time tag.
                in.skip (16, elementEnd, "a bundle shorter than its header");
                bundleEnds[depth++] = elementEnd;
            }
            else
            {
                throw Malformed { "an element that is neither a message nor a bundle" };
            }

            // Several bundles can end at the same byte, as when an inner one is the last element
            // of an outer one, hence a loop. A bundle of nothing but its 16-byte header is closed
            // here at once.
            while (depth > 0 && in.position() == bundleEnds[depth - 1])
                --depth;

            if (depth == 0)
                break;

            const auto bundleEnd = bundleEnds[depth - 1];
            const auto declared = (juce::int32) in.readWord (bundleEnd);

            // In a 40-byte bundle the first element's size lies at byte 16 and its content begins
            // at 20, so 20 is the largest size that fits.
            if (declared <= 0 || declared % 4 != 0 || (size_t) declared > bundleEnd - in.position())
                throw Malformed { "a bundle element's size does not fit its bundle" };

            elementEnd = in.position() + (size_t) declared;
        }

        if (in.position() != size)
            throw Malformed { "bytes left over after the packet" };

        return juce::Result::ok();
    }
    catch (const Malformed& m)
    {
        // Messages before the fault have already been noted, and a refused packet must leave none
        // of them behind.
        spans.clear();
        return juce::Result::fail (m.reason);
    }
    catch (const juce::OSCException& e)
    {
        spans.clear();
        return juce::Result::fail (e.description);
    }
}

/** A message filling its element exactly; the first of its address and type tags is kept. */
void OSCPacketReader::checkMessage (const void* data, const Span& span)
{
    Cursor in (data, span.begin);
    const auto header = readHeader (in, span.end);
    auto* known = find (header);

    // The class library checks the address's characters; its own error ends the packet.
    std::optional<juce::OSCAddressPattern> pattern;

    // A known header passed the class library's check when it was first kept, so the usual packet
    // builds no pattern here.
    if (known == nullptr)
        pattern.emplace (toString (header.address));

    for (size_t i = 0; i < header.types.length; ++i)
        checkArgument (in, header.types.start[i], span.end);

    if (in.position() != span.end)
        throw Malformed { "bytes left over after a message's arguments" };

    // Kept only after its arguments have passed, so that a malformed message cannot push a good
    // one out of a full table.
    if (known == nullptr)
        keep (header, *pattern);
}

const OSCPacketReader::Kept* OSCPacketReader::fill (const void* data, const Span& span)
{
    try
    {
        Cursor in (data, span.begin);
        const auto header = readHeader (in, span.end);
        auto* k = find (header);

        // Made again when more kinds of message came in one packet than are kept.
        if (k == nullptr)
            k = &keep (header, juce::OSCAddressPattern (toString (header.address)));

        // The kept message was found by these same tags, so argument i replaces one of its own
        // type and nothing is left over from the packet before.
        for (size_t i = 0; i < header.types.length; ++i)
            k->message[(int) i] = readArgument (in, header.types.start[i], span.end);

        return k;
    }
    catch (const Malformed&)
    {
        // On null readEach passes over this message and goes on with the next.
        return nullptr;
    }
    catch (const juce::OSCException&)
    {
        return nullptr;
    }
}

juce::Result OSCPacketReader::read (const void* data, size_t size, std::vector<juce::OSCMessage>& messages)
{
    messages.clear();
    // A reader for this call alone: nothing is kept for the next one, and the copies in messages
    // outlive it.
    OSCPacketReader reader;

    return reader.readEach (data, size, [&messages] (const juce::String&, const juce::OSCMessage& message)
    {
        messages.push_back (message);
    });
}

} // namespace vux
