#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** A block that takes MIDI messages from outside its graph: a MIDI OUT block sends such a
    message to its device at once, a MIDI IN block takes it as if its device had sent it.
*/
class ObjectWithMIDIProcessCapability
{
public:
    virtual ~ObjectWithMIDIProcessCapability() = default;

    virtual void processMidiMessage (const juce::MidiMessage& message, bool fromOutside) = 0;
};

} // namespace vux
