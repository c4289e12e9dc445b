#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vux
{

/** The bytes of one OSC packet as it goes out, written in the protocol's big-endian words
    and zero-padded strings. A packet of the usual size stays in the object itself, so writing
    one touches no heap; a longer one moves to the heap. */
class OSCPacketBytes
{
public:
    OSCPacketBytes() = default;

    /** The text, a terminating zero and up to three more, to a multiple of four. */
    void writeString (const char* text, size_t length);
    void writeWord (juce::uint32 value);
    void write (const void* data, size_t count);

    const char* getData() const noexcept    { return onHeap ? spill.data() : held.data(); }
    size_t getSize() const noexcept         { return size; }

private:
    // Room for a couple of hundred characters of address and arguments.
    std::array<char, 256> held {};
    std::vector<char> spill;
    size_t size = 0;
    bool onHeap = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCPacketBytes)
};

} // namespace vux
