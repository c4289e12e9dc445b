#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vux
{

/** The 24-byte form of a MIDI message in the script machine's memory: bytes 0-7 hold the message
    bytes when there are at most 8 of them, else the address of separately held bytes; bytes 8-15
    the time stamp; bytes 16-19 the byte count; bytes 20-23 are reserved. A slot with more than 8
    bytes owns its separate bytes. Slots may sit at any 4-byte boundary, so every field is read and
    written byte-wise. */
namespace ScriptMidiValue
{
    constexpr int slotBytes = 24;
    constexpr int inlineBytes = 8;

    int getSize (const uint8_t* slot) noexcept;
    double getTimeStamp (const uint8_t* slot) noexcept;

    /** The message bytes (inline, or the separate block). */
    const uint8_t* getData (const uint8_t* slot) noexcept;

    /** Writes a message into a slot, giving it separate bytes of its own when it needs them. The
        slot's previous content is overwritten without being released. */
    void write (uint8_t* slot, const uint8_t* data, int size, double timeStamp);

    void write (uint8_t* slot, const juce::MidiMessage& message);

    /** Copies a slot into another; a long message gets separate bytes of its own. */
    void copy (uint8_t* destination, const uint8_t* source);

    /** Releases the separate bytes of a long message. The slot is left as an empty inline message,
        so that a second release finds nothing to free. */
    void release (uint8_t* slot) noexcept;

    /** The slot's message as a class-library message. */
    juce::MidiMessage toMidiMessage (const uint8_t* slot);

    /** A byte of a message; a byte past the message's size reads 0 (the class library leaves
        the bytes past a short message's size undefined). */
    inline int readByte (const juce::MidiMessage& message, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, message.getRawDataSize()) ? message.getRawData()[index] : 0;
    }

    /** A note-on with a velocity above 0, read with readByte. */
    inline bool isNoteOn (const juce::MidiMessage& message) noexcept
    {
        return (readByte (message, 0) & 0xF0) == 0x90 && readByte (message, 2) != 0;
    }

    /** The channel 1..16 of a channel message, 0 for a system message. */
    inline int getChannel (const juce::MidiMessage& message) noexcept
    {
        const int status = readByte (message, 0);
        return status < 0xF0 ? (status & 0x0F) + 1 : 0;
    }

    /** The default message for a MIDI type code of the compiler (5 note ... 11 general). */
    void construct (uint8_t* slot, int typeCode) noexcept;
}

} // namespace vux
