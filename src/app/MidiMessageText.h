#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace vux
{

/** The long description of a message (MIDI monitor, learn displays, scripts). Notes are
    named with middle C (60) as C3.
*/
juce::String getMidiMessageDescription (const juce::MidiMessage& message);

/** The long description; SysEx in capitals. */
juce::String midiMessageToText (const juce::MidiMessage& message);

/** The short description used to name a learned control: "prefix : body, Channel n". */
juce::String describeMidiMessage (const juce::String& prefix, const juce::MidiMessage& message);

/** A compact stand-in for the body of describeMidiMessage's text (what follows "prefix : "),
    so that the MIDI input thread can match learned controls without building the text: two
    messages have the same body exactly when they have the same key. 0 (noMidiTextKey) for a
    message whose body is its full bytes (one longer than three bytes that is no note,
    controller, pitch wheel or aftertouch). Never allocates.
*/
juce::uint32 getMidiMessageTextKey (const juce::MidiMessage& message) noexcept;

constexpr juce::uint32 noMidiTextKey = 0;

/** Reads a text describeMidiMessage may have made back into its prefix and body key; false
    (leaving both alone) for a text it never makes for a short message.
*/
bool parseMidiMessageText (const juce::String& text, juce::String& prefix, juce::uint32& key);

/** The message code that identifies a learned control: status and first data byte packed
    as status | (data << 8). A note-on and a note-off of one key share the note-off status;
    a one-byte message is its status alone. Only the bytes present are read.
*/
int getMidiMessageCode (const juce::MidiMessage& message) noexcept;

/** A note's name with middle C (60) as C4; empty outside 0..127. */
juce::String getMidiNoteName (int noteNumber);

/** A SysEx message from hex digit pairs without separators; the first and last bytes are
    always F0 and F7, the data bytes in between keep their low 7 bits. Nothing for text of
    fewer than two pairs.
*/
std::optional<juce::MidiMessage> createSysexFromHex (const juce::String& hexText);

} // namespace vux
