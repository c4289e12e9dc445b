// A MIDI IN block played over OSC from real UDP: the rackspace's own MIDI IN block, named
// "keys", feeds a sink that keeps every message the running graph hands it, with the
// patchbay off (through the block's routing) and on (straight to its output).
#include "OSCTestSupport.h"

#include "internal/midi/MidiBlockTestSupport.h"
#include "engine/PlainAudioProcessor.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "support/NullAudioDevice.h"

#include <utility>
#include <vector>

namespace vux
{
namespace
{
/** Keeps the MIDI that reaches it, with the time it arrived. */
class MidiSink : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    // No audio channels in or out: the node is there for MIDI alone.
    MidiSink() { setPlayConfigDetails (0, 0, 48000.0, 256); }

    struct Received
    {
        juce::String hex;
        // Taken once per block, so messages of the same block share it.
        double timeMs;
    };

    std::vector<Received> take()
    {
        // The list is emptied under the lock as it is handed over, so each message is given out
        // once.
        const juce::SpinLock::ScopedLockType sl (lock);
        return std::exchange (received, {});
    }

    const juce::String getName() const override { return "Sink"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // Read before the lock, so that waiting for take() does not make the message look later.
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const juce::SpinLock::ScopedLockType sl (lock);

        for (const auto event : midi)
            received.push_back ({ test::hexOf (event.getMessage()), now });
    }

    using PlainAudioProcessor<juce::AudioProcessor>::processBlock;

private:
    // Guards the list between processBlock(), called by the running graph, and take(), called by
    // the test.
    juce::SpinLock lock;
    std::vector<Received> received;
};

// The members below are initialised before the constructor's body runs, so the rackspace and the
// sink already exist when it wires them together.
struct OSCMidiIn : test::OSCFixture
{
    OSCMidiIn()
    {
        const auto midiInId = rackSpace.getMidiInNodeId();
        // Null if the node holds another kind of processor, which is why each test first asserts
        // that block is set.
        block = dynamic_cast<MIDIMessageReceiver*> (rackSpace.getGraph().getNodeForId (midiInId)->getProcessor());
        // The node takes ownership here; the raw pointer is kept only to read what arrived and
        // must not be deleted.
        sinkId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (sink))->nodeId;
        rackSpace.addConnection (midiInId, AudioProcessorGraph::midiChannelIndex, sinkId, AudioProcessorGraph::midiChannelIndex);
        // Comes after the connection, so that the sequence is built with the sink in it.
        rackSpace.getGraph().buildRenderingSequence();
        // The name becomes the first part of the address, and its case matters: the table expects
        // "/Keys/NoteOn" to play nothing.
        rackSpace.setNodeHandleName (midiInId, "keys");
        rackSpace.setNodeOSCEnabled (midiInId, true);
    }

    void setPatchbay (bool on)
    {
        // The target is the dump's own port on this machine, set before the patchbay is switched.
        block->setOSCTargetFromText ("127.0.0.1:" + juce::String (dump.getPort()));
        block->setParameterValue (MIDIMessageReceiver::oscPatchbayParameter, on ? 1.0f : 0.0f);
    }

    /** Sends the message and gives what reached the sink within the next blocks. */
    juce::String played (const juce::OSCMessage& message)
    {
        // Drops what earlier messages left, so the result belongs to this one alone.
        sink->take();
        send (message);
        settle();
        // Settling covers the way to the server; the blocks then give the graph time to carry the
        // message to the sink.
        test::NullAudioDeviceType::waitForBlocks (4);

        juce::StringArray hex;

        for (const auto& r : sink->take())
            hex.add (r.hex);

        // Empty when nothing arrived. Two messages would be joined by a comma, so comparing with a
        // single one also proves that nothing else came.
        return hex.joinIntoString (", ");
    }

    RackSpace& rackSpace = *manager.getCurrentRackSpace (false);
    MIDIMessageReceiver* block = nullptr;
    MidiSink* sink = new MidiSink(); // owned by its node
    juce::uint32 sinkId = 0;
};

// Every value is sent as an int32, so a case that needs another type builds its message directly.
juce::OSCMessage ints (const juce::String& address, std::initializer_list<int> values)
{
    juce::OSCMessage m { juce::OSCAddressPattern (address) };

    for (auto v : values)
        m.addInt32 (v);

    return m;
}

