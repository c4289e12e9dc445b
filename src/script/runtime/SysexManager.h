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

    juce::MidiMessage message;
};

} // namespace vux
