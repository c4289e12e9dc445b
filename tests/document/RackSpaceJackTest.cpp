// End to end against a real JACK server: a tone that a JACK client of the test plays into
// the program's JACK inputs comes back from the program's JACK outputs through a rackspace
// whose gain block is at +6 dB, at that level; deactivating fades it out and removes the
// player; an LV2 piano whose notes were ended as its rackspace was left does not go on with
// their release when the rackspace is played again. The test's client has a unique name and
// is chosen as the program's audio device, so the program's ports are wired to it and to
// nothing another test owns. The server is the one the test run shares, or one of the
// test's own when none runs.
#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "engine/RenderingSequence.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "internal/midi/MidiBlockTestSupport.h"
#include "midi/MIDIControlListener.h"
#include "plugins/HostedPluginSupport.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace vux
{
namespace
{
using test::dispatchUntil;

constexpr float toneAmplitude = 0.25f;

/** Measures the loudest sample of the next quarter second or so. */
std::pair<float, float> measure (test::JackTestClient& client)
{
    client.resetMeasurements();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    return { client.getPeak (0), client.getPeak (1) };
}

/** Opens the test's client (on the shared server, or on one of the test's own when none
    runs) and makes it the program's audio device. The client comes first: the program takes
    it as its device. Empty on success, else what failed. */
juce::String openAsTheProgramsDevice (test::PrivateJackServer& ownServer, test::JackTestClient& client,
                                      const std::function<bool()>& openClient)
{
    if (! openClient())
    {
        if (! ownServer.start())
            return "no server: " + ownServer.getStartFailure();

        if (! openClient())
            return "the client does not open";
    }

    RackSpaceManager::createInstance();
    return client.becomeAudioDeviceOf (Globals::getInstance().getAudioDeviceManager());
}

TEST (RackSpaceOnJack, AToneComesBackThroughTheGainBlockAtItsLevel)
{
    test::PrivateJackServer ownServer;
    test::JackTestClient client;
    ASSERT_EQ (openAsTheProgramsDevice (ownServer, client, [&] { return client.open (toneAmplitude); }), juce::String());
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();

    auto rackSpace = std::make_unique<RackSpace> ("Through", Globals::getInstance(), OSCServer::getInstance());
    rackSpace->maxDeactivationTime = 0.3f;
    auto& graph = rackSpace->getGraph();
    auto gainOwner = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    gainOwner->setParameterValue (GainControlAudioProcessor::gainParameter, 1.0f);
    const auto gainId = rackSpace->addNode (std::move (gainOwner))->nodeId;

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.addConnection (rackSpace->getAudioInputNodeId(), ch, gainId, ch));
        ASSERT_TRUE (graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch));
    }

    graph.buildRenderingSequence();

    EXPECT_LT (measure (client).first, 1.0e-6f) << "nothing is heard before the rackspace is active";

    rackSpace->activate();
    const auto expected = toneAmplitude * GainLaw::maxGain;
    ASSERT_TRUE (dispatchUntil ([&] { return measure (client).first > expected * 0.95f; }));

    const auto [left, right] = measure (client);
    EXPECT_NEAR (left, expected, expected * 0.02f);
    EXPECT_NEAR (right, expected, expected * 0.02f);

    rackSpace->deactivate (false, false);
    ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }));
    EXPECT_LT (measure (client).first, 1.0e-6f) << "faded out and removed";

    rackSpace.reset();
    deviceManager.closeAudioDevice();
}

