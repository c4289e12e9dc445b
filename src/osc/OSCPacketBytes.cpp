/*
 * Appends bytes to one packet, in the fixed array until a write would pass its 256 bytes and in
 * the vector from then on.
 */
#include "osc/OSCPacketBytes.h"

#include <cstring>

namespace vux
{

void OSCPacketBytes::writeString (const char* text, size_t length)
{
    const std::array<char, 4> zeros {};
    write (text, length);
    // A length of 7 gets one zero and a length of 8 gets four: the terminator is written even when
    // the text ends on a word boundary.
    write (zeros.data(), 4 - length % 4);
}

void OSCPacketBytes::writeWord (juce::uint32 value)
{
    const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (value);
    write (&bigEndian, sizeof (bigEndian));
}

void OSCPacketBytes::write (const void* data, size_t count)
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
