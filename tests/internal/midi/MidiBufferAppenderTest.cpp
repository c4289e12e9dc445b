// Appending to a MIDI buffer in constant time gives exactly the buffer the class library's
// addEvent gives, in its own layout: this would catch a change of that layout.
#include "MidiBlockTestSupport.h"

#include "internal/midi/MidiBufferAppender.h"

namespace vux
{
namespace
{
TEST (MidiBufferAppender, GivesTheBufferAddEventGives)
{
    juce::Random random (1234);
    juce::MidiBuffer appended, added;
    appended.addEvent (test::noteOn (1, 1, 1), 7);
    added.addEvent (test::noteOn (1, 1, 1), 7);

    const auto sysex = juce::MidiMessage::createSysExMessage (juce::String ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a").toRawUTF8(), 10);
    MidiBufferAppender appender (appended);

    for (int i = 0; i < 500; ++i)
    {
        // Mostly later positions, now and then an earlier one.
        const auto position = random.nextInt (10) == 0 ? random.nextInt (100) : 5 + i;
        const auto message = i % 17 == 0 ? sysex : test::noteOn (1 + i % 16, i % 128, 1 + i % 127);
        appender.add (message.getRawData(), message.getRawDataSize(), position);
        added.addEvent (message, position);
    }

    EXPECT_EQ (appended.data, added.data);
    EXPECT_EQ (appended.getNumEvents(), 501);
}

} // namespace
} // namespace vux
