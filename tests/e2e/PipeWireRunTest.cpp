// The real Vuxstage executable on the audio server most Linux desktops run: a headless
// PipeWire with WirePlumber of the test's own (a null sink "Null Output", whose monitor ports
// are output ports like any capture's, and a virtual source), the program started as
// `pw-jack Vuxstage <show> -nosave` on fresh settings. It must never take the monitor of its
// own playback device as its input: an impulse played into the capture device comes out
// once, and OSC (on 127.0.0.1) switches to a rackspace that lets nothing through. A patchbay
// of the desktop may re-link its ports at any time while OSC switches, and the show goes on.
#include "support/JackRecording.h"
#include "support/OscDump.h"
#include "support/PrivatePipeWire.h"
#include "support/ProgramRun.h"
#include "support/SettingsFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

namespace vux
{
namespace
{
class PipeWireRun : public test::ProgramRun
{
protected:
    /** Starts the server; with a capture device "Microphone" besides the null sink. */
    void startServer (bool withCaptureDevice)
    {
        server = std::make_unique<test::PrivatePipeWire> (withCaptureDevice);

        if (! server->start())
            GTEST_SKIP() << server->getStartFailure();
    }

    /** Two rackspaces: "Through" passes the first two inputs to the outputs, "Quiet" has
        nothing wired. Through is active. */
    juce::File writeShow() const
    {
        const auto show = home.getChildFile ("Through.vux");
        show.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<VUXRACK version=\"3.4\" activeRackSpace=\"0\">\n"
                              " <RACKSPACE name=\"Through\">\n"
                              "  <CONNECTION srcID=\"1\" srcChannel=\"0\" dstID=\"2\" dstChannel=\"0\"/>\n"
                              "  <CONNECTION srcID=\"1\" srcChannel=\"1\" dstID=\"2\" dstChannel=\"1\"/>\n"
                              " </RACKSPACE>\n"
                              " <RACKSPACE name=\"Quiet\"/>\n"
                              "</VUXRACK>\n");
        return show;
    }

    void writeOscSettings()
    {
        listeningPort = test::OscDump::findFreePort();
        writeSettings ({ { "OSCEnabled", "1" },
                         { "OSCRackspaceListeningPort", juce::String (listeningPort) },
                         { "OSCRemoteClientIPAddress", "127.0.0.1" },
                         { "OSCRemoteClientListeningPort", juce::String (dump.getPort()) },
                         { "scanPluginsOnStart", "0" } });
    }

    /** The connections that end at the program's inputs, once its outputs play. */
    juce::StringArray waitForProgramToPlay (const test::AppProcess& app) const
    {
        EXPECT_TRUE (test::waitFor ([&] { return server->listConnections().contains ("Vuxstage:out_1 -> Null Output:playback_FL"); }))
            << server->listConnections().joinIntoString ("\n") << "\n" << app.getOutput();

        juce::StringArray inputs;

        for (const auto& connection : server->listConnections())
            if (connection.startsWith ("Vuxstage:in_"))
                inputs.add (connection);

        return inputs;
    }

    /** Half a second of silence, one sample at half scale, half a second of silence. */
    juce::File writeImpulse() const
    {
        const auto file = home.getChildFile ("impulse.wav");
        juce::AudioBuffer<float> samples (1, 48000);
        samples.clear();
        samples.setSample (0, 24000, 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
        EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
        return file;
    }

    /** The places in the program's first output where it is louder than a quarter of full
        scale, while the impulse is played into the capture device. */
    std::vector<int> loudSamplesWhilePlaying (const juce::File& impulse) const
    {
        const auto recorded = test::recordJackPort ("Vuxstage:out_1", 3, [&] { EXPECT_TRUE (server->play (impulse, "microphone-feed")); });
        std::vector<int> loud;

        for (int i = 0; i < recorded.getNumSamples(); ++i)
            if (std::abs (recorded.getSample (0, i)) > 0.25f)
                loud.push_back (i);

        return loud;
    }

    /** With the capture device and OSC on, starts the program on the show of writeShow() as
        a user on PipeWire starts it, and waits until it plays; the connections that end at its
        inputs. Nothing started when the server could not start (the test is skipped then). */
    std::unique_ptr<test::AppProcess> startThroughShow (juce::StringArray& inputs)
    {
        EXPECT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
        startServer (true);

        if (IsSkipped() || ! dump.isReady())
            return nullptr;

        writeOscSettings();
        auto app = std::make_unique<test::AppProcess> (juce::StringArray { writeShow().getFullPathName(), "-nosave" },
                                                       home, test::PrivatePipeWire::launcher());

        if (! app->isStarted())
        {
            ADD_FAILURE() << "the program did not start";
            return nullptr;
        }

        inputs = waitForProgramToPlay (*app);
        return app;
    }

    /** Switches over OSC and waits until the program has taken it: messages are taken in
        order, so once the list is answered, the switch has been taken. */
    void switchTo (const juce::String& rackSpace)
    {
        int seen = 0;
        ASSERT_TRUE (test::oscsend (listeningPort, { "/Vuxstage/SwitchToRack", "s", rackSpace }));
        EXPECT_NE (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                     [] (const juce::String& line) { return line.startsWith ("/RackspaceCount"); }, seen), "");
    }

