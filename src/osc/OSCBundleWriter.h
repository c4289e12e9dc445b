#pragma once

#include "osc/OSCPacketBytes.h"

namespace vux
{

class OSCMessageWriter;

/** A bundle of written messages, to be acted on at once, in the bytes the class library's
    sender writes for an OSCBundle of the same messages: a widget tells the remote client its
    value and caption in one datagram for every move, often on the receive thread. */
class OSCBundleWriter
{
public:
    OSCBundleWriter();

    OSCBundleWriter& add (const OSCMessageWriter& message);

    const OSCPacketBytes& getBytes() const noexcept { return bytes; }

private:
    OSCPacketBytes bytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCBundleWriter)
};

} // namespace vux
