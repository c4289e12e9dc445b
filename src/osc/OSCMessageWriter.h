#pragma once

#include "osc/OSCPacketBytes.h"

namespace vux
{

/** One OSC message written straight into the bytes that go out, for what the receive thread
    sends (an answer, a widget's value): the class library's message and sender build an
    address pattern, an argument list and a stream for each, while this writes into a buffer
    of its own that holds any usual message without touching the heap. The bytes are the ones
    the class library's sender writes for the same message.

    The type tags are given first (without the ","), then one add call per tag, in order.
*/
class OSCMessageWriter
{
public:
    OSCMessageWriter (const juce::String& address, const char* typeTags);

    OSCMessageWriter& addInt32 (juce::int32 value);
    OSCMessageWriter& addFloat32 (float value);
    OSCMessageWriter& addString (const juce::String& text);

    const OSCPacketBytes& getBytes() const noexcept { return bytes; }
    const char* getData() const noexcept            { return bytes.getData(); }
    size_t getSize() const noexcept                 { return bytes.getSize(); }

private:
    OSCPacketBytes bytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCMessageWriter)
};

} // namespace vux
