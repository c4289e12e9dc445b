// The message codes that learned assignments claim, which MIDI IN blocks ask about from the
// MIDI input and the audio thread.
#include "app/MidiMessageText.h"
#include "midi/MIDICodeSets.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
bool claims (const MIDICodeSets& codes, const juce::String& device, const juce::MidiMessage& message)
{
    const SnapshotReaders::ScopedRead read;
    return codes.read().contains (device, getMidiMessageCode (message));
}

TEST (MIDICodeSets, EachAssignmentCountsSoTheLastOneFreesTheMessage)
{
    MIDICodeSets codes;
    const auto cc7 = juce::MidiMessage::controllerEvent (1, 7, 100);

    codes.add ("Keys", 0x07b0);
    codes.add ("Keys", 0x07b0);
    EXPECT_TRUE (claims (codes, "Keys", cc7));
    EXPECT_TRUE (claims (codes, "OMNI", cc7)) << "a block on every device is asked with OMNI";
    EXPECT_FALSE (claims (codes, "Pads", cc7));

    codes.remove ("Keys", 0x07b0);
    EXPECT_TRUE (claims (codes, "Keys", cc7)) << "the other assignment still claims it";
    EXPECT_TRUE (claims (codes, "OMNI", cc7));

    codes.remove ("Keys", 0x07b0);
    EXPECT_FALSE (claims (codes, "Keys", cc7));
    EXPECT_FALSE (claims (codes, "OMNI", cc7));

    codes.remove ("Keys", 0x07b0);
    codes.add ("Keys", 0x07b0);
    EXPECT_TRUE (claims (codes, "Keys", cc7)) << "a removal too many leaves no debt behind";
}

TEST (MIDICodeSets, PitchWheelAndPressureAreClaimedByKindAndChannelWhateverTheirValue)
{
    MIDICodeSets codes;

    // Learned from a bend at 0x1234 and from pressure 80: their codes hold a value byte.
    codes.add ("Keys", getMidiMessageCode (juce::MidiMessage::pitchWheel (2, 0x1234)));
    codes.add ("Keys", getMidiMessageCode (juce::MidiMessage::channelPressureChange (3, 80)));

    for (const auto bend : { 0, 0x1234, 8192, 16383 })
        EXPECT_TRUE (claims (codes, "Keys", juce::MidiMessage::pitchWheel (2, bend))) << bend;

    EXPECT_FALSE (claims (codes, "Keys", juce::MidiMessage::pitchWheel (1, 8192))) << "another channel";
    EXPECT_TRUE (claims (codes, "Keys", juce::MidiMessage::channelPressureChange (3, 0)));
    EXPECT_FALSE (claims (codes, "Keys", juce::MidiMessage::channelPressureChange (4, 80)));

    // A controller is claimed by its number, not its value.
    codes.add ("Keys", 0x07b0);
    EXPECT_TRUE (claims (codes, "Keys", juce::MidiMessage::controllerEvent (1, 7, 0)));
    EXPECT_FALSE (claims (codes, "Keys", juce::MidiMessage::controllerEvent (1, 8, 0)));
}

} // namespace
} // namespace vux
