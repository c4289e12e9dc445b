#include "internal/midi/MidiInOSCAddresses.h"

#include "osc/OSCAddressHandler.h"
#include "osc/OSCArguments.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MyMidiMessageCollector.h"

#include <array>

namespace vux
{

namespace MidiInOSCAddresses
{
namespace
{
using Message = juce::OSCMessage;

/** The int32 arguments, all checked before any is used; a wrong type throws. */
template <size_t count>
std::array<int, count> readInts (const Message& m)
{
    std::array<int, count> values {};

    for (size_t i = 0; i < count; ++i)
        values[i] = OSCArguments::readInt (m[(int) i]);

    return values;
}

juce::uint8 dataByte (int value)  { return (juce::uint8) (value & 0x7f); }
int channelOf (int value)         { return juce::jlimit (1, 16, value); }

juce::uint8 velocityByte (int value)
{
    const auto low = value & 0xff;
    return (juce::uint8) (low > 127 ? 127 : low);
}

juce::MidiMessage stamped (juce::MidiMessage message)
{
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    return message;
}

void deliver (MIDIMessageReceiver& block, const juce::MidiMessage& message)
{
    if (block.isOSCPatchbayOn())
        block.injectMidiMessage (message);
    else
        block.getCollector().addMessageToQueue (message);
}

juce::MidiMessage channelMessage (int status, int channel, juce::uint8 data1, juce::uint8 data2)
{
    return stamped (juce::MidiMessage (status | (channelOf (channel) - 1), data1, data2));
}

juce::MidiMessage twoByteMessage (int status, int channel, juce::uint8 data1)
{
    return stamped (juce::MidiMessage (status | (channelOf (channel) - 1), data1));
}

/** "/Midi": the low eight bits of each argument; only a channel message is sent, and one
    given fewer bytes than its status needs is completed with zeros, so that no reader of
    the block's output meets half a message. */
void sendRaw (MIDIMessageReceiver& block, const Message& m)
{
    if (m.size() < 1 || m.size() > 3)
        return;

    juce::uint8 bytes[3] {};

    for (int i = 0; i < m.size(); ++i)
        bytes[i] = (juce::uint8) (OSCArguments::readInt (m[i]) & 0xff);

    if (bytes[0] < 0x80 || bytes[0] > 0xef)
        return;

    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);
    deliver (block, stamped (juce::MidiMessage (bytes, length)));
}

/** "/Note": the note now and its release (velocity 0) the duration later; a negative
    duration counts as 0. Without the patchbay the release comes in again as input from no
    device when due, so it meets the routing and the note pairing as the note did. */
void sendNote (MIDIMessageReceiver& block, const Message& m)
{
    if (m.size() != 4)
        return;

    const auto [note, velocity, channel, duration] = readInts<4> (m);
    const auto on = channelMessage (0x90, channel, dataByte (note), velocityByte (velocity));
    const auto off = juce::MidiMessage::noteOn (channelOf (channel), dataByte (note), (juce::uint8) 0);
    const auto delay = (double) juce::jmax (0, duration);

    deliver (block, on);

    if (block.isOSCPatchbayOn())
        block.injectMidiMessageLater (off, delay);
    else
        block.scheduleSourcelessNote (off, delay);
}

/** A row of three int32 arguments: two data values and the channel. */
template <typename MakeSecond>
OSCAddressHandler::Handler threeInts (MIDIMessageReceiver& block, int status, MakeSecond second)
{
    return OSCArguments::guarded ([&block, status, second] (const Message& m)
    {
        if (m.size() != 3)
            return;

        const auto [first, value, channel] = readInts<3> (m);
        deliver (block, channelMessage (status, channel, dataByte (first), second (value)));
    });
}

/** A row of two int32 arguments: one data value and the channel. */
OSCAddressHandler::Handler twoInts (MIDIMessageReceiver& block, int status)
{
    return OSCArguments::guarded ([&block, status] (const Message& m)
    {
        if (m.size() != 2)
            return;

        const auto [value, channel] = readInts<2> (m);
        deliver (block, twoByteMessage (status, channel, dataByte (value)));
    });
}
} // namespace

void registerAll (MIDIMessageReceiver& block, OSCAddressHandler& table, const juce::String& name)
{
    const auto prefix = "/" + name;
    const auto add = [&] (const char* suffix, OSCAddressHandler::Handler handler)
    {
        table.addRealtimeHandler (prefix + suffix, std::move (handler), -1);
    };

    add ("/Midi", OSCArguments::guarded ([&block] (const Message& m) { sendRaw (block, m); }));
    add ("/NoteOn", threeInts (block, 0x90, velocityByte));
    add ("/NoteOff", threeInts (block, 0x80, velocityByte));
    add ("/Note", OSCArguments::guarded ([&block] (const Message& m) { sendNote (block, m); }));
    add ("/CC", threeInts (block, 0xb0, dataByte));
    add ("/PP", threeInts (block, 0xa0, dataByte));

    add ("/PB", OSCArguments::guarded ([&block] (const Message& m)
    {
        if (m.size() != 2)
            return;

        const auto [value, channel] = readInts<2> (m);
        deliver (block, channelMessage (0xe0, channel, dataByte (value), dataByte (value >> 7)));
    }));

    add ("/AT", twoInts (block, 0xd0));
    add ("/PC", twoInts (block, 0xc0));
}

} // namespace MidiInOSCAddresses
} // namespace vux
