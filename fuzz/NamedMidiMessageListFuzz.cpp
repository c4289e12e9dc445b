// The text form of named MIDI messages that song parts keep: any text, read as the song
// part's MIDI field is read, gives a list or an error and never anything else.
#include "internal/midi/NamedMidiMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    juce::String error;
    juce::Array<vux::NamedMidiMessage> messages;
    vux::parseMidiMessageList (error, text, messages, ",;");

    // Every message read is a whole, well-formed message: channel messages of the length
    // their status gives, data bytes below 0x80.
    for (const auto& named : messages)
    {
        const auto* bytes = named.message.getRawData();
        const auto length = named.message.getRawDataSize();

        if (named.name.isEmpty() || length < 1 || bytes[0] < 0x80)
            __builtin_trap();

        for (int i = 1; i < length; ++i)
            if (bytes[i] >= 0x80 && ! (bytes[0] == 0xf0 && i == length - 1 && bytes[i] == 0xf7))
                __builtin_trap();

        if (bytes[0] < 0xf0 && length != juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]))
            __builtin_trap();
    }

    return 0;
}