TEST (RackSpaceOnJack, AnImpulseThroughAnLV2LimiterAndStraightBesideItArrivesAtTheSameSample)
{
    // A click every quarter second, played into both of the program's inputs.
    constexpr int loopLength = 12000;
    juce::AudioBuffer<float> clicks (1, loopLength);
    clicks.clear();
    clicks.setSample (0, 0, 0.5f);

    test::PrivateJackServer ownServer;
    test::JackTestClient client;
    ASSERT_EQ (openAsTheProgramsDevice (ownServer, client, [&] { return client.openPlaying (clicks); }), juce::String());
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();

    auto rackSpace = std::make_unique<RackSpace> ("Limited", Globals::getInstance(), OSCServer::getInstance());
    rackSpace->maxDeactivationTime = 0.3f;
    const auto limiterId = test::addLv2Block (*rackSpace, "http://plugin.org.uk/swh-plugins/fastLookaheadLimiter");

    if (limiterId == 0)
    {
        rackSpace.reset();
        deviceManager.closeAudioDevice();
        GTEST_SKIP() << "swh-lv2 is not installed";
    }

    // Input 0 through the limiter into output 0, and straight into output 1, once the output
    // block has the device's two channels.
    auto& graph = rackSpace->getGraph();
    const auto in = rackSpace->getAudioInputNodeId(), out = rackSpace->getAudioOutputNodeId();
    ASSERT_TRUE (dispatchUntil ([&] { return graph.getNodeForId (out)->getProcessor()->getTotalNumInputChannels() >= 2
                                          && graph.getNodeForId (in)->getProcessor()->getTotalNumOutputChannels() >= 1; }, 10000))
        << "the output block has " << graph.getNodeForId (out)->getProcessor()->getTotalNumInputChannels() << " channels";
    ASSERT_TRUE (graph.addConnection (in, 0, limiterId, 0));
    ASSERT_TRUE (graph.addConnection (limiterId, 0, out, 0));
    ASSERT_TRUE (graph.addConnection (in, 0, out, 1));
    graph.buildRenderingSequence();
    rackSpace->activate();

    const auto arrivedOnBoth = [&]
    {
        client.resetMeasurements();
        return dispatchUntil ([&] { return client.getArrivalFrame (0) >= 0 && client.getArrivalFrame (1) >= 0; }, 2000);
    };

    ASSERT_TRUE (dispatchUntil (arrivedOnBoth));
    EXPECT_GT (graph.getNodeForId (limiterId)->getProcessor()->getLatencySamples(), 0) << "the limiter looks ahead";

    for (int measurement = 0; measurement < 3; ++measurement)
    {
        ASSERT_TRUE (arrivedOnBoth());

        // Both arrivals may come from neighbouring clicks when the count started between them.
        auto apart = (client.getArrivalFrame (0) - client.getArrivalFrame (1)) % loopLength;
        apart = apart > loopLength / 2 ? apart - loopLength : apart < -loopLength / 2 ? apart + loopLength : apart;
        EXPECT_EQ (apart, 0) << "frames by which the limiter's path comes later";
    }

    rackSpace->deactivate (false, false);
    ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }));
    rackSpace.reset();
    deviceManager.closeAudioDevice();
}

/** A rackspace whose MIDI In block listens to a virtual keyboard and plays the MDA ePiano,
    with its longest release, on the test client's inputs; it fades quickly when it is
    left. Each test starts with the rackspace active and two keys sounding. */
struct RevisitedPianoOnJack : ::testing::Test
{
    static constexpr float soundsAbove = 0.003f;    // -50 dBFS RMS
    static constexpr float silentBelow = 0.0001f;   // -80 dBFS RMS

    void SetUp() override
    {
        if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
            GTEST_SKIP() << "mda-lv2 is not installed";

        ASSERT_EQ (openAsTheProgramsDevice (ownServer, client, [&] { return client.open(); }), juce::String());
        deviceManager().addMidiInputCallback ({}, &Globals::getInstance().getMidiControlListener());
        deviceOpened = true;

        test::addMidiInput (keyboard);
        rackSpace = std::make_unique<RackSpace> ("Piano", Globals::getInstance(), OSCServer::getInstance());
        rackSpace->maxDeactivationTime = 0.05f;
        rackSpace->setMidiNodeDevice (rackSpace->getMidiInNodeId(), keyboard);
        pianoId = test::addLv2Block (*rackSpace, test::mdaEPiano);
        ASSERT_NE (pianoId, 0u);
        ASSERT_EQ (wire(), juce::String());

        rackSpace->activate();
        send (test::noteOn (1, 48, 127));
        send (test::noteOn (1, 55, 127));
        ASSERT_TRUE (sounds()) << "the keys play";
    }

    void TearDown() override
    {
        if (rackSpace != nullptr)
            rackSpace->deactivate (true, false);

        rackSpace.reset();

        if (deviceOpened)
        {
            deviceManager().removeMidiInputCallback ({}, &Globals::getInstance().getMidiControlListener());
            deviceManager().closeAudioDevice();
        }
    }

    static VuxAudioDeviceManager& deviceManager() { return Globals::getInstance().getAudioDeviceManager(); }

    juce::AudioProcessorParameter* releaseParameter() const
    {
        for (auto* parameter : rackSpace->getGraph().getNodeForId (pianoId)->getProcessor()->getParameters())
            if (parameter->getName (64) == "Envelope Release")
                return parameter;

        return nullptr;
    }

    /** Empty when the piano plays on the outputs, else what failed. */
    juce::String wire()
    {
        if (auto* release = releaseParameter())
            release->setValueNotifyingHost (1.0f);
        else
            return "no release parameter";

        constexpr auto midi = AudioProcessorGraph::midiChannelIndex;

        if (! rackSpace->addConnection (rackSpace->getMidiInNodeId(), midi, pianoId, midi))
            return "no MIDI connection";

        for (int ch = 0; ch < 2; ++ch)
            if (! rackSpace->addConnection (pianoId, ch, rackSpace->getAudioOutputNodeId(), ch))
                return "no audio connection";

        rackSpace->getGraph().buildRenderingSequence();
        return {};
    }

