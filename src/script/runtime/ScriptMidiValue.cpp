/*
 * Handles the slot work that the header's inline functions pass on: messages over 8 bytes,
 * conversion to and from juce::MidiMessage, and default values. A long message lives in a malloc
 * block whose address fills bytes 0-7 of its slot. Each block has one owner, so copying allocates
 * anew, and either releaseLong or Taken frees it.
 */
#include "script/runtime/ScriptMidiValue.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vux
{
namespace ScriptMidiValue
{

void writeLong (uint8_t* slot, const uint8_t* data, int size, double timeStamp)
{
    auto* bytes = static_cast<uint8_t*> (std::malloc (static_cast<size_t> (size)));

    // Thrown before the slot is touched, so its old content survives a failed allocation.
    if (bytes == nullptr)
        throw std::bad_alloc();

    std::memcpy (bytes, data, static_cast<size_t> (size));
    std::memcpy (slot, &bytes, sizeof (bytes));
    writeHeader (slot, size, timeStamp);
}

void write (uint8_t* slot, const juce::MidiMessage& message)
{
    write (slot, message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

void copyLong (uint8_t* destination, const uint8_t* source)
{
    // Copying a slot onto itself would overwrite the only pointer to its block and leak it.
    if (destination != source)
        write (destination, getSeparateBytes (source), getSize (source), getTimeStamp (source));
}

void releaseLong (uint8_t* slot) noexcept
{
    std::free (getSeparateBytes (slot));
    // Clears the address only; the time stamp in bytes 8-15 stays readable for the next line.
    std::memset (slot, 0, inlineBytes);
    writeHeader (slot, 0, getTimeStamp (slot));
}

juce::MidiMessage Taken::toMidiMessage() const
{
    // An emptied slot becomes the default message, F0 F7.
    if (size <= 0)
        return {};

    return juce::MidiMessage (getData(), size, timeStamp);
}

juce::MidiMessage toMidiMessage (const uint8_t* slot)
{
    const int size = getSize (slot);

    if (size <= 0)
        return {};

    return juce::MidiMessage (getData (slot), size, getTimeStamp (slot));
}

void construct (uint8_t* slot, int typeCode) noexcept
{
    static constexpr uint8_t note[] = { 0x90, 0x3C, 0x40 };
    // Low data byte first: 0x40 * 128 + 0 = 8192, the centre position.
    static constexpr uint8_t pitchBend[] = { 0xE0, 0x00, 0x40 };
    static constexpr uint8_t controller[] = { 0xB0, 0x00, 0x40 };
    static constexpr uint8_t afterTouch[] = { 0xD0, 0x00 };
    static constexpr uint8_t polyTouch[] = { 0xA0, 0x3C, 0x40 };
    static constexpr uint8_t emptySysex[] = { 0xF0, 0xF7 };

    const uint8_t* bytes = emptySysex;
    int size = 2;

    switch (typeCode)
    {
        case 5:  // note
        case 10: // program change: starts as the note message, like a note variable
            bytes = note; size = 3; break;
        case 6: bytes = pitchBend; size = 3; break;
        case 7: bytes = controller; size = 3; break;
        case 8: bytes = afterTouch; size = 2; break;
        case 9: bytes = polyTouch; size = 3; break;
        default: break;
    }

    // Overwrites without freeing, so a long message must be released beforehand.
    std::memset (slot, 0, inlineBytes);
    std::memcpy (slot, bytes, static_cast<size_t> (size));
    writeHeader (slot, size, 0.0);
}

} // namespace ScriptMidiValue
} // namespace vux
