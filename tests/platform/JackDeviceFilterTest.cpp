// Which JACK clients the program offers as its input and output devices: as inputs only
// capture devices (physical audio outputs that are not a playback device's monitor), never
// the program's own client; as outputs the clients with audio inputs, physical ones first.
// The rules on port lists as a desktop server and a JACK server give them, then the type
// itself on a real JACK server with clients that look like a desktop server's devices.
#include "platform/JackDeviceFilter.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

namespace vux
{
namespace
{
struct Port
{
    const char* name;
    bool output, physical, audio;
};

JackDeviceFilter::ServerPorts portsOf (std::initializer_list<Port> ports)
{
    JackDeviceFilter::ServerPorts server;
    server.read = true;

    for (const auto& p : ports)
        server.add (p.name, p.output, p.physical, p.audio);

    return server;
}

// The desktop server of the musician who heard the program's own output: a null sink with
// its monitor, a virtual source whose ports are not physical, and the program itself.
const auto desktop = portsOf ({ { "Null Output:playback_FL", false, true, true },
                                { "Null Output:monitor_FL", true, true, true },
                                { "Virtual Source:input_FL", false, true, true },
                                { "Virtual Source:capture_FL", true, false, true },
                                { "Vuxstage:out_1", true, false, true },
                                { "Vuxstage-01:in_1", false, false, true },
                                { "Midi-Bridge:capture_0", true, true, false },
                                { "Built-in Audio:capture_FL", true, true, true } });

TEST (JackDeviceFilter, InputsAreCaptureDevicesOnly)
{
    const juce::StringArray clients { "Null Output", "Virtual Source", "Vuxstage", "Midi-Bridge", "Built-in Audio" };
    EXPECT_EQ (JackDeviceFilter::chooseInputs (clients, desktop, "Vuxstage"), juce::StringArray ({ "Built-in Audio" }));

    const auto noCapture = portsOf ({ { "Null Output:playback_FL", false, true, true }, { "Null Output:monitor_FL", true, true, true } });
    EXPECT_TRUE (JackDeviceFilter::chooseInputs ({ "Null Output" }, noCapture, "Vuxstage").isEmpty()) << "none rather than the monitor";

    // A JACK server's sound card: capture and playback in one client.
    const auto card = portsOf ({ { "system:capture_1", true, true, true }, { "system:playback_1", false, true, true } });
    EXPECT_EQ (JackDeviceFilter::chooseInputs ({ "system" }, card, "Vuxstage"), juce::StringArray ({ "system" }));
}

TEST (JackDeviceFilter, OutputsLeaveOutTheProgramAndPreferPhysicalPlayback)
{
    const juce::StringArray clients { "Vuxstage-01", "Virtual Source", "Null Output" };
    const auto outputs = JackDeviceFilter::chooseOutputs (clients, desktop, "Vuxstage");
    EXPECT_EQ (outputs, juce::StringArray ({ "Virtual Source", "Null Output" }));

    const auto recorder = portsOf ({ { "Recorder:in_1", false, false, true }, { "system:playback_1", false, true, true } });
    EXPECT_EQ (JackDeviceFilter::chooseDefaultOutput ({ "Recorder", "system" }, recorder), 1);
    EXPECT_EQ (JackDeviceFilter::chooseDefaultOutput ({ "Recorder" }, recorder), 0);

    JackDeviceFilter::ServerPorts unread;
    EXPECT_EQ (JackDeviceFilter::chooseOutputs ({ "Vuxstage", "system" }, unread, "Vuxstage"), juce::StringArray ({ "system" }))
        << "without a look at the server only the program itself is left out";
}

TEST (JackDeviceFilter, TheProgramsOwnClientUnderEveryNameAServerGivesIt)
{
    struct Case { const char* client; bool own; };

    for (const auto& c : { Case { "Vuxstage", true }, Case { "Vuxstage-01", true }, Case { "Vuxstage-123", true },
                           Case { "Vuxstage-", false }, Case { "Vuxstage-scan", false }, Case { "Vuxstage2", false },
                           Case { "vuxstage", false }, Case { "My Vuxstage", false } })
        EXPECT_EQ (JackDeviceFilter::isProgramClient (c.client, "Vuxstage"), c.own) << c.client;
}

//==============================================================================
/** A client of the test that registers ports under the names and flags it is given. */
class PortsClient
{
public:
    PortsClient (const char* name, std::initializer_list<std::pair<const char*, unsigned long>> ports)
    {
        client = jack_client_open (name, (jack_options_t) (JackNoStartServer | JackUseExactName), nullptr);

        if (client != nullptr)
            for (const auto& [port, flags] : ports)
                jack_port_register (client, port, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    }

    ~PortsClient()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const noexcept { return client != nullptr; }

private:
    jack_client_t* client = nullptr;
};

TEST (JackDeviceFilterOnJack, AServerWithADesktopsDevicesOffersItsCaptureDeviceOnly)
{
    test::PrivateJackServer server (2, 2);
    ASSERT_TRUE (server.start()) << server.getStartFailure();

    const PortsClient sink ("Null Output", { { "playback_FL", JackPortIsInput | JackPortIsPhysical },
                                             { "monitor_FL", JackPortIsOutput | JackPortIsPhysical } });
    const PortsClient otherInstance ("Vuxstage-01", { { "out_1", JackPortIsOutput }, { "in_1", JackPortIsInput } });
    ASSERT_TRUE (sink.isOpen() && otherInstance.isOpen());

    JackDeviceFilter type (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()), "Vuxstage");
    type.scanForDevices();

    EXPECT_EQ (type.getDeviceNames (true), juce::StringArray ({ "system" }));
    EXPECT_FALSE (type.getDeviceNames (false).contains ("Vuxstage-01"));
    EXPECT_TRUE (type.getDeviceNames (false).contains ("Null Output"));

    // The monitor is not opened as an input even when asked for by name.
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", "Null Output"));
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->getInputChannelNames().isEmpty()) << device->getInputChannelNames().joinIntoString (", ");

    device.reset (type.createDevice ("system", "system"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (type.getIndexOfDevice (device.get(), true), 0);
    EXPECT_EQ (type.getIndexOfDevice (device.get(), false), type.getDeviceNames (false).indexOf ("system"));
    device.reset();
}

} // namespace
} // namespace vux
