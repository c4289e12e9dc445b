#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** One MIDI message and the name of the block (or output device) it is addressed to. */
struct NamedMidiMessage
{
    juce::MidiMessage message;
    juce::String name;
};

/** Reads a list of named MIDI messages as a user types it for a song part, for example
    "Synth: 0x90 60 100, 0x80 60 0; Out: xF0 x41 16 xF7".

    The text is split at every separator character. Each item is an optional name and a
    colon, then the message: a channel message (status 0x80 to 0xEF in hex, or in decimal,
    then one or two data bytes), a system exclusive message (xF0, data bytes, xF7) or a
    system message (xF1 to xFF but xF4, xF5, xF7, with no more data bytes than its status
    takes). Hex numbers are written "0x" or "x" and two digits; decimal numbers are plain
    digits. An item without a name goes to the name given last.

    `error` is emptied and the list cleared first; on return the list holds the messages
    read before the first item that failed, and `error` names that item: "Invalid
    message: " when it has no message form, "Error: no Midi Block defined before " when no
    name was given yet, "Error in " when a byte is out of range, a system message is too
    long, or the item is longer than maxItemLength characters. Message thread.
*/
void parseMidiMessageList (juce::String& error, const juce::String& text,
                           juce::Array<NamedMidiMessage>& messages, const juce::String& separators);

/** Items longer than this are refused before any pattern looks at them. */
constexpr int maxMidiMessageItemLength = 1000;

} // namespace vux
