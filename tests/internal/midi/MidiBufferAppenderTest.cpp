// Appending to a MIDI buffer in constant time gives exactly the buffer the class library's
// addEvent gives, in its own layout: this would catch a change of that layout.
#include "MidiBlockTestSupport.h"

#include "internal/midi/MidiBufferAppender.h"

#include <numeric>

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

    // System exclusive messages of 12, 16, 17 and 40 bytes, on both sides of the length up
    // to which an event is put together before it is copied in.
    std::vector<juce::MidiMessage> sysexes;

    for (const auto payload : { 10, 14, 15, 38 })
    {
        std::vector<juce::uint8> bytes ((size_t) payload);
        std::iota (bytes.begin(), bytes.end(), (juce::uint8) 1);
        sysexes.push_back (juce::MidiMessage::createSysExMessage (bytes.data(), payload));
    }

    MidiBufferAppender appender (appended);

    for (int i = 0; i < 500; ++i)
    {
        // Mostly later positions, now and then an earlier one.
        const auto position = random.nextInt (10) == 0 ? random.nextInt (100) : 5 + i;
        const auto message = i % 17 == 0 ? sysexes[(size_t) (i / 17) % sysexes.size()] : test::noteOn (1 + i % 16, i % 128, 1 + i % 127);
        appender.add (message.getRawData(), message.getRawDataSize(), position);
        added.addEvent (message, position);
    }

    EXPECT_EQ (appended.data, added.data);
    EXPECT_EQ (appended.getNumEvents(), 501);
}

} // namespace
} // namespace vux
