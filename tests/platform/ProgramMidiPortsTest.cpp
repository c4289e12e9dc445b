// The program's own MIDI input and output, reached by another program: on a JACK server of
// the test's own, by a JACK client of the test; on the system's sequencer where the machine
// has one.
#include "platform/MidiDevices.h"
#include "support/JackMidiTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"
#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vux
{
namespace
{
// Sends MIDI both ways between the program's ports and an independent client, and compares the raw
// bytes that arrive. In the JACK tests the server comes first, then the test's client and the
// program's ports, since both connect to it. Arrival is awaited, not assumed, and where something
// must not arrive, a later message that does arrive marks the point at which to look. The
// remaining tests check the message filter by itself and the port lists on machines with and
// without a sequencer.
const juce::String jackInput = juce::String (ProgramMidiPorts::jackClientName) + ":" + ProgramMidiPorts::inputName;
const juce::String jackOutput = juce::String (ProgramMidiPorts::jackClientName) + ":" + ProgramMidiPorts::outputName;

// Asks for read and write access, not mere existence. The two sequencer tests skip on opposite
// answers, so a given machine runs one of them.
bool machineHasSequencer()
{
    return ::access ("/dev/snd/seq", R_OK | W_OK) == 0;
}

/** Keeps what arrives, named by its device. */
struct Recorder final : public MidiInputCallback
{
    // Stores a line such as "Vuxstage MIDI In: 90 3c 64", so one comparison covers both the device
    // name and the bytes. The lock lets a message arrive on another thread while the test is
    // polling.
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        received.add (deviceName + ": " + juce::String::toHexString (message.getRawData(), message.getRawDataSize()));
    }

    juce::StringArray get() const
    {
        const juce::ScopedLock sl (lock);
        // The copy is made while the lock is held, so the caller can examine it while more
        // messages come in.
        return received;
    }

    juce::CriticalSection lock;
    juce::StringArray received;
};

using test::StandardErrorCapture;

bool waitFor (std::function<bool()> condition)
{
    return test::dispatchUntil (std::move (condition), 5000);
}

class ProgramMidiPortsOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
        // server, a client and open ports.
        ASSERT_TRUE (server.start()) << server.getStartFailure();
        ASSERT_TRUE (other.open());
        ASSERT_TRUE (devices.getProgramPorts().openJackPorts());
    }

    // Members are destroyed in reverse order, so the devices and the client go before the server
    // they are connected to.
    test::PrivateJackServer server;
    test::JackMidiTestClient other;
    MidiDevices devices;
};

TEST_F (ProgramMidiPortsOnJack, AreListedAmongTheDevicesAndOnTheServer)
{
    EXPECT_TRUE (devices.getInputNames().contains (ProgramMidiPorts::inputName)) << devices.getInputNames().joinIntoString (", ");
    EXPECT_TRUE (devices.getOutputNames().contains (ProgramMidiPorts::outputName)) << devices.getOutputNames().joinIntoString (", ");
    EXPECT_FALSE (devices.getInputNames().contains (ProgramMidiPorts::outputName)) << "each is listed once, in its direction";
    EXPECT_FALSE (devices.getOutputNames().contains (ProgramMidiPorts::inputName));

    const auto ports = server.listPorts();
    EXPECT_TRUE (ports.contains (jackInput)) << ports.joinIntoString ("\n");
    EXPECT_TRUE (ports.contains (jackOutput)) << ports.joinIntoString ("\n");

    // Asking again neither adds a second client nor fails.
    EXPECT_TRUE (devices.getProgramPorts().openJackPorts());
    // Comparing the whole list would also reveal a second client registered under a slightly
    // different name.
    EXPECT_EQ (server.listPorts(), ports);
}