    /** The impulse played into the capture device comes out of the first output once: a
        program that heard its own output would repeat it every quantum at full level. */
    void expectImpulseOnce (const juce::File& impulse) const
    {
        const auto through = loudSamplesWhilePlaying (impulse);
        ASSERT_FALSE (through.empty()) << "the impulse never came out\n" << server->listConnections().joinIntoString ("\n");
        EXPECT_LT (through.back() - through.front(), 48) << through.size() << " loud samples, from " << through.front()
                                                         << " to " << through.back();
    }

    /** Quits as a user does; the program's ports must go with it. */
    void quitLeavingNoPorts (test::AppProcess& app) const
    {
        quit (app);
        EXPECT_TRUE (test::waitFor ([this] { return ! server->listPorts().joinIntoString (" ").contains ("Vuxstage"); }, 10000))
            << server->listPorts().joinIntoString ("\n");
    }

    std::unique_ptr<test::PrivatePipeWire> server;
    test::OscDump dump;
    int listeningPort = 0;
};

TEST_F (PipeWireRun, AFirstStartTakesNoMonitorAsInputWhenThereIsNoCaptureDevice)
{
    startServer (false);

    if (IsSkipped())
        return;

    writeSettingsWithoutPluginScan();
    test::AppProcess app ({ "-nosave" }, home, test::PrivatePipeWire::launcher());
    ASSERT_TRUE (app.isStarted());

    // Neither the sink's monitor nor the virtual source (whose ports are no capture device's)
    // nor its own outputs: no input at all.
    EXPECT_EQ (waitForProgramToPlay (app).joinIntoString ("\n"), "") << app.getOutput();
    ASSERT_FALSE (waitForStartUp (app, "^Untitled$").isEmpty()) << app.getOutput();
    quitLeavingNoPorts (app);
}

TEST_F (PipeWireRun, AnImpulseIntoTheCaptureDeviceComesOutOnceAndOscSwitchesItOff)
{
    juce::StringArray inputs;
    const auto app = startThroughShow (inputs);

    if (app == nullptr)
        return;

    EXPECT_TRUE (inputs.contains ("Vuxstage:in_1 -> Microphone:capture_FL")) << inputs.joinIntoString ("\n");
    EXPECT_TRUE (inputs.contains ("Vuxstage:in_2 -> Microphone:capture_FR")) << inputs.joinIntoString ("\n");

    for (const auto& connection : inputs)
        EXPECT_FALSE (connection.contains ("monitor_") || connection.fromFirstOccurrenceOf (" -> ", false, false).startsWith ("Vuxstage"))
            << connection;

    ASSERT_FALSE (waitForStartUp (*app, "^Through$").isEmpty()) << app->getOutput();
    const auto impulse = writeImpulse();

    ASSERT_NO_FATAL_FAILURE (expectImpulseOnce (impulse)) << app->getOutput();
    ASSERT_NO_FATAL_FAILURE (switchTo ("Quiet"));
    EXPECT_TRUE (loudSamplesWhilePlaying (impulse).empty()) << "the quiet rackspace let the impulse through";

    quitLeavingNoPorts (*app);
}

TEST_F (PipeWireRun, APatchbayRelinkingThePortsWhileOscSwitchesLeavesTheShowPlayingOnItsPorts)
{
    juce::StringArray inputs;
    const auto app = startThroughShow (inputs);

    if (app == nullptr)
        return;

    ASSERT_FALSE (waitForStartUp (*app, "^Through$").isEmpty()) << app->getOutput();

    // The four links the program made for itself, then two a musician may add by hand.
    const std::vector<std::pair<juce::String, juce::String>> links { { "microphone:capture_FL", "Vuxstage:in_1" },
                                                                     { "microphone:capture_FR", "Vuxstage:in_2" },
                                                                     { "Vuxstage:out_1", "null-sink:playback_FL" },
                                                                     { "Vuxstage:out_2", "null-sink:playback_FR" },
                                                                     { "virtual-source:capture_FL", "Vuxstage:in_2" },
                                                                     { "Vuxstage:out_1", "null-sink:playback_FR" } };
    constexpr size_t numUsual = 4;
    std::vector<bool> made { true, true, true, true, false, false };

    // The same seed every run, so a failing order can be replayed.
    std::mt19937 random (54);

    for (int round = 0; round < 300; ++round)
    {
        const auto i = (size_t) (random() % links.size());
        made[i] = ! made[i];
        EXPECT_TRUE (server->relink (links[i].first, links[i].second, made[i]))
            << (made[i] ? "making " : "breaking ") << links[i].first << " -> " << links[i].second;

        if (round % 5 == 0)
            test::oscsend (listeningPort, { "/Vuxstage/SwitchToRack", "s", round % 10 == 0 ? "Quiet" : "Through" });

        ASSERT_FALSE (app->hasEnded()) << "after " << round + 1 << " changes: " << app->describeEnd() << "\n" << app->getOutput();
    }

    // Back to the usual links; whatever the program saw meanwhile, they carry the show again.
    for (size_t i = 0; i < links.size(); ++i)
    {
        if (made[i] != (i < numUsual))
        {
            EXPECT_TRUE (server->relink (links[i].first, links[i].second, i < numUsual))
                << links[i].first << " -> " << links[i].second;
        }
    }

    ASSERT_NO_FATAL_FAILURE (switchTo ("Through"));
    ASSERT_NO_FATAL_FAILURE (expectImpulseOnce (writeImpulse())) << app->getOutput();
    quitLeavingNoPorts (*app);
}

} // namespace
} // namespace vux
