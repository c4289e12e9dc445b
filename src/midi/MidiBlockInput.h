#pragma once

#include "midi/MidiControlDecision.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** The input stage of a block that plays MIDI from a device (the MIDI IN block's collector). It
    is handed every message of its device together with the decision the control side has
    already made about it, and acts on that decision. MIDI input thread. */
class MidiBlockInput
{
public:
    virtual ~MidiBlockInput() = default;

    virtual void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message,
                                            const MidiControlDecision& decision) = 0;
};

} // namespace vux
