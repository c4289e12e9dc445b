// The path from a MIDI device to the blocks: every message of a device reaches the block
// inputs registered for it (or for every device) after the MIDI control listener, with the
// decision the listener made about it, and the MIDI IN block acts on that decision alone.
#include "control/MIDIControlTestFixture.h"
#include "internal/midi/MidiBlockTestSupport.h"

#include "midi/MidiBlockInputs.h"

#include <mutex>

namespace vux
{
namespace
{
using juce::MidiMessage;

/** "device: message, learning, claimed" or "device: message, free". */
juce::String describe (const juce::String& device, const MidiMessage& message, const MidiControlDecision& decision)
{
    return device + ": " + message.getDescription() + (decision.learning ? ", learning" : "")
           + (decision.isClaimed() ? ", claimed" : ", free");
}

/** Notes every message it is handed, with its decision. */
struct RecordingInput final : MidiBlockInput
{
    void handleIncomingMidiMessage (const juce::String& device, const MidiMessage& message,
                                    const MidiControlDecision& decision) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.add (describe (device, message, decision));
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (heard, {});
    }

    std::mutex mutex;
    juce::StringArray heard;
};

struct MidiBlockPath : test::MIDIControlTest
{
    MidiBlockPath()
    {
        inputs().add ({}, &everyDevice);
        inputs().add ("Keys", &keys);
        inputs().add ("Pads", &pads);
    }

    ~MidiBlockPath() override
    {
        inputs().remove ({}, &everyDevice);
        inputs().remove ("Keys", &keys);
        inputs().remove ("Pads", &pads);
    }

    static MidiBlockInputs& inputs() { return listener().getBlockInputs(); }

    RecordingInput everyDevice, keys, pads;
};

TEST_F (MidiBlockPath, EachDevicesMessagesReachItsBlocksWithTheListenersDecision)
{
    const auto learned = MidiMessage::controllerEvent (1, 7, 64);
    knobOn (learned);

    const MidiControlDecision claimed { false, true }, free;
    const auto other = MidiMessage::controllerEvent (1, 10, 30);
    const auto aftertouch = MidiMessage::aftertouchChange (1, 60, 20);   // a kind the listener leaves alone
    const auto note = MidiMessage::noteOn (2, 60, (juce::uint8) 100);

    play ({ learned, other, aftertouch });
    play ({ note }, "Pads");

    const juce::StringArray fromKeys { describe ("Keys", learned, claimed), describe ("Keys", other, free),
                                       describe ("Keys", aftertouch, free) };
    const juce::StringArray fromPads { describe ("Pads", note, free) };
    auto both = fromKeys;
    both.addArray (fromPads);

    EXPECT_EQ (keys.take(), fromKeys);
    EXPECT_EQ (pads.take(), fromPads);
    EXPECT_EQ (everyDevice.take(), both) << "a block of every device hears them all, in order";

    inputs().remove ("Keys", &keys);
    play ({ other });
    EXPECT_TRUE (keys.take().isEmpty()) << "removed";
    EXPECT_EQ (everyDevice.take(), juce::StringArray (describe ("Keys", other, free)));
}

TEST_F (MidiBlockPath, WhileAControlIsLearnedEveryNoteIsDecidedAsLearning)
{
    const auto note = MidiMessage::noteOn (1, 60, (juce::uint8) 90);
    auto& knob = test::addWidget (rackSpace);
    listener().startLearning (&knob);
    play ({ note });
    EXPECT_TRUE (listener().finishLearning());
    play ({ note });

    const juce::StringArray expected { describe ("Keys", note, { true, true }), describe ("Keys", note, { false, true }) };
    EXPECT_EQ (keys.take(), expected) << "the learned note is the knob's from then on";
}

TEST_F (MidiBlockPath, TheMidiInBlockPlaysWhatItsDecisionLeavesIt)
{
    test::MidiInBlock in;
    const auto note = test::noteOn (1, 60, 100);

    // The decision comes with the message: the block does not ask the listener again, so a
    // message the listener would claim now plays when its decision left it free, and the
    // other way round.
    knobOn (note);
    in.block.getCollector().handleIncomingMidiMessage ("Keys", note, MidiControlDecision {});
    EXPECT_EQ (in.nextBlock(), test::hexOf (note)) << "free";

    in.block.getCollector().handleIncomingMidiMessage ("Keys", test::noteOn (1, 62, 100), MidiControlDecision { false, true });
    in.block.getCollector().handleIncomingMidiMessage ("Keys", test::noteOn (1, 64, 100), MidiControlDecision { true, false });
    EXPECT_EQ (in.nextBlock(), "") << "assigned, or learning";
}

} // namespace
} // namespace vux
