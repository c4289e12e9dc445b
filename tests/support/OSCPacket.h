#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace vux::test
{

/** OSC as bytes, built by hand so that any part of it can be wrong. */
struct OSCPacket
{
    juce::MemoryBlock bytes;

    OSCPacket& text (const juce::String& s)
    {
        const auto* utf8 = s.toRawUTF8();
        const auto length = std::strlen (utf8);
        bytes.append (utf8, length);
        const char zeros[4] {};
        bytes.append (zeros, 4 - length % 4);
        return *this;
    }

    OSCPacket& int32 (juce::int32 value)
    {
        const auto big = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) value);
        bytes.append (&big, 4);
        return *this;
    }

    OSCPacket& float32 (float value)
    {
        juce::uint32 raw;
        std::memcpy (&raw, &value, 4);
        return int32 ((juce::int32) raw);
    }

    OSCPacket& raw (const juce::MemoryBlock& more)
    {
        bytes.append (more.getData(), more.getSize());
        return *this;
    }

    /** A bundle holding one element, with a time tag of 1. */
    static OSCPacket bundleOf (const OSCPacket& element)
    {
        OSCPacket p;
        p.text ("#bundle").int32 (0).int32 (1).int32 ((juce::int32) element.bytes.getSize()).raw (element.bytes);
        return p;
    }

    OSCPacket prefix (size_t size) const
    {
        OSCPacket p;
        p.bytes.append (bytes.getData(), juce::jmin (size, bytes.getSize()));
        return p;
    }

    /** Datagrams that are not OSC, or push its limits: every truncation of a valid message,
        wrong and missing type tags, impossible blobs, blank, slashless, non-UTF-8 and
        10,000-character addresses, broken bundles and bundles nested to the size of a
        datagram. */
    static std::vector<OSCPacket> hostileTable (const juce::String& address)
    {
        OSCPacket valid;
        valid.text (address).text (",f").float32 (1.0f);

        std::vector<OSCPacket> packets;

        for (size_t size = 0; size < valid.bytes.getSize(); ++size)
            packets.push_back (valid.prefix (size));

        packets.push_back (OSCPacket().text (address).text ("f").float32 (1.0f));
        packets.push_back (OSCPacket().text (address).text (",x").float32 (1.0f));
        packets.push_back (OSCPacket().text (address).text (",ff").float32 (1.0f));
        packets.push_back (OSCPacket().text (address).text (",b").int32 (100000).float32 (1.0f));
        packets.push_back (OSCPacket().text (address).text (",b").int32 (-8));
        packets.push_back (OSCPacket().text (address).text (",b").int32 (4).int32 (1));
        packets.push_back (OSCPacket().text ("").text (",f").float32 (1.0f));
        packets.push_back (OSCPacket().text (address.substring (1)).text (",f").float32 (1.0f));
        packets.push_back (OSCPacket().text ("/" + juce::String::repeatedString ("a", 10000)).text (",f").float32 (1.0f));
        packets.push_back (OSCPacket().text (address + " x").text (",f").float32 (1.0f));
        const unsigned char addressNotUtf8[] { '/', 0xbe, 0xda, 0x00 };
        packets.push_back (OSCPacket().raw (juce::MemoryBlock (addressNotUtf8, 4)).text (",f").float32 (1.0f));
        packets.push_back (OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (-4));
        packets.push_back (OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (2000).raw (valid.bytes));

        auto nested = bundleOf (valid);

        while (nested.bytes.getSize() + 20 <= 65000)
            nested = bundleOf (nested);

        packets.push_back (nested.prefix (nested.bytes.getSize() - 3));
        return packets;
    }
};

} // namespace vux::test
