// End to end on the JACK server: a key on a MIDI device plays the MDA ePiano of a rackspace
// through its MIDI In block and a MIDI filter, heard at the program's JACK outputs (through
// a JACK client of the test, chosen as the program's audio device); another program playing
// into the program's own JACK MIDI input does the same.
#include "app/Globals.h"
#include "MidiBlockTestSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "plugins/HostedPluginSupport.h"
#include "support/JackMidiTestClient.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

namespace vux
{
namespace
{
constexpr float soundsAbove = 0.01f;      // -40 dBFS RMS
constexpr float silentBelow = 0.0001f;    // -80 dBFS RMS

/** Wires the piano's two outputs to the rackspace's and activates the rackspace. */
bool playOnOutputs (RackSpace& rackSpace, juce::uint32 pianoId)
{
    for (int ch = 0; ch < 2; ++ch)
        if (! rackSpace.addConnection (pianoId, ch, rackSpace.getAudioOutputNodeId(), ch))
            return false;

    rackSpace.getGraph().buildRenderingSequence();
    rackSpace.activate();
    return true;
}

/** Presses a key, waits a while for the piano to sound at the client, releases the key and
    waits for silence; whether it sounded. */
bool soundsWhilePressed (test::JackTestClient& client, const std::function<void()>& press, const std::function<void()>& release)
{
    press();
    const auto sounded = test::dispatchUntil ([&] { return client.measureRms (100) > soundsAbove; }, 3000);
    release();
    EXPECT_TRUE (test::dispatchUntil ([&] { return client.measureRms (200) < silentBelow; }, 20000))
        << "the note dies after its note-off";
    return sounded;
}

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
        RackSpace rackSpace ("Piano", Globals::getInstance(), OSCServer::getInstance());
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

        ASSERT_TRUE (playOnOutputs (rackSpace, pianoId));
        ASSERT_TRUE (midiIn->isMidiInputConnected());
        EXPECT_LT (client.measureRms(), silentBelow) << "silent before any key";

        const auto play = [&] (int channel)
        {
            return soundsWhilePressed (client,
                                       [&] { EXPECT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput (keys, test::noteOn (channel, 60, 100))); },
                                       [&] { EXPECT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput (keys, test::noteOff (channel, 60))); });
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

TEST (MidiBlocksOnJack, AnotherProgramPlaysTheEPianoThroughTheProgramsOwnJackInput)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::PrivateJackServer ownServer;
    ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
    test::JackTestClient client;
    ASSERT_TRUE (client.open());

    RackSpaceManager::createInstance();
    auto& globals = Globals::getInstance();
    auto& deviceManager = globals.getAudioDeviceManager();
    ASSERT_EQ (client.becomeAudioDeviceOf (deviceManager), juce::String());

    // As at start-up: the program's own ports come onto JACK with the device and are opened
    // with the other inputs; their messages reach the blocks through the control listener.
    ASSERT_TRUE (Globals::getInstance().getMidiDevices().getProgramPorts().isOnJack());
    const juce::String ownInput (ProgramMidiPorts::inputName);
    globals.includeMidiDevice (ownInput, true);
    ASSERT_GE (globals.getMidiInputIndex (ownInput), 0) << globals.getMidiInputNames().joinIntoString (", ");
    auto& listener = globals.getMidiControlListener();
    deviceManager.addMidiInputCallback ({}, &listener);

    test::JackMidiTestClient keyboard;
    ASSERT_TRUE (keyboard.open());
    ASSERT_TRUE (keyboard.connectOutputTo (juce::String (ProgramMidiPorts::jackClientName) + ":" + ownInput));

    juce::LV2PluginFormat lv2;
    const auto ePiano = test::scanOne (lv2, test::mdaEPiano);
    ASSERT_TRUE (ePiano.has_value());

    {
        RackSpace rackSpace ("Piano", Globals::getInstance(), OSCServer::getInstance());
        const auto midiInId = rackSpace.getMidiInNodeId();
        rackSpace.setMidiNodeDevice (midiInId, ownInput);
        auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (rackSpace.getGraph().getNodeForId (midiInId)->getProcessor());
        ASSERT_NE (midiIn, nullptr);

        const auto pianoId = rackSpace.addPluginFromDescription (&*ePiano, 0);
        ASSERT_NE (pianoId, RackSpace::invalidNodeId);
        ASSERT_TRUE (rackSpace.addConnection (midiInId, AudioProcessorGraph::midiChannelIndex, pianoId, AudioProcessorGraph::midiChannelIndex));

        ASSERT_TRUE (playOnOutputs (rackSpace, pianoId));
        ASSERT_TRUE (midiIn->isMidiInputConnected());
        EXPECT_LT (client.measureRms(), silentBelow) << "silent before any key";

        const auto play = [&]
        {
            return soundsWhilePressed (client, [&] { keyboard.send ({ 0x90, 60, 100 }); }, [&] { keyboard.send ({ 0x80, 60, 0 }); });
        };

        EXPECT_TRUE (play()) << "C3 from the other program sounds";

        // Switched off on the MIDI ports page, the input plays nothing; switched on, again.
        globals.excludeMidiDevice (ownInput, true);
        EXPECT_FALSE (play()) << "an excluded input is closed";
        globals.includeMidiDevice (ownInput, true);
        EXPECT_TRUE (play()) << "and plays once it is included again";

        rackSpace.deactivate (true, false);
    }

    // The program's own output is a MIDI Out block's device like any other.
    const juce::String ownOutput (ProgramMidiPorts::outputName);
    globals.updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
    ASSERT_GE (globals.getMidiOutputIndex (ownOutput), 0) << globals.getMidiOutputNames().joinIntoString (", ");
    ASSERT_TRUE (keyboard.connectInputFrom (juce::String (ProgramMidiPorts::jackClientName) + ":" + ownOutput));

    {
        MIDIMessageSender midiOut (ownOutput, globals);
        test::processThrough (midiOut, { test::noteOn (1, 64, 90), test::noteOff (1, 64) });
        EXPECT_TRUE (test::dispatchUntil ([&] { return keyboard.getReceived().size() >= 2; }, 3000));
        EXPECT_EQ (keyboard.getReceived(), juce::StringArray ({ "90 40 5a", "80 40 00" }));
    }

    deviceManager.removeMidiInputCallback ({}, &listener);
    deviceManager.closeAudioDevice();
    EXPECT_FALSE (Globals::getInstance().getMidiDevices().getProgramPorts().isOnJack());
}

} // namespace
} // namespace vux
