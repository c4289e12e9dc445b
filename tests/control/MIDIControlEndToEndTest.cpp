// A control learned to a knob bound to a plug-in, end to end: the controller enters from a
// device's input, moves the plug-in's parameter on the MIDI input thread and the knob on the
// message thread, and never reaches the rackspace's graph, while other controllers pass it.
#include "MIDIControlTestFixture.h"
#include "app/Globals.h"

#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "support/NullAudioDevice.h"

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::runPendingMessages;

struct MIDIControlEndToEnd : test::MIDIControlTest
{
    MIDIControlEndToEnd()
    {
        Globals::getInstance().includeMidiDevice ("Keys", true);
        devices().addVirtualOutput (echoOut);
        Globals::getInstance().updateMidiOutputs (devices().getOutputNames());
    }

    /** A MIDI In block of "Keys" wired to a MIDI Out block of the echo output, listening. */
    void addMidiThrough()
    {
        constexpr auto midi = AudioProcessorGraph::midiChannelIndex;
        auto* midiIn = new MIDIMessageReceiver ("Keys", Globals::getInstance());
        const auto inId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (midiIn))->nodeId;
        const auto outId = rackSpace.addNode (std::make_unique<MIDIMessageSender> (echoOut, Globals::getInstance()))->nodeId;
        ASSERT_TRUE (rackSpace.addConnection (inId, midi, outId, midi));
        rackSpace.getGraph().buildRenderingSequence();
        midiIn->connectMidiInput();
    }

    /** The controller numbers that reached the echo output so far. */
    static juce::Array<int> controllersEchoed()
    {
        juce::Array<int> numbers;

        for (const auto& message : devices().getMessagesSentTo (echoOut))
            if (message.isController())
                numbers.add (message.getControllerNumber());

        return numbers;
    }

    static constexpr const char* echoOut = "Echo Out";
};

TEST_F (MIDIControlEndToEnd, ALearnedControllerMovesTheParameterAndTheKnobAndStaysOutOfTheGraph)
{
    const auto piano = addEPiano();

    if (piano == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (2)) << "the rackspace plays";
    auto& knob = addBoundWidget (piano, 3);
    addMidiThrough();

    listener().startLearning (&knob);
    send (MidiMessage::controllerEvent (1, 7, 10));
    runPendingMessages();
    EXPECT_TRUE (listener().finishLearning());
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 7, Channel 1");

    send (MidiMessage::controllerEvent (1, 7, 64));
    EXPECT_NEAR (parameterOf (piano, 3).getValue(), 64.0f / 127.0f, 0.001f) << "set on the input thread";
    runPendingMessages();
    EXPECT_NEAR (knob.getValue(), 64.0f / 127.0f, 0.001f);

    send (MidiMessage::controllerEvent (1, 10, 30));
    ASSERT_TRUE (test::dispatchUntil ([] { return controllersEchoed().contains (10); }, 5000)) << "an unlearned control passes";
    EXPECT_FALSE (controllersEchoed().contains (7)) << "neither while learning nor once learned";
}

} // namespace
} // namespace vux
