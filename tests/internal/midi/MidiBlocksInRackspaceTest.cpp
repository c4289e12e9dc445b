// MIDI blocks in their rackspaces: bypassing a playing MIDI In block lets its notes-off out
// first, panic and the show's transpose reset every MIDI block, and a second panic in
// quick succession resets the audio device instead.
#include "MidiBlockTestSupport.h"
#include "osc/OSCServer.h"
#include "app/Globals.h"

#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "engine/PlainAudioProcessor.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageSender.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"
#include "support/WidgetTestSupport.h"
#include "document/ShowFixture.h"

namespace vux
{
namespace
{
/** Counts the all-notes-off messages that reach it. */
class AllNotesOffCounter : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    // No audio channels in or out: the graph feeds this processor through its MIDI connection
    // alone.
    AllNotesOffCounter() { setPlayConfigDetails (0, 0, 48000.0, 256); }

    // Atomic because audio blocks raise it while the test's own thread reads it.
    std::atomic<int> count { 0 };

    const juce::String getName() const override { return "Counter"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // The mask drops the channel, so B0 7B 00 and BF 7B 00 both count; a reset on every
        // channel therefore adds 16.
        for (const auto event : midi)
            if (event.numBytes == 3 && (event.data[0] & 0xf0) == 0xb0 && event.data[1] == 123)
                ++count;
    }

    using PlainAudioProcessor<juce::AudioProcessor>::processBlock;
};

// Records the broadcast action messages. They are delivered through the message loop, so a test
// has to dispatch before it looks in the list. The destructor unregisters the listener, since the
// broadcaster would otherwise keep a pointer to a dead object.
struct Announcements : juce::ActionListener
{
    Announcements()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    ~Announcements() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { heard.add (message); }

    juce::StringArray heard;
};

// Bypassing suspends a block, and a suspended block puts out no more MIDI. While the rackspace
// plays, the suspension therefore has to wait for one more block that carries the reset, and the
// test dispatches until it has happened.
TEST (MidiBlocksInRackspace, BypassingAPlayingMidiInLetsItsResetOutFirst)
{
    RackSpaceManager::createInstance();
    ASSERT_TRUE (test::NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
    Announcements announcements;

    {
        // The inner scope destroys the rackspace, and the counter its graph owns, before the audio
        // device is closed.
        RackSpace rackSpace ("Bypass", Globals::getInstance(), OSCServer::getInstance());
        const auto midiInId = rackSpace.getMidiInNodeId();
        auto* midiIn = rackSpace.getGraph().getNodeForId (midiInId)->getProcessor();
        auto* counter = new AllNotesOffCounter();
        const auto counterId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (counter))->nodeId;
        ASSERT_TRUE (rackSpace.addConnection (midiInId, AudioProcessorGraph::midiChannelIndex, counterId, AudioProcessorGraph::midiChannelIndex));
        rackSpace.getGraph().buildRenderingSequence();
        rackSpace.activate();
        // Blocks must really be running here, or the bypass would take the immediate path tested
        // further down.
        ASSERT_TRUE (test::NullAudioDeviceType::waitForBlocks (5));

        rackSpace.setNodeBypassed (midiInId, true);
        ASSERT_TRUE (test::dispatchUntil ([&] { return midiIn->isSuspended() && announcements.heard.contains (MSG_PLUGIN_BYPASS_CHANGED); }));
        EXPECT_EQ (counter->count.load(), 16) << "the reset's all notes off, one per channel, went out in the last block";

        rackSpace.setNodeBypassed (midiInId, false);
        EXPECT_FALSE (midiIn->isSuspended());

        // A rackspace that is not playing has no next block: the bypass takes at once.
        rackSpace.deactivate (true, false);
        // Forgets the announcement already heard, which would otherwise satisfy the last wait at
        // once.
        announcements.heard.clear();
        rackSpace.setNodeBypassed (midiInId, true);
        // Checked before any dispatching, which shows that the suspension did not wait for a block
        // or the message loop.
        EXPECT_TRUE (midiIn->isSuspended());
        EXPECT_TRUE (test::dispatchUntil ([&] { return announcements.heard.contains (MSG_PLUGIN_BYPASS_CHANGED); }));
    }

    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
}

struct ShowWithMidiOut : ::testing::Test
{
    ShowWithMidiOut()
    {
        test::addMidiOutput (output);
        show.createNewRackSpace (true);
        auto* rackSpace = show.getRackSpace (show.getNumRackSpaces() - 1);
        rackSpace->addNode (std::make_unique<MIDIMessageSender> (output, Globals::getInstance()));
        // Counts the resets in place of carrying them out, so a quick second panic leaves the real
        // device alone.
        show.resetAudioDevice = [this] { ++deviceResets; };
    }

