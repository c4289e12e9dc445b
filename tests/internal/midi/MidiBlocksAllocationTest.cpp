// The audio thread allocates nothing while mixed MIDI passes a rackspace's MIDI In block,
// a MIDI filter, a MIDI monitor with its editor open and a MIDI Out block, over 10,000
// blocks: device input and sourceless input arrive from another thread, entries are
// injected and scheduled, long system exclusive messages among them.
#include "MidiBlockTestSupport.h"
#include "osc/OSCServer.h"
#include "app/Globals.h"

#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "engine/AllocationCounter.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MIDIMonitorProcessor.h"
#include "ui/blocks/MIDIMonitorProcessorEditor.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "platform/MidiOutputSink.h"
#include "ui/tools/MIDIMonitorPanel.h"

#include <thread>

namespace vux
{
namespace
{
/** An output that only counts what reaches it, so sending costs the audio thread nothing. */
class CountingSink : public MidiOutputSink
{
public:
    explicit CountingSink (std::atomic<long>& counter) : count (counter) {}

    juce::String getName() const override                       { return "Counting"; }
    void sendMessageNow (const juce::MidiMessage&) override     { ++count; }

    void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override
    {
        for (const auto event : buffer)
            count += event.numBytes > 0 ? 1 : 0;
    }

private:
    std::atomic<long>& count;
};

TEST (AudioThreadAllocations, NoneWhileMidiPassesTheFourMidiBlocks)
{
    RackSpaceManager::createInstance();
    auto& globals = Globals::getInstance();
    globals.getAudioDeviceManager().addMidiInputCallback ({}, &globals.getMidiControlListener());
    test::addMidiInput ("Allocation Keys");

    std::atomic<long> sent { 0 };
    Globals::getInstance().getMidiDevices().addVirtualOutput ("Allocation Out", [&] { return std::make_unique<CountingSink> (sent); });
    globals.updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());

    RackSpace rackSpace ("Counted", Globals::getInstance(), OSCServer::getInstance());
    constexpr auto midi = AudioProcessorGraph::midiChannelIndex;
    const auto midiInId = rackSpace.getMidiInNodeId();
    auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (rackSpace.getGraph().getNodeForId (midiInId)->getProcessor());
    auto* filter = new MidiFilterProcessor();
    auto* monitor = new MIDIMonitorProcessor();
    const auto filterId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (filter))->nodeId;
    const auto monitorId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (monitor))->nodeId;
    const auto outId = rackSpace.addNode (std::make_unique<MIDIMessageSender> ("Allocation Out", Globals::getInstance()))->nodeId;
    ASSERT_TRUE (rackSpace.addConnection (midiInId, midi, filterId, midi));
    ASSERT_TRUE (rackSpace.addConnection (filterId, midi, monitorId, midi));
    ASSERT_TRUE (rackSpace.addConnection (monitorId, midi, outId, midi));
    rackSpace.getGraph().buildRenderingSequence();

    // Routing with work to do: a channel map, scaling, a monophonic mode, a filter mapping.
    midiIn->setParameterValue (1, test::channelValue (5));
    midiIn->setParameterValue (MIDIMessageReceiver::minScaledNoteVelocityParameter, test::velocityValue (30));
    midiIn->setParameterValue (MIDIMessageReceiver::monoHighestOnlyParameter, 1.0f);
    filter->setEntry (12, 17);
    filter->setEntry (0, 6);
    midiIn->connectMidiInput();

    std::unique_ptr<juce::AudioProcessorEditor> editor (monitor->createEditorIfNeeded());
    auto& shown = dynamic_cast<MIDIMonitorProcessorEditor&> (*editor).getPanel().getList();

    juce::HeapBlock<juce::uint8> sysexData (298);

    for (int i = 0; i < 298; ++i)
        sysexData[i] = (juce::uint8) (i % 0x80);

    const auto sysex = juce::MidiMessage::createSysExMessage (sysexData.get(), 298);

    constexpr int blocks = 10000;
    std::atomic<int> blocksDone { 0 }, batchesSent { 0 };
    std::atomic<long> audioAllocations { -1 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer events;
        events.ensureSize (4096);

        const auto before = test::AllocationCounter::getCount();
        test::AllocationCounter::startCounting();

        for (int block = 0; block < blocks; ++block)
        {
            // In step with the player: every block gets its batch.
            while (batchesSent.load() <= block)
                std::this_thread::yield();

            events.clear();
            rackSpace.getGraph().processBlock (buffer, events);
            blocksDone = block + 1;
        }

        test::AllocationCounter::stopCounting();
        audioAllocations = test::AllocationCounter::getCount() - before;
    });

    // A few messages per block, as a busy player and a script would send them; a batch waits
    // for the block of the one before, so no block ever holds more than its buffers have
    // room for.
    std::thread player ([&]
    {
        auto& devices = Globals::getInstance().getMidiDevices();
        int batch = 0;

        while (blocksDone < blocks)
        {
            const auto note = 36 + batch % 48;
            devices.sendFromVirtualInput ("Allocation Keys", test::noteOn (1 + batch % 3, note, 1 + batch % 127));
            devices.sendFromVirtualInput ("Allocation Keys", test::controller (1, 7, batch % 128));
            devices.sendFromVirtualInput ("Allocation Keys", juce::MidiMessage::pitchWheel (1, (batch * 37) % 16384));
            devices.sendFromVirtualInput ("Allocation Keys", test::noteOff (1 + batch % 3, note));
            midiIn->getCollector().addMessageToQueue (test::controller (2, 74, batch % 128));
            midiIn->scheduleMidiMessage (test::noteOn (4, note, 90), 0.0);
            midiIn->scheduleMidiMessage (test::noteOff (4, note), 1.0);
            midiIn->injectMidiMessageLater (test::controller (3, 1, batch % 128), 0.0);

            if (batch % 10 == 0)
                midiIn->injectMidiMessageLater (sysex, 0.0);

            batchesSent = ++batch;

            while (blocksDone < batch && blocksDone < blocks)
                std::this_thread::yield();
        }
    });

    while (blocksDone < blocks)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    audio.join();
    player.join();
    dynamic_cast<MIDIMonitorProcessorEditor&> (*editor).takeMessages();

    EXPECT_EQ (audioAllocations.load(), 0);
    EXPECT_GT (sent.load(), (long) blocks) << "the MIDI Out block sent what passed";
    EXPECT_GT (shown.getNumEntries(), 0) << "the monitor handed messages to its editor";
    EXPECT_EQ (midiIn->getScheduledMessages().getNumDropped(), 0);

    midiIn->disconnectMidiInput (false);
    monitor->editorBeingDeleted (editor.get());
    editor.reset();
}

} // namespace
} // namespace vux
