#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** One MIDI message and the name of the block or output it is meant for. */
struct NamedMidiMessage
{
    juce::MidiMessage message;
    juce::String name;
};

/** Parses a list of named MIDI messages as a user types it, for example
    "synth: 0xB0 7 100; 0xC0 5, out2: F0 7E 7F 06 01 F7".

    The text is split at any of the separator characters. Each piece is one message: an
    optional target name and a colon, then the bytes in decimal or hexadecimal ("0x" or "x"
    prefix, or hex digits that are not a decimal number). A piece without a name goes to the
    last name given. The array is cleared first and holds every message parsed before the
    first error. Returns the error text, empty when the whole text parses.
*/
juce::String parseMidiMessageList (const juce::String& text, juce::Array<NamedMidiMessage>& messages,
                                   const juce::String& separators);

} // namespace vux
