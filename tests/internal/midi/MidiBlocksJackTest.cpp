// End to end on the JACK server: a key on a MIDI device plays the MDA ePiano of a rackspace
// through its MIDI In block and a MIDI filter, heard at the program's JACK outputs (through
// a JACK client of the test, chosen as the program's audio device).
#include "MidiBlockTestSupport.h"

#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "plugins/HostedPluginSupport.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

namespace vux
{
namespace
{
constexpr float soundsAbove = 0.01f;      // -40 dBFS RMS
constexpr float silentBelow = 0.0001f;    // -80 dBFS RMS

TEST (MidiBlocksOnJack, AKeyPlaysTheEPianoThroughTheMidiInAndFilterBlocks)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::PrivateJackServer ownServer;
    test::JackTestClient client;

    if (! client.open())
    {
        ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
        ASSERT_TRUE (client.open());
    }

    RackSpaceManager::createInstance();
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    ASSERT_EQ (client.becomeAudioDeviceOf (deviceManager), juce::String());

    // The device's messages reach the blocks through the MIDI control listener, as at start-up.
    auto& listener = Globals::getInstance().getMidiControlListener();
    deviceManager.addMidiInputCallback ({}, &listener);

    juce::LV2PluginFormat lv2;
    const auto ePiano = test::scanOne (lv2, test::mdaEPiano);
    ASSERT_TRUE (ePiano.has_value());

    const juce::String keys ("Keys");
    test::addMidiInput (keys);

    {
        RackSpace rackSpace ("Piano");
        const auto midiInId = rackSpace.getMidiInNodeId();
        rackSpace.setMidiNodeDevice (midiInId, keys);
        auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (rackSpace.getGraph().getNodeForId (midiInId)->getProcessor());
        ASSERT_NE (midiIn, nullptr);

        auto* filter = new MidiFilterProcessor();
        const auto filterId = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (filter))->nodeId;
        const auto pianoId = rackSpace.addPluginFromDescription (&*ePiano, 0);
        ASSERT_NE (pianoId, RackSpace::invalidNodeId);

        constexpr auto midi = AudioProcessorGraph::midiChannelIndex;
        ASSERT_TRUE (rackSpace.addConnection (midiInId, midi, filterId, midi));
        ASSERT_TRUE (rackSpace.addConnection (filterId, midi, pianoId, midi));

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (rackSpace.addConnection (pianoId, ch, rackSpace.getAudioOutputNodeId(), ch));

        rackSpace.getGraph().buildRenderingSequence();
        rackSpace.activate();
        ASSERT_TRUE (midiIn->isMidiInputConnected());
        EXPECT_LT (client.measureRms(), silentBelow) << "silent before any key";

        const auto play = [&] (int channel)
        {
            EXPECT_TRUE (MidiDevices::getInstance().sendFromVirtualInput (keys, test::noteOn (channel, 60, 100)));
            const auto sounded = test::dispatchUntil ([&] { return client.measureRms (100) > soundsAbove; }, 3000);
            EXPECT_TRUE (MidiDevices::getInstance().sendFromVirtualInput (keys, test::noteOff (channel, 60)));
            EXPECT_TRUE (test::dispatchUntil ([&] { return client.measureRms (200) < silentBelow; }, 20000))
                << "the note dies after its note-off";
            return sounded;
        };

        EXPECT_TRUE (play (1)) << "C3 on channel 1 sounds";

        midiIn->setParameterValue (2, 0.0f);   // Channel3Output: Off
        EXPECT_EQ (midiIn->getParameterValueText (2), "Off");
        EXPECT_FALSE (play (3)) << "channel 3 is off";

        filter->setParameterValue (MidiFilterProcessor::noteOnEntry, 0.7f);
        EXPECT_FALSE (play (1)) << "the filter blocks note-ons";

        filter->setParameterValue (MidiFilterProcessor::noteOnEntry, 0.3f);
        EXPECT_TRUE (play (1)) << "and lets them through again";

        rackSpace.deactivate (true, false);
    }

    deviceManager.removeMidiInputCallback ({}, &listener);
    deviceManager.closeAudioDevice();
}

} // namespace
} // namespace vux
