#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class MIDIMessageReceiver;
class OSCAddressHandler;

/** The addresses that play a MIDI IN block over OSC: "/" + name + "/Midi", "/NoteOn",
    "/NoteOff", "/Note", "/CC", "/PP", "/PB", "/AT" and "/PC", served on the receive thread.

    Every argument is an int32, else the parse line is written and nothing is sent; a wrong
    count does nothing. Channels are held to 1..16, data bytes keep their low seven bits and
    a velocity its low eight, 128..255 giving 127. The message goes into the block unrouted
    when its OSC patchbay is on (so it never returns over OSC), else through its collector
    like a message from an input without a device.
*/
namespace MidiInOSCAddresses
{
    /** Registers the nine addresses in the table, replacing what was there. Message thread. */
    void registerAll (MIDIMessageReceiver& block, OSCAddressHandler& table, const juce::String& name);
}

} // namespace vux