    void send (const juce::MidiMessage& message) const
    {
        EXPECT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput (keyboard, message));
    }

    /** Leaves the rackspace with the keys down: the block ends both notes and the output
        fades at once, while the piano's release rings on unheard; the rackspace stops once
        it is over. The keys come up while it is away; then it is played again. */
    void leaveUntilStoppedAndReturn()
    {
        rackSpace->deactivate (false, false);
        ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }, 10000));
        send (test::noteOff (1, 48));
        send (test::noteOff (1, 55));
        rackSpace->activate();
    }

    bool sounds() { return dispatchUntil ([&] { return client.measureRms (100) > soundsAbove; }, 5000); }

    test::PrivateJackServer ownServer;
    test::JackTestClient client;
    bool deviceOpened = false;
    const juce::String keyboard { "Piano keys" };
    std::unique_ptr<RackSpace> rackSpace;
    juce::uint32 pianoId = 0;
};

TEST_F (RevisitedPianoOnJack, ItStartsSilentWithoutTheReleaseOfNotesEndedAsItWasLeft)
{
    leaveUntilStoppedAndReturn();
    EXPECT_LT (client.measureRms (200), silentBelow) << "the first blocks after the return are silent";

    ASSERT_NE (releaseParameter(), nullptr);
    EXPECT_EQ (releaseParameter()->getValue(), 1.0f) << "the piano keeps its settings";
    send (test::noteOn (1, 60, 127));
    EXPECT_TRUE (sounds()) << "and a new key plays";
    send (test::noteOff (1, 60));
}

TEST_F (RevisitedPianoOnJack, NeitherAPluginWithLatencyNorThePathLinedUpBesideItKeepsTheOldSound)
{
    // The piano through a look-ahead limiter on the left, straight on the right: the graph
    // delays the right by the limiter's latency.
    const auto limiterId = test::addLv2Block (*rackSpace, "http://plugin.org.uk/swh-plugins/fastLookaheadLimiter");

    if (limiterId == 0)
        GTEST_SKIP() << "swh-lv2 is not installed";

    const auto out = rackSpace->getAudioOutputNodeId();
    ASSERT_TRUE (rackSpace->getGraph().removeConnection (pianoId, 0, out, 0));
    ASSERT_TRUE (rackSpace->addConnection (pianoId, 0, limiterId, 0));
    ASSERT_TRUE (rackSpace->addConnection (limiterId, 0, out, 0));
    rackSpace->getGraph().buildRenderingSequence();
    ASSERT_TRUE (dispatchUntil ([&] { return rackSpace->getGraph().getRenderingSequence()->describe().joinIntoString (" ").contains ("delay"); }, 5000))
        << rackSpace->getGraph().getRenderingSequence()->describe().joinIntoString (", ");

    leaveUntilStoppedAndReturn();
    EXPECT_LT (client.measureRms (200), silentBelow) << "the first blocks after the return are silent";
}

TEST_F (RevisitedPianoOnJack, WithPatchPersistHeldNotesGoOnThroughAQuickReturn)
{
    // The rackspace is off again at once; its patch persist setting is read as it is left.
    rackSpace->usePatchPersist = true;
    rackSpace->deactivate (false, false);
    EXPECT_GT (client.measureRms (300), soundsAbove) << "the held notes sound on while the rackspace is away";

    rackSpace->activate();
    EXPECT_GT (client.measureRms (100), soundsAbove) << "and still when it is back";
    send (test::noteOff (1, 48));
    send (test::noteOff (1, 55));
}

TEST_F (RevisitedPianoOnJack, WithPatchPersistTheKeysReleasedWhileAwayEndTheNotesThereBeforeItStops)
{
    rackSpace->usePatchPersist = true;
    rackSpace->deactivate (false, false);
    EXPECT_GT (client.measureRms (300), soundsAbove) << "the held notes sound on while the rackspace is away";
    EXPECT_TRUE (rackSpace->isPlayerRegistered());

    // The releases reach the rackspace that played the notes, though it no longer listens.
    send (test::noteOff (1, 48));
    send (test::noteOff (1, 55));
    ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }, 10000)) << "it stops once the piano is quiet";

    rackSpace->activate();
    EXPECT_LT (client.measureRms (200), silentBelow) << "and comes back silent";
}

} // namespace
} // namespace vux
