#include "osc/OSCMessageWriter.h"

#include <cstring>

namespace vux
{

OSCMessageWriter::OSCMessageWriter (const juce::String& address, const char* typeTags)
{
    const auto* text = address.toRawUTF8();
    writeString (text, std::strlen (text));

    const char comma = ',';
    const auto tags = std::strlen (typeTags);
    write (&comma, 1);
    write (typeTags, tags);

    // The tags' padding counts the "," the string begins with.
    const std::array<char, 4> zeros {};
    write (zeros.data(), 4 - (tags + 1) % 4);
}

OSCMessageWriter& OSCMessageWriter::addInt32 (juce::int32 value)
{
    writeWord ((juce::uint32) value);
    return *this;
}

OSCMessageWriter& OSCMessageWriter::addFloat32 (float value)
{
    juce::uint32 raw;
    std::memcpy (&raw, &value, sizeof (raw));
    writeWord (raw);
    return *this;
}

void OSCMessageWriter::writeString (const char* text, size_t length)
{
    // A terminating zero and up to three more, to a multiple of four.
    const std::array<char, 4> zeros {};
    write (text, length);
    write (zeros.data(), 4 - length % 4);
}

void OSCMessageWriter::writeWord (juce::uint32 value)
{
    const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (value);
    write (&bigEndian, sizeof (bigEndian));
}

void OSCMessageWriter::write (const void* data, size_t count)
{
    if (! onHeap && size + count > held.size())
    {
        spill.assign (held.begin(), held.begin() + (std::ptrdiff_t) size);
        onHeap = true;
    }

    if (! onHeap)
        std::memcpy (held.data() + size, data, count);
    else
        spill.insert (spill.end(), static_cast<const char*> (data), static_cast<const char*> (data) + count);

    size += count;
}

} // namespace vux
