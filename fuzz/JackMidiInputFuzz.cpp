// What another program writes into the program's own JACK MIDI input: events of any length
// and content (the first byte of each piece says how long it is). Only whole messages pass,
// through the FIFO from the server's thread (small here, so it wraps and fills), whole and
// in order, into the device manager's entry point; what the FIFO drops is counted.
#include "FuzzSupport.h"

#include "app/VuxAudioDeviceManager.h"
#include "platform/JackMidiPorts.h"
#include "platform/MidiMessageFifo.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();

    static vux::MidiDevices devices;
    static vux::VuxAudioDeviceManager manager { devices };

    vux::MidiMessageFifo fifo (64);
    std::vector<std::vector<juce::uint8>> queued;
    size_t position = 0;

    const auto check = [&] (const juce::uint8* bytes, int length)
    {
        if (queued.empty() || (int) queued.front().size() != length || std::memcmp (queued.front().data(), bytes, (size_t) length) != 0)
            std::abort();

        queued.erase (queued.begin());
    };

    while (position < size)
    {
        const auto length = juce::jmin ((size_t) data[position] + 1, size - position - 1);
        ++position;

        if (vux::JackMidiPorts::isCompleteMessage (data + position, length)
            && fifo.push (data + position, (int) length, (double) position))
            queued.emplace_back (data + position, data + position + length);

        position += length;

        // Every other piece the consumer takes what is there, alternately as messages and
        // into room of its own.
        if (position % 3 == 0)
        {
            fifo.popAll ([&] (const juce::MidiMessage& message)
            {
                check (message.getRawData(), message.getRawDataSize());
                manager.handleIncomingMidiMessage (vux::ProgramMidiPorts::inputName, message);
            });
        }
        else if (position % 3 == 1)
        {
            std::vector<std::vector<juce::uint8>> taken;
            fifo.popAllInto ([&] (int length, double) -> juce::uint8*
            {
                return taken.emplace_back ((size_t) length).data();
            });

            for (const auto& bytes : taken)
                check (bytes.data(), (int) bytes.size());
        }
    }

    fifo.popAll ([&] (const juce::MidiMessage& message) { check (message.getRawData(), message.getRawDataSize()); });

    if (! queued.empty())
        std::abort();

    return 0;
}
