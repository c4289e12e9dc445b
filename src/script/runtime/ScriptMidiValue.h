#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

    constexpr int timeStampOffset = 8;
    constexpr int sizeOffset = 16;

    inline int getSize (const uint8_t* slot) noexcept
    {
        int size = 0;
        std::memcpy (&size, slot + sizeOffset, sizeof (size));
        return size;
    }

    inline double getTimeStamp (const uint8_t* slot) noexcept
    {
        double timeStamp = 0.0;
        std::memcpy (&timeStamp, slot + timeStampOffset, sizeof (timeStamp));
        return timeStamp;
    }

    inline uint8_t* getSeparateBytes (const uint8_t* slot) noexcept
    {
        uint8_t* bytes = nullptr;
        std::memcpy (&bytes, slot, sizeof (bytes));
        return bytes;
    }

    /** The message bytes (inline, or the separate block). */
    inline const uint8_t* getData (const uint8_t* slot) noexcept
    {
        return getSize (slot) > inlineBytes ? getSeparateBytes (slot) : slot;
    }

    /** Writes the header of a slot: time stamp, size, and the reserved bytes cleared. */
    inline void writeHeader (uint8_t* slot, int size, double timeStamp) noexcept
    {
        std::memcpy (slot + timeStampOffset, &timeStamp, sizeof (timeStamp));
        std::memcpy (slot + sizeOffset, &size, sizeof (size));
        std::memset (slot + sizeOffset + 4, 0, 4);
    }

    /** Writes a message of more than 8 bytes: the slot gets separate bytes of its own. */
    void writeLong (uint8_t* slot, const uint8_t* data, int size, double timeStamp);

    /** Writes a message into a slot, giving it separate bytes of its own when it needs them. The
        slot's previous content is overwritten without being released. */
    inline void write (uint8_t* slot, const uint8_t* data, int size, double timeStamp)
    {
        if (size > inlineBytes)
            return writeLong (slot, data, size, timeStamp);

        uint8_t bytes[inlineBytes] = {};

        if (size > 0)
            std::memcpy (bytes, data, static_cast<size_t> (size));

        std::memcpy (slot, bytes, inlineBytes);
        writeHeader (slot, size, timeStamp);
    }

    void write (uint8_t* slot, const juce::MidiMessage& message);

    /** Copies a slot into another; a long message gets separate bytes of its own. */
    void copyLong (uint8_t* destination, const uint8_t* source);

    /** Moves a whole slot, the two allowed to overlap (through a copy the compiler keeps in
        registers). */
    inline void moveSlot (uint8_t* destination, const uint8_t* source) noexcept
    {
        uint8_t slot[slotBytes];
        std::memcpy (slot, source, slotBytes);
        std::memcpy (destination, slot, slotBytes);
    }

    inline void copy (uint8_t* destination, const uint8_t* source)
    {
        if (getSize (source) > inlineBytes)
            copyLong (destination, source);
        else if (destination != source)
            moveSlot (destination, source);
    }

    /** Releases the separate bytes of a long message. The slot is left as an empty inline message,
        so that a second release finds nothing to free. */
    void releaseLong (uint8_t* slot) noexcept;

    inline void release (uint8_t* slot) noexcept
    {
        if (getSize (slot) > inlineBytes)
            releaseLong (slot);
    }

    /** A message taken out of a slot, as built-in functions receive their message arguments: it
        reads the bytes where they are, owns the separate bytes of a long message (the slot gives
        them up) and frees them when it goes. A byte past the message's size reads 0. */
    class Taken
    {
    public:
        explicit Taken (uint8_t* slot) noexcept
            : size (ScriptMidiValue::getSize (slot)), timeStamp (ScriptMidiValue::getTimeStamp (slot))
        {
            if (size > inlineBytes)
            {
                separate = getSeparateBytes (slot);
                std::memset (slot + sizeOffset, 0, sizeof (int)); // the slot no longer owns them
            }
            else
            {
                std::memcpy (bytes, slot, inlineBytes);
            }
        }

        ~Taken()
        {
            if (separate != nullptr)
                std::free (separate);
        }

        const uint8_t* getData() const noexcept { return separate != nullptr ? separate : bytes; }
        int getSize() const noexcept            { return size; }
        double getTimeStamp() const noexcept    { return timeStamp; }

        int operator[] (int index) const noexcept
        {
            return index >= 0 && index < size ? getData()[index] : 0;
        }

        juce::MidiMessage toMidiMessage() const;

    private:
        uint8_t bytes[inlineBytes];
        uint8_t* separate = nullptr;
        int size;
        double timeStamp;

        JUCE_DECLARE_NON_COPYABLE (Taken)
    };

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