TEST_F (ProgramMidiPortsOnJack, WhatAnotherClientPlaysArrivesNamedAsTheInputOnlyWhileItIsOpen)
{
    ASSERT_TRUE (other.connectOutputTo (jackInput));

    // Declared before the connections and so destroyed after them: a connection still open at the
    // end of the test has a live receiver.
    Recorder first, second;
    auto connection = devices.openInput (ProgramMidiPorts::inputName, first);
    ASSERT_NE (connection, nullptr);
    // Opening the same input twice gives two independent receivers, and each is to get every
    // message.
    auto another = devices.openInput (ProgramMidiPorts::inputName, second);
    ASSERT_NE (another, nullptr);

    other.send ({ 0x90, 0x3c, 0x64 });
    other.send ({ 0x80, 0x3c, 0x00 });
    const juce::StringArray both { "Vuxstage MIDI In: 90 3c 64", "Vuxstage MIDI In: 80 3c 00" };
    EXPECT_TRUE (waitFor ([&] { return first.get().size() >= 2 && second.get().size() >= 2; }));
    EXPECT_EQ (first.get(), both);
    EXPECT_EQ (second.get(), both);

    // A system exclusive message comes whole; events that are no whole message do not come.
    other.send ({ 0x3c, 0x64 });
    other.send ({ 0x90, 0x3c });
    // Sent after the two broken events as a marker: once it has arrived they have had their turn,
    // and a count of exactly 3 shows that they were dropped.
    other.send ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 });
    EXPECT_TRUE (waitFor ([&] { return first.get().size() >= 3; }));
    EXPECT_EQ (first.get()[2], "Vuxstage MIDI In: f0 7e 7f 06 01 f7");
    EXPECT_EQ (first.get().size(), 3) << first.get().joinIntoString ("\n");

    // Closed (a port switched off), the input delivers nothing more to that receiver.
    connection.reset();
    other.send ({ 0x90, 0x40, 0x50 });
    // The second receiver is still open, so its fourth message proves that the note came through,
    // while the first receiver stays at 3.
    EXPECT_TRUE (waitFor ([&] { return second.get().size() >= 4; }));
    EXPECT_EQ (second.get()[3], "Vuxstage MIDI In: 90 40 50");
    EXPECT_EQ (first.get().size(), 3);
}

TEST_F (ProgramMidiPortsOnJack, WhatIsSentToTheOutputReachesAnotherClientInOrder)
{
    ASSERT_TRUE (other.connectInputFrom (jackOutput));

    auto sink = devices.openOutput (juce::String (ProgramMidiPorts::outputName));
    ASSERT_NE (sink, nullptr);
    EXPECT_EQ (sink->getName(), ProgramMidiPorts::outputName);

    // JUCE counts channels from 1, so channel 1, note 60, velocity 100 is 90 3c 64; the controller
    // on channel 2 below becomes b1 07 63.
    sink->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::controllerEvent (2, 7, 99), 0);
    block.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 10);
    // The events at positions 0 and 10 must come out in that order, after the note sent before the
    // block. Their spacing in time is not checked.
    sink->sendBlockOfMessagesNow (block);

    const juce::StringArray expected { "90 3c 64", "b1 07 63", "80 3c 00" };
    EXPECT_TRUE (waitFor ([&] { return other.getReceived().size() >= 3; }));
    EXPECT_EQ (other.getReceived(), expected);
}

TEST_F (ProgramMidiPortsOnJack, AServerThatGoesTakesThePortsOffTheListsAndTheNextOneGetsThemBack)
{
    Recorder recorder;
    // This connection and the sink are kept through the loss of the server and used again on the
    // next one without being reopened.
    auto connection = devices.openInput (ProgramMidiPorts::inputName, recorder);
    auto sink = devices.openOutput (juce::String (ProgramMidiPorts::outputName));
    ASSERT_NE (sink, nullptr);

    server.stop();
    // The program learns of the loss some time after the server stops, hence the wait.
    EXPECT_TRUE (waitFor ([&] { return ! devices.getProgramPorts().isOnJack(); }));
    other.close();

    // With a sequencer the same names may still be listed from there, so their absence can be
    // checked only without one.
    if (! machineHasSequencer())
    {
        EXPECT_FALSE (devices.getInputNames().contains (ProgramMidiPorts::inputName));
        EXPECT_FALSE (devices.getOutputNames().contains (ProgramMidiPorts::outputName));
    }

    // A sink kept from before sends into nothing, harmlessly.
    sink->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    test::PrivateJackServer next;
    ASSERT_TRUE (next.start()) << next.getStartFailure();
    ASSERT_TRUE (devices.getProgramPorts().openJackPorts());
    EXPECT_TRUE (next.listPorts().contains (jackInput));

    // A new client is needed because the fixture's one belonged to the server that stopped.
    test::JackMidiTestClient player;
    ASSERT_TRUE (player.open());
    ASSERT_TRUE (player.connectOutputTo (jackInput));
    ASSERT_TRUE (player.connectInputFrom (jackOutput));

    // The note sent while there was no server is not played late.
    sink->sendMessageNow (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0));
    EXPECT_TRUE (waitFor ([&] { return player.getReceived().size() >= 1; }));
    // A note-on held back from the time without a server would come first, as 90 3c 64, and fail
    // this exact comparison.
    EXPECT_EQ (player.getReceived(), juce::StringArray { "80 3c 00" });

    player.send ({ 0x90, 0x3c, 0x64 });
    EXPECT_TRUE (waitFor ([&] { return recorder.get().size() >= 1; }));
    // The recorder was attached before the first server went, so this shows that its old
    // connection works again.
    EXPECT_EQ (recorder.get(), juce::StringArray { "Vuxstage MIDI In: 90 3c 64" });

    devices.getProgramPorts().closeJackPorts();
    EXPECT_TRUE (waitFor ([&] { return ! next.listPorts().contains (jackInput); })) << "closing takes the client off the server";
}

