// The program's JACK device against a real JACK server of the test's own: a device plays
// input k straight to output k, a probe client of the test plays a level
// of its own into each input and listens on each output, and the test patches the ports
// from outside as another program would. Whatever is connected, the device's callback keeps
// all of its channels, is never restarted, and each channel comes out on its own port.
#include "platform/JackDeviceType.h"
#include "support/JackChannelProbe.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace vux
{
namespace
{
constexpr int numPorts = 3;

/** Plays each input to the output of the same number, and keeps what it was given. */
struct StraightThrough : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
        {
            if (ch < numInputs)
                juce::FloatVectorOperations::copy (outputs[ch], inputs[ch], numSamples);
            else
                juce::FloatVectorOperations::fill (outputs[ch], level, numSamples);
        }

        if (numInputs != expectedInputs || numOutputs != expectedOutputs)
            ++blocksWithOtherChannels;

        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        expectedInputs = device->getActiveInputChannels().countNumberOfSetBits();
        expectedOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
        ++starts;
    }

    void audioDeviceStopped() override { ++stops; }

    float level = 0.0f;   // on outputs that have no input of the same number
    std::atomic<int> expectedInputs { 0 }, expectedOutputs { 0 };
    std::atomic<int> blocks { 0 }, blocksWithOtherChannels { 0 }, starts { 0 }, stops { 0 };
};

class JackDeviceTypeOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start()) << server.getStartFailure().toStdString();
        ASSERT_TRUE (probe.open (numPorts));
        type.scanForDevices();
        device.reset (type.createDevice ("system", "system"));
        ASSERT_NE (device, nullptr);
    }

    void TearDown() override
    {
        if (device != nullptr)
            device->close();
    }

    /** Opens the device on these channels, starts it and unplugs it from the server's ports. */
    void openAndStart (int numInputs, int numOutputs)
    {
        juce::BigInteger ins, outs;
        ins.setRange (0, numInputs, true);
        outs.setRange (0, numOutputs, true);
        ASSERT_EQ (device->open (ins, outs, 48000.0, 256), juce::String());
        device->start (&callback);

        for (int port = 1; port <= numPorts; ++port)
        {
            probe.disconnectAll ("Vuxstage:in_" + juce::String (port));
            probe.disconnectAll ("Vuxstage:out_" + juce::String (port));
        }
    }

    /** Makes the probe's links to the device's ports that the masks name (bit k: port k+1)
        and breaks the others. */
    void patch (int inputsMade, int outputsMade) const
    {
        for (int ch = 0; ch < numPorts; ++ch)
        {
            const auto in = "Vuxstage:in_" + juce::String (ch + 1), out = "Vuxstage:out_" + juce::String (ch + 1);

            if ((inputsMade >> ch) & 1)
                EXPECT_TRUE (probe.connect (probe.outputName (ch), in));
            else
                probe.disconnect (probe.outputName (ch), in);

            if ((outputsMade >> ch) & 1)
                EXPECT_TRUE (probe.connect (out, probe.inputName (ch)));
            else
                probe.disconnect (out, probe.inputName (ch));
        }
    }

    /** Waits until each probe input holds its level; a failure lists what they held. */
    ::testing::AssertionResult hears (const std::array<float, numPorts>& levels) const
    {
        const auto all = [&]
        {
            for (int ch = 0; ch < numPorts; ++ch)
                if (! probe.hears (ch, levels[(size_t) ch]))
                    return false;

            return true;
        };

        // The device hears of connection changes on the message loop: once the levels are
        // right they must stay so while it runs on.
        if (test::dispatchUntil (all, 10000))
        {
            const auto end = juce::Time::getMillisecondCounter() + 300;
            test::dispatchUntil ([&] { return ! all() || juce::Time::getMillisecondCounter() > end; });

            if (all())
                return ::testing::AssertionSuccess();
        }

        auto failure = ::testing::AssertionFailure();

        for (int ch = 0; ch < numPorts; ++ch)
        {
            const auto in = "Vuxstage:in_" + juce::String (ch + 1), out = "Vuxstage:out_" + juce::String (ch + 1);
            failure << probe.describeInput (ch) << " (expected " << levels[(size_t) ch] << "); " << in << " from "
                    << probe.connectionsOf (in).joinIntoString (", ") << ", " << out << " to " << probe.connectionsOf (out).joinIntoString (", ") << "\n";
        }

        return failure;
    }

    static float levelOf (int channel) { return test::JackChannelProbe::levelOf (channel); }

    test::PrivateJackServer server { numPorts, numPorts };
    test::JackChannelProbe probe;
    JackDeviceType type;
    std::unique_ptr<juce::AudioIODevice> device;
    StraightThrough callback;
};

