#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** Receives MIDI input, named by the device it came from.

    Every MIDI input of the program arrives in this form, from a system port or a virtual
    one alike, so that code which handles MIDI never needs to know which kind of port sent
    it. Called on the thread that received the message (a MIDI input thread for system
    ports, the sender's thread for virtual ones).
*/
class MidiInputCallback
{
public:
    virtual ~MidiInputCallback() = default;

    virtual void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) = 0;
};

} // namespace vux
