#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vux
{

/** One OSC message written straight into the bytes that go out, for the answers the receive
    thread sends (a value, a count): the class library's message and sender build an address
    pattern, an argument list and a stream for each, while this writes into a buffer of its
    own that holds any usual answer without touching the heap. The bytes are the ones the
    class library's sender writes for the same message.

    The type tags are given first (without the ","), then one add call per tag, in order.
*/
class OSCMessageWriter
{
public:
    OSCMessageWriter (const juce::String& address, const char* typeTags);

    OSCMessageWriter& addInt32 (juce::int32 value);
    OSCMessageWriter& addFloat32 (float value);

    const char* getData() const noexcept    { return onHeap ? spill.data() : held.data(); }
    size_t getSize() const noexcept         { return size; }

private:
    void writeString (const char* text, size_t length);
    void writeWord (juce::uint32 value);
    void write (const void* data, size_t count);

    // Room for an answer to an address of a couple of hundred characters; a longer one
    // moves to the heap.
    std::array<char, 256> held {};
    std::vector<char> spill;
    size_t size = 0;
    bool onHeap = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCMessageWriter)
};

} // namespace vux