//==============================================================================
TEST (JackMidiEvents, OnlyWholeMessagesPass)
{
    struct Case
    {
        std::vector<juce::uint8> bytes;
        bool passes;
    };

    // The status byte sets the length, and for channel messages the channel in its low half makes
    // no difference: d3 takes one data byte just as d0 would. Data bytes must stay below 80, which
    // is why 90 3c 90 fails despite having the right length.
    const Case cases[] = {
        { { 0x90, 0x3c, 0x64 }, true },          // note-on
        { { 0x8f, 0x00, 0x00 }, true },          // note-off, channel 16
        { { 0xc0, 0x05 }, true },                // program change: two bytes
        { { 0xd3, 0x40 }, true },                // channel pressure
        { { 0xe0, 0x00, 0x40 }, true },          // pitch bend
        { { 0xf8 }, true },                      // clock
        { { 0xf2, 0x10, 0x20 }, true },          // song position
        { { 0xf3, 0x01 }, true },                // song select
        { { 0xf0, 0x7e, 0x7f, 0xf7 }, true },    // system exclusive
        { { 0xf0, 0xf7 }, true },
        { {}, false },
        { { 0x3c, 0x64 }, false },               // no status byte
        { { 0x90, 0x3c }, false },               // a byte short
        { { 0x90, 0x3c, 0x64, 0x00 }, false },   // a byte over
        { { 0xc0, 0x05, 0x06 }, false },
        { { 0x90, 0x3c, 0x90 }, false },         // a status byte among the data
        { { 0xf0, 0x7e, 0x7f }, false },         // system exclusive without its end
        { { 0xf0, 0x7e, 0x90, 0xf7 }, false },
        { { 0xf7 }, false },
        { { 0xf8, 0x00 }, false },
    };

    // For the empty case data() may be null, so the size has to be looked at before any byte is
    // read.
    for (const auto& c : cases)
        EXPECT_EQ (JackMidiPorts::isCompleteMessage (c.bytes.data(), c.bytes.size()), c.passes)
            << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
}

TEST (ProgramMidiPorts, WithoutSequencerOrJackThereAreNoneAndNothingIsWrittenToStandardError)
{
    if (machineHasSequencer())
        GTEST_SKIP() << "this machine has a sequencer";

    // Starts before the devices are created, so anything printed while setting them up counts as
    // well.
    StandardErrorCapture standardError;
    MidiDevices devices;
    devices.getProgramPorts().openSequencerPorts();

    EXPECT_FALSE (devices.getProgramPorts().exist());
    EXPECT_EQ (devices.getInputNames(), juce::StringArray());
    EXPECT_EQ (devices.getOutputNames(), juce::StringArray());

    Recorder recorder;
    // Asking for a port that does not exist gives a null result, for inputs and outputs, by name
    // or by number.
    EXPECT_EQ (devices.openInput (ProgramMidiPorts::inputName, recorder), nullptr);
    EXPECT_EQ (devices.openOutput (juce::String (ProgramMidiPorts::outputName)), nullptr);
    EXPECT_EQ (devices.openOutput (0), nullptr);

    // The device watcher lists the devices every few seconds: not a line each time.
    EXPECT_EQ (standardError.take(), juce::String());
}

TEST (ProgramMidiPortsOnSequencer, AreListedOnceInTheirDirection)
{
    if (! machineHasSequencer())
        GTEST_SKIP() << "this machine has no MIDI sequencer (/dev/snd/seq)";

    MidiDevices devices;
    devices.getProgramPorts().openSequencerPorts();
    ASSERT_TRUE (devices.getProgramPorts().isOnSequencer());

    const auto inputs = devices.getInputNames();
    const auto outputs = devices.getOutputNames();
    // Counts instead of using contains, which would be satisfied by a port listed twice.
    EXPECT_EQ (std::count (inputs.begin(), inputs.end(), juce::String (ProgramMidiPorts::inputName)), 1) << inputs.joinIntoString (", ");
    EXPECT_FALSE (inputs.contains (ProgramMidiPorts::outputName)) << inputs.joinIntoString (", ");
    EXPECT_EQ (std::count (outputs.begin(), outputs.end(), juce::String (ProgramMidiPorts::outputName)), 1) << outputs.joinIntoString (", ");
    EXPECT_FALSE (outputs.contains (ProgramMidiPorts::inputName)) << outputs.joinIntoString (", ");
}

} // namespace
} // namespace vux
