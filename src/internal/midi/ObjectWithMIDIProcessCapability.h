#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** A block that takes MIDI messages from outside its graph, such as a song part's extra
    messages: a MIDI OUT block sends such a message to its device at once, a MIDI IN block
    routes it as if it came from no device.
*/
class ObjectWithMIDIProcessCapability
{
public:
    virtual ~ObjectWithMIDIProcessCapability() = default;

    /** With alwaysPassProgramChange, a MIDI IN block lets program changes through whatever
        its program-change policy says; a MIDI OUT block sends everything anyway. */
    virtual void processMidiMessage (const juce::MidiMessage& message, bool alwaysPassProgramChange) = 0;
};

} // namespace vux