TEST_F (OSCMidiIn, EveryAddressBuildsItsMessageWithChannelsAndValuesHeldInRange)
{
    ASSERT_NE (block, nullptr);

    // An empty "expected" means that nothing may reach the sink, and parseLines is the number of
    // parse lines the message must cause.
    struct Case
    {
        juce::OSCMessage message;
        const char* expected;
        int parseLines;
    };

    // Channels count from 1 and are held to 1 to 16: 0 and -5 give 90, 20 gives 9F. A velocity of
    // 300 becomes 44 (2C), its low eight bits, while 200 is held to 127 (7F). CC keeps seven bits,
    // so 135 and 228 become 7 and 100. A pitch bend of 8192 is 64 times 128, sent low half first
    // as 00 40. A lone 208 has its missing data byte filled with zero. Of the refused messages,
    // only the one with a float among its integers gives a parse line.
    const Case cases[] {
        { ints ("/keys/NoteOn", { 60, 100, 1 }), "90 3C 64", 0 },
        { ints ("/keys/NoteOn", { 61, 100, 0 }), "90 3D 64", 0 },
        { ints ("/keys/NoteOn", { 62, 100, -5 }), "90 3E 64", 0 },
        { ints ("/keys/NoteOn", { 63, 100, 20 }), "9F 3F 64", 0 },
        { ints ("/keys/NoteOn", { 64, 300, 1 }), "90 40 2C", 0 },
        { ints ("/keys/NoteOn", { 65, 200, 1 }), "90 41 7F", 0 },
        { ints ("/keys/NoteOn", { 60, 100, 2 }), "91 3C 64", 0 },
        { ints ("/keys/NoteOff", { 60, 64, 2 }), "81 3C 40", 0 },
        { ints ("/keys/CC", { 7, 100, 1 }), "B0 07 64", 0 },
        { ints ("/keys/CC", { 135, 228, 1 }), "B0 07 64", 0 },
        { ints ("/keys/PP", { 60, 30, 3 }), "A2 3C 1E", 0 },
        { ints ("/keys/PB", { 8192, 1 }), "E0 00 40", 0 },
        { ints ("/keys/AT", { 90, 1 }), "D0 5A", 0 },
        { ints ("/keys/Midi", { 176, 7, 100 }), "B0 07 64", 0 },
        { ints ("/keys/Midi", { 208 }), "D0 00", 0 },
        { ints ("/keys/Midi", { 240 }), "", 0 },
        { ints ("/keys/Midi", { 60 }), "", 0 },
        { ints ("/keys/Midi", { 176, 7, 100, 1 }), "", 0 },
        { ints ("/keys/NoteOn", { 60, 100 }), "", 0 },
        { juce::OSCMessage ("/keys/CC", (juce::int32) 7, 100.0f, (juce::int32) 1), "", 1 },
        { juce::OSCMessage ("/Keys/NoteOn", (juce::int32) 60, (juce::int32) 100, (juce::int32) 1), "", 0 },
    };

    // The same table runs on both routes, which must give the same bytes.
    for (const auto patchbay : { false, true })
    {
        setPatchbay (patchbay);

        for (const auto& c : cases)
        {
            // A new counter for each case, read once played() has settled, so no line is charged
            // to the next case.
            test::ParseLineCounter lines;
            const auto out = played (c.message);
            const auto parseLines = lines.take();
            const auto trace = c.message.getAddressPattern().toString() + (patchbay ? " with the patchbay" : "");

            EXPECT_EQ (out, c.expected) << trace;
            EXPECT_EQ (parseLines, c.parseLines) << trace;
        }
    }
}

TEST_F (OSCMidiIn, ANoteIsReleasedAfterItsDurationWithThePatchbayOnAndOff)
{
    ASSERT_NE (block, nullptr);

    for (const auto patchbay : { false, true })
    {
        setPatchbay (patchbay);
        // Clears anything left by the pass before, which would be taken for this note.
        sink->take();
        // The clock is the one the sink uses, read before sending, so the time on the way counts
        // towards the tolerance.
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        send (ints ("/keys/Note", { 60, 100, 1, 500 }));

        std::vector<MidiSink::Received> seen;
        ASSERT_TRUE (test::dispatchUntil ([&]
        {
            // Each take() empties the sink, so the note and its release, which come in different
            // blocks, are gathered over several polls.
            for (auto& r : sink->take())
                seen.push_back (r);

            // If the second message never comes, the assertion ends the test before seen[1] is
            // read.
            return seen.size() >= 2;
        }, 5000)) << (patchbay ? "patchbay on" : "patchbay off");

        EXPECT_EQ (seen[0].hex, "90 3C 64");
        // The release is a note-on with velocity 0, which MIDI treats as a note-off.
        EXPECT_EQ (seen[1].hex, "90 3C 00");
        // Anything from 350 to 650 ms after sending passes.
        EXPECT_NEAR (seen[1].timeMs - sent, 500.0, 150.0) << (patchbay ? "patchbay on" : "patchbay off");
    }
}

TEST_F (OSCMidiIn, AFloodOfNotesStaysWithinTheBlocksQueue)
{
    ASSERT_NE (block, nullptr);
    setPatchbay (true);

    // Sent in bursts that the socket takes whole: each note leaves a release a minute away.
    for (int burst = 0; burst < 30; ++burst)
    {
        for (int i = 0; i < 50; ++i)
            send (ints ("/keys/Note", { i % 128, 100, 1, 60000 }));

        ASSERT_TRUE (settle());
    }

    const auto& queue = block->getScheduledMessages();
    EXPECT_LE (queue.getNumWaiting(), queue.getCapacity());
    // Holds only while the queue has room for fewer than 1500 releases; a larger capacity needs a
    // larger flood.
    EXPECT_GT (queue.getNumDropped(), 0) << "the releases beyond the queue's room were dropped";
    // Looks for the message within the result, since a late note may arrive beside it.
    EXPECT_TRUE (played (ints ("/keys/CC", { 7, 1, 1 })).contains ("B0 07 01")) << "the block still plays";
}

} // namespace
} // namespace vux