    ~ShowWithMidiOut() override { show.removeAllRackSpaces (true); }

    juce::String takeSent() { return sent.takeNew(); }

    RackSpaceManager& show = RackSpaceManager::createInstance();
    // The random suffix gives each test its own output, because the watcher starts at message 0
    // and would also report what an earlier test had sent to the same name.
    juce::String output = "Panic" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    test::OutputWatcher sent { output };
    int deviceResets = 0;
};

// The argument is the time of the press in milliseconds. Each press is measured from the one
// before, not from the first of the series: 10800 is 800 ms after the first but 400 ms after the
// second, so it resets the device again. 11400 comes 600 ms after its predecessor and is an
// ordinary MIDI reset.
TEST_F (ShowWithMidiOut, PanicResetsTheMidiBlocksAndTwiceQuicklyTheAudioDevice)
{
    show.panic (10000.0);
    EXPECT_EQ (takeSent(), "B0 7B 00");
    EXPECT_EQ (deviceResets, 0);

    show.panic (10400.0);
    EXPECT_EQ (deviceResets, 1) << "a second press within 500 ms";
    EXPECT_EQ (takeSent(), "") << "and no MIDI reset then";

    show.panic (10800.0);
    EXPECT_EQ (deviceResets, 2) << "three presses 400 ms apart reset the device twice";

    show.panic (11400.0);
    EXPECT_EQ (deviceResets, 2);
    EXPECT_EQ (takeSent(), "B0 7B 00");
}

TEST_F (ShowWithMidiOut, ChangingTheShowsTransposeEndsTheNotesThatSound)
{
    show.setGlobalTranspose (5, false);
    EXPECT_EQ (takeSent(), "B0 7B 00");
    EXPECT_EQ (show.getGlobalTranspose(), 5);

    // 128 is refused and leaves the 5 in place, while -127 further down is still accepted.
    show.setGlobalTranspose (128, false);
    EXPECT_EQ (takeSent(), "") << "out of range: nothing changes";
    EXPECT_EQ (show.getGlobalTranspose(), 5);

    show.setGlobalTranspose (-127, false);
    EXPECT_EQ (show.getGlobalTranspose(), -127);
    show.setGlobalTranspose (0, false);
}

/** The show of the test process with a MIDI OUT block on its first rackspace. */
struct MidiOutOnAPanel : test::ShowFixture
{
    MidiOutOnAPanel()
    {
        test::addMidiOutput (output);
        sender = new MIDIMessageSender (output, Globals::getInstance());
        // The graph takes ownership here; the raw pointer stays usable as long as the node is in
        // the rackspace.
        senderId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (sender))->nodeId;
    }

    RackSpace& rackSpace = *manager.getRackSpace (0);
    juce::String output = "Panel" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    test::OutputWatcher sent { output };
    MIDIMessageSender* sender = nullptr;
    juce::uint32 senderId = 0;
};

// The bytes follow from the settings: bank 1 and 2 go out as controllers 0 and 32 (hex 20), and
// program 5 as C0 05, with no offset.
TEST_F (MidiOutOnAPanel, ActivationSendsBankAndProgramThenTheWidgetsBoundToTheBlock)
{
    sender->sendBankSelect = true;
    sender->bankMSB = 1;
    sender->bankLSB = 2;
    sender->sendProgramChange = true;
    sender->programToSend = 5;

    auto& knob = test::addWidget (rackSpace);
    knob.setNodeId ((int) senderId);
    // Controller parameters follow one another from the first, so adding 7 binds the knob to
    // controller 7.
    knob.setParamIndex (MIDIMessageSender::firstControllerParameter + 7);
    // Widget values run from 0 to 1: 64 / 127 arrives as controller value 64, hex 40.
    knob.setWidgetValue ({}, 64.0f / 127.0f);
    test::runPendingMessages();
    // Taking the knob's message here also moves the watcher past it, so the B0 07 40 expected
    // after activation can only be a second sending.
    EXPECT_EQ (sent.takeNew(), "B0 07 40") << "the knob sets controller 7";

    rackSpace.activate();
    EXPECT_EQ (sent.takeNew(), "B0 00 01, B0 20 02, C0 05, B0 07 40")
        << "the external instrument gets its sound first, then the controller values of the panel";
    rackSpace.deactivate (true, false);
}

} // namespace
} // namespace vux
