#include "script/runtime/ScriptMidiValue.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vux
{
namespace ScriptMidiValue
{

namespace
{
    constexpr int timeStampOffset = 8;
    constexpr int sizeOffset = 16;

    uint8_t* getSeparateBytes (const uint8_t* slot) noexcept
    {
        uint8_t* bytes = nullptr;
        std::memcpy (&bytes, slot, sizeof (bytes));
        return bytes;
    }

    void setHeader (uint8_t* slot, int size, double timeStamp) noexcept
    {
        std::memcpy (slot + timeStampOffset, &timeStamp, sizeof (timeStamp));
        std::memcpy (slot + sizeOffset, &size, sizeof (size));
        std::memset (slot + sizeOffset + 4, 0, 4);
    }
} // namespace

int getSize (const uint8_t* slot) noexcept
{
    int size = 0;
    std::memcpy (&size, slot + sizeOffset, sizeof (size));
    return size;
}

double getTimeStamp (const uint8_t* slot) noexcept
{
    double timeStamp = 0.0;
    std::memcpy (&timeStamp, slot + timeStampOffset, sizeof (timeStamp));
    return timeStamp;
}

const uint8_t* getData (const uint8_t* slot) noexcept
{
    return getSize (slot) > inlineBytes ? getSeparateBytes (slot) : slot;
}

void write (uint8_t* slot, const uint8_t* data, int size, double timeStamp)
{
    if (size > inlineBytes)
    {
        auto* bytes = static_cast<uint8_t*> (std::malloc (static_cast<size_t> (size)));

        if (bytes == nullptr)
            throw std::bad_alloc();

        std::memcpy (bytes, data, static_cast<size_t> (size));
        std::memcpy (slot, &bytes, sizeof (bytes));
    }
    else
    {
        std::memset (slot, 0, inlineBytes);

        if (size > 0)
            std::memcpy (slot, data, static_cast<size_t> (size));
    }

    setHeader (slot, size, timeStamp);
}

void write (uint8_t* slot, const juce::MidiMessage& message)
{
    write (slot, message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

void copy (uint8_t* destination, const uint8_t* source)
{
    if (destination == source)
        return;

    const int size = getSize (source);

    if (size > inlineBytes)
        write (destination, getSeparateBytes (source), size, getTimeStamp (source));
    else
        std::memmove (destination, source, slotBytes);
}

void release (uint8_t* slot) noexcept
{
    if (getSize (slot) > inlineBytes)
    {
        std::free (getSeparateBytes (slot));
        std::memset (slot, 0, inlineBytes);
        setHeader (slot, 0, getTimeStamp (slot));
    }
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

    std::memset (slot, 0, inlineBytes);
    std::memcpy (slot, bytes, static_cast<size_t> (size));
    setHeader (slot, size, 0.0);
}

} // namespace ScriptMidiValue
} // namespace vux
