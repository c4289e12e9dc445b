// MIDI input as it reaches the program: injected on named virtual ports, exactly as a
// device would send it, through the device manager's single entry point.
#include "app/VuxAudioDeviceManager.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** A MIDI input callback that keeps what it was given. */
class RecordingCallback final : public MidiInputCallback
{
public:
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override
    {
        received.add (deviceName + ": " + juce::String::toHexString (message.getRawData(), message.getRawDataSize()));
    }

    juce::StringArray received;
};

// Builds the same text that RecordingCallback stores, which is how arrives recognises a message.
// The two formats must change together.
juce::String describe (const juce::String& device, const juce::MidiMessage& message)
{
    return device + ": " + juce::String::toHexString (message.getRawData(), message.getRawDataSize());
}

// Gives each test three enabled virtual ports and one callback that listens to all of them. The
// tests change the manager's settings, send through arrives, and see from its result whether the
// message got past the manager.
class DeviceManagerMidi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Keys" and "keys" differ only in letter case, for the tests that names are compared
        // exactly.
        for (const auto* name : { "Keys", "keys", "Pads" })
        {
            // The port has to exist before it is enabled: enabling an unknown name has no effect,
            // as OnlyEnabledInputsDeliver shows.
            devices.addVirtualInput (name);
            manager.setMidiInputEnabled (name, true);
        }

        // An empty device name registers the callback for all devices.
        manager.addMidiInputCallback ({}, &everything);
    }

    /** Sends from the virtual port and reports whether the all-devices callback got it. */
    bool arrives (const juce::String& device, const juce::MidiMessage& message)
    {
        // Cleared first, so that an equal message from an earlier call cannot count as this one.
        // The result is read straight after sending, without running a message loop, so delivery
        // has to happen within the send call.
        everything.received.clear();
        devices.sendFromVirtualInput (device, message);
        return everything.received.contains (describe (device, message));
    }

    // The manager is built on this object, so it is declared after it and, as members are
    // destroyed in reverse, goes away before it.
    MidiDevices devices;
    VuxAudioDeviceManager manager { devices };
    RecordingCallback everything;
};

