#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <juce_osc/juce_osc.h>

namespace vux
{

/** One OSC message for a script: received for its OSC callback, or being built to be sent. */
class OSCMessageContainer : public PooledObject<OSCMessageContainer>
{
public:
    /** A new message has the address "/" and no arguments. */
    OSCMessageContainer() : message (juce::OSCAddressPattern ("/")) {}
    explicit OSCMessageContainer (const juce::OSCMessage& received) : message (received) {}

    /** Made on the OSC receive thread, released on the script callback thread. */
    static AllocatorThreadSafe& getPool();

    juce::String ToString() const override { return "OSCMessageContainer"; }

    juce::OSCMessage message;
};

} // namespace vux
