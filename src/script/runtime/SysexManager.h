#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** Holds one System Exclusive message for a script; a new one holds the empty message F0 F7. */
class SysexManager : public PooledObject<SysexManager>
{
public:
    SysexManager() = default;

    static AllocatorThreadSafe& getPool();

    /** The message's description without blanks, in upper case. */
    juce::String ToString() const override;

    /** Sets data byte `index` (1 is the byte after F0) to the low 7 bits of the value. F0, F7
        and indexes outside the message change nothing, nor does a message not starting with F0. */
    void setDataByte (int index, int value) noexcept;

    /** Replaces the message by a copy. Always by a copy: the class library's move assignment
        drops a long message's bytes (anything over eight is kept on the heap) without
        freeing them, so a script that rebuilds its SysEx would leak each time. */
    void setMessage (const juce::MidiMessage& newMessage) { message = newMessage; }

    juce::MidiMessage message;
};

} // namespace vux