TEST_F (DeviceManagerMidi, ProgramChangeFilterLetsOnlyAllowedDevicesSwitch)
{
    manager.setAcceptAnyProgramChange (false);
    manager.addAllowedProgramChangeDevice ("Keys");

    struct Case { const char* device; juce::MidiMessage message; bool passes; const char* why; };
    // Bank select, controllers 0 and 32, is filtered together with program changes because it
    // chooses the bank that a program change then picks from. Volume, controller 7, and notes pass
    // from a device that is not on the list.
    const Case cases[] {
        { "Keys", juce::MidiMessage::programChange (1, 5),       true,  "allowed device" },
        { "keys", juce::MidiMessage::programChange (1, 5),       false, "names compare with letter case" },
        { "Pads", juce::MidiMessage::programChange (16, 5),      false, "not in the list, any channel" },
        { "Pads", juce::MidiMessage::controllerEvent (1, 0, 3),  false, "bank select MSB" },
        { "Pads", juce::MidiMessage::controllerEvent (1, 32, 3), false, "bank select LSB" },
        { "Pads", juce::MidiMessage::controllerEvent (1, 7, 90), true,  "other controllers pass" },
        { "Pads", juce::MidiMessage::noteOn (1, 60, 0.5f),       true,  "notes pass" },
        { "Keys", juce::MidiMessage::controllerEvent (1, 0, 3),  true,  "bank select from the allowed device" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (arrives (c.device, c.message), c.passes) << c.why;
}

TEST_F (DeviceManagerMidi, EmptyAllowedListDropsEveryProgramChangeUnlessAnyIsAccepted)
{
    // An empty list means that no device may switch programs, not that all may. Accepting any
    // program change overrides the list, for bank select too.
    manager.setAcceptAnyProgramChange (false);
    EXPECT_FALSE (arrives ("Keys", juce::MidiMessage::programChange (1, 1)));

    manager.setAcceptAnyProgramChange (true);
    EXPECT_TRUE (arrives ("Pads", juce::MidiMessage::programChange (1, 1)));
    EXPECT_TRUE (arrives ("Pads", juce::MidiMessage::controllerEvent (1, 0, 1)));
}

TEST_F (DeviceManagerMidi, AllowedListAddsOnceAndRemovesExactNames)
{
    manager.addAllowedProgramChangeDevice ("Keys");
    manager.addAllowedProgramChangeDevice ("Keys");
    manager.addAllowedProgramChangeDevice ("keys");
    EXPECT_EQ (manager.getAllowedProgramChangeDevices(), juce::StringArray ({ "Keys", "keys" }));

    // The wrong letter case removes nothing, so "Keys" is still there for the next call to remove,
    // and "keys" stays.
    manager.removeAllowedProgramChangeDevice ("KEYS");
    manager.removeAllowedProgramChangeDevice ("Keys");
    EXPECT_EQ (manager.getAllowedProgramChangeDevices(), juce::StringArray ({ "keys" }));
}

TEST_F (DeviceManagerMidi, ClockAndRealTimeMessagesNeverReachPlainCallbacks)
{
    const juce::MidiMessage realTime[] {
        juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart(), juce::MidiMessage::midiContinue(),
        juce::MidiMessage::midiStop(), juce::MidiMessage (0xfe),
    };

    // Also while no clock callback is installed.
    for (const auto& message : realTime)
        EXPECT_FALSE (arrives ("Keys", message)) << describe ("Keys", message);

    juce::Array<bool> transport;
    int ticks = 0;
    // From here the same five messages are sent again with callbacks installed: they should reach
    // these and still not the plain callback.
    manager.setTransportCallback ([&] (bool running) { transport.add (running); });
    manager.setClockTickCallback ([&] { ++ticks; });

    for (const auto& message : realTime)
        EXPECT_FALSE (arrives ("Keys", message)) << describe ("Keys", message);

    // Start and Continue both report running and Stop reports not running, while the clock tick
    // and Active Sensing add nothing to the list.
    EXPECT_EQ (transport, juce::Array<bool> ({ true, true, false })) << "Start, Continue, Stop";
    EXPECT_EQ (ticks, 1) << "Active Sensing is no clock tick";
}

TEST_F (DeviceManagerMidi, ClockTicksFromADeviceReportTheTempo)
{
    juce::Array<float> tempi;
    manager.setTempoCallback ([&] (float bpm) { tempi.add (bpm); });

    for (int tick = 0; tick < 48; ++tick)
    {
        auto clock = juce::MidiMessage::midiClock();
        // Time stamps are in seconds and MIDI clock has 24 ticks to a quarter note. Ticks 1/48 s
        // apart make a beat of half a second, hence 120 bpm. Setting the stamps by hand keeps the
        // result independent of how fast the loop runs.
        clock.setTimeStamp (50.0 + tick / 48.0);
        devices.sendFromVirtualInput ("Keys", clock);
    }

    // A single entry: 48 ticks at a steady tempo give one report, not one for each tick or beat.
    EXPECT_EQ (tempi, juce::Array<float> ({ 120.0f }));
    EXPECT_FLOAT_EQ (manager.getLastReportedTempo(), 120.0f);
}

TEST_F (DeviceManagerMidi, CallbacksGetTheirDeviceOrAllInOrderOfRegistration)
{
    juce::StringArray order;

    // Several of these write to one shared list, so the entries show the order of calls across
    // callbacks. An entry such as "all<Keys" names the callback first and then the device.
    struct Named final : MidiInputCallback
    {
        Named (juce::String n, juce::StringArray& o) : name (std::move (n)), log (o) {}
        void handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage&) override { log.add (name + "<" + device); }
        juce::String name;
        juce::StringArray& log;
    };

    Named padsOnly ("pads", order), all ("all", order), keysOnly ("keys", order);
    manager.addMidiInputCallback ("Pads", &padsOnly);
    manager.addMidiInputCallback ({}, &all);
    manager.addMidiInputCallback ("Keys", &keysOnly);

    devices.sendFromVirtualInput ("Keys", juce::MidiMessage::noteOn (1, 60, 0.5f));
    devices.sendFromVirtualInput ("Pads", juce::MidiMessage::noteOn (1, 60, 0.5f));
    // Registration went pads, all, keys. A note from "Keys" skips the first and reaches the other
    // two in that order; one from "Pads" reaches pads before all. A callback for one device has no
    // priority over one for all devices.
    EXPECT_EQ (order, juce::StringArray ({ "all<Keys", "keys<Keys", "pads<Pads", "all<Pads" }));

    // Removal names the same device as the registration did, here the empty one, and leaves the
    // other callbacks in place.
    manager.removeMidiInputCallback ({}, &all);
    order.clear();
    devices.sendFromVirtualInput ("Keys", juce::MidiMessage::noteOn (1, 60, 0.5f));
    EXPECT_EQ (order, juce::StringArray ({ "keys<Keys" }));
}

TEST_F (DeviceManagerMidi, OnlyEnabledInputsDeliver)
{
    const auto note = juce::MidiMessage::noteOn (2, 64, 0.25f);
    manager.setMidiInputEnabled ("Pads", false);

    EXPECT_FALSE (manager.isMidiInputEnabled ("Pads"));
    EXPECT_FALSE (arrives ("Pads", note));
    EXPECT_TRUE (arrives ("Keys", note));

    // The callback was not registered again: disabling a port stops its delivery but keeps the
    // registrations.
    manager.setMidiInputEnabled ("Pads", true);
    EXPECT_TRUE (arrives ("Pads", note));

    // An unknown name is not remembered as enabled either.
    manager.setMidiInputEnabled ("No Such Port", true);
    EXPECT_FALSE (manager.isMidiInputEnabled ("No Such Port"));
}

//==============================================================================
// The program's own MIDI ports come onto the JACK server with the audio device and leave it
// with the device.
TEST (DeviceManagerMidiOnJack, TheProgramsOwnPortsFollowTheAudioDevice)
{
    test::PrivateJackServer server;
    ASSERT_TRUE (server.start()) << server.getStartFailure();
    test::JackTestClient client;
    ASSERT_TRUE (client.open());

    MidiDevices devices;
    VuxAudioDeviceManager manager { devices };
    // Held as a reference, so each check below sees the current state of the ports.
    const auto& ports = devices.getProgramPorts();

    EXPECT_FALSE (ports.isOnJack()) << "no device yet, so no ports on the server";

    ASSERT_EQ (client.becomeAudioDeviceOf (manager), juce::String());
    // The ports may appear some time after the device has opened, so the message loop is run until
    // they do.
    EXPECT_TRUE (test::dispatchUntil ([&] { return ports.isOnJack(); }, 5000)) << "the device opened on JACK";
    EXPECT_TRUE (devices.getInputNames().contains (ProgramMidiPorts::inputName));

    // Closed by the user (the Audio page), the device takes the ports along.
    manager.closeAudioDevice();
    EXPECT_TRUE (test::dispatchUntil ([&] { return ! ports.isOnJack(); }, 5000));

    ASSERT_EQ (client.becomeAudioDeviceOf (manager), juce::String());
    EXPECT_TRUE (test::dispatchUntil ([&] { return ports.isOnJack(); }, 5000)) << "and back with the device";

    manager.closeAudioDevice();
    // Checked with no message loop run in between: the ports must be gone by the time
    // closeAudioDevice returns.
    EXPECT_FALSE (ports.isOnJack());
}

} // namespace
} // namespace vux