TEST_F (JackDeviceTypeOnJack, EachChannelStaysOnItsPortWhateverElseIsConnected)
{
    ASSERT_NO_FATAL_FAILURE (openAndStart (numPorts, numPorts));
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), numPorts);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), numPorts) << "nothing is connected, yet every channel is there";

    struct Patch
    {
        int inputs, outputs;   // bit k: the link to port k+1 is made
    };

    // Every port alone, gaps before, between and after, all and none, in both directions.
    for (const auto p : { Patch { 0b111, 0b111 }, Patch { 0b111, 0b010 }, Patch { 0b111, 0b100 }, Patch { 0b010, 0b111 },
                          Patch { 0b101, 0b101 }, Patch { 0b100, 0b011 }, Patch { 0b000, 0b111 }, Patch { 0b111, 0b000 },
                          Patch { 0b011, 0b110 }, Patch { 0b111, 0b111 } })
    {
        SCOPED_TRACE ("inputs " + juce::String::toHexString (p.inputs) + ", outputs " + juce::String::toHexString (p.outputs));
        patch (p.inputs, p.outputs);

        std::array<float, numPorts> expected {};

        for (int ch = 0; ch < numPorts; ++ch)
            expected[(size_t) ch] = ((p.inputs & p.outputs) >> ch) & 1 ? levelOf (ch) : 0.0f;

        EXPECT_TRUE (hears (expected));
    }

    EXPECT_EQ (callback.blocksWithOtherChannels.load(), 0);
    EXPECT_GT (callback.blocks.load(), 0);
    EXPECT_EQ (callback.starts.load(), 1) << "re-patching restarts nothing the device's user sees";
    EXPECT_EQ (callback.stops.load(), 0);

    device->stop();
    EXPECT_EQ (callback.stops.load(), 1);
}

TEST_F (JackDeviceTypeOnJack, APortThatWasNotAskedForStaysSilentWhenConnected)
{
    callback.level = 0.75f;
    ASSERT_NO_FATAL_FAILURE (openAndStart (1, 2));
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 1);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    // Port 3 out and ports 2, 3 in were not opened: what they carry is nobody's channel.
    patch (0b111, 0b111);
    EXPECT_TRUE (hears ({ levelOf (0), 0.75f, 0.0f }));

    patch (0b110, 0b110);
    EXPECT_TRUE (hears ({ 0.0f, 0.75f, 0.0f }));
    EXPECT_EQ (callback.blocksWithOtherChannels.load(), 0);
}

TEST_F (JackDeviceTypeOnJack, ItListsTheServersClientsAndConnectsTheChannelsAskedForToTheirNamesakes)
{
    const auto outputs = type.getDeviceNames (false), inputs = type.getDeviceNames (true);
    EXPECT_TRUE (outputs.contains ("system") && inputs.contains ("system")) << outputs.joinIntoString (", ");
    EXPECT_TRUE (outputs.contains (probe.getName()) && inputs.contains (probe.getName())) << "any client with ports is a device";
    EXPECT_FALSE (outputs.contains (JackDeviceType::clientName)) << "the program's own client is none";
    EXPECT_EQ (type.getIndexOfDevice (device.get(), false), outputs.indexOf ("system"));
    EXPECT_EQ (type.getIndexOfDevice (device.get(), true), inputs.indexOf ("system"));
    EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ({ "playback_1", "playback_2", "playback_3" }));
    EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ({ "capture_1", "capture_2", "capture_3" }));

    juce::BigInteger ins, outs;
    ins.setBit (1);
    outs.setBit (0);
    outs.setBit (2);
    outs.setBit (7);   // beyond the ports: not opened
    ASSERT_EQ (device->open (ins, outs, 44100.0, 64), juce::String());
    EXPECT_EQ (device->getActiveInputChannels(), ins);
    EXPECT_EQ (device->getActiveOutputChannels().toString (2), "101");
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0) << "the server's rate, whatever was asked";

    EXPECT_EQ (probe.connectionsOf ("Vuxstage:in_1"), juce::StringArray());
    EXPECT_EQ (probe.connectionsOf ("Vuxstage:in_2"), juce::StringArray ({ "system:capture_2" }));
    EXPECT_EQ (probe.connectionsOf ("Vuxstage:out_1"), juce::StringArray ({ "system:playback_1" }));
    EXPECT_EQ (probe.connectionsOf ("Vuxstage:out_2"), juce::StringArray());
    EXPECT_EQ (probe.connectionsOf ("Vuxstage:out_3"), juce::StringArray ({ "system:playback_3" }));
}

TEST_F (JackDeviceTypeOnJack, AServerThatGoesAwayStopsTheCallbackAndLeavesTheDeviceClosed)
{
    ASSERT_NO_FATAL_FAILURE (openAndStart (numPorts, numPorts));
    ASSERT_TRUE (test::dispatchUntil ([this] { return callback.blocks.load() > 0; }, 10000));

    server.stop();
    EXPECT_TRUE (test::dispatchUntil ([this] { return callback.stops.load() == 1; }, 10000));
    EXPECT_FALSE (device->isOpen());
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (device->getCurrentSampleRate(), 0.0);

    device->close();
    device.reset();   // closes the client of the server that went, without waiting on it
}

} // namespace
} // namespace vux
