// The real Vuxstage executable on the audio server most Linux desktops run: a headless
// PipeWire with WirePlumber of the test's own (a null sink "Null Output", whose monitor ports
// are output ports like any capture's, and a virtual source), the program started as
// `pw-jack Vuxstage <show> -nosave` on fresh settings. It must never take the monitor of its
// own playback device as its input: an impulse played into the capture device comes out
// once, and OSC (on 127.0.0.1) switches to a rackspace that lets nothing through.
#include "support/JackRecording.h"
#include "support/OscDump.h"
#include "support/PrivatePipeWire.h"
#include "support/ProgramRun.h"
#include "support/SettingsFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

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
    quit (app);
    EXPECT_TRUE (test::waitFor ([this] { return ! server->listPorts().joinIntoString (" ").contains ("Vuxstage"); }, 10000))
        << server->listPorts().joinIntoString ("\n");
}

TEST_F (PipeWireRun, AnImpulseIntoTheCaptureDeviceComesOutOnceAndOscSwitchesItOff)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    startServer (true);

    if (IsSkipped())
        return;

    writeOscSettings();
    test::AppProcess app ({ writeShow().getFullPathName(), "-nosave" }, home, test::PrivatePipeWire::launcher());
    ASSERT_TRUE (app.isStarted());

    const auto inputs = waitForProgramToPlay (app);
    EXPECT_TRUE (inputs.contains ("Vuxstage:in_1 -> Microphone:capture_FL")) << inputs.joinIntoString ("\n");
    EXPECT_TRUE (inputs.contains ("Vuxstage:in_2 -> Microphone:capture_FR")) << inputs.joinIntoString ("\n");

    for (const auto& connection : inputs)
        EXPECT_FALSE (connection.contains ("monitor_") || connection.fromFirstOccurrenceOf (" -> ", false, false).startsWith ("Vuxstage"))
            << connection;

    ASSERT_FALSE (waitForStartUp (app, "^Through$").isEmpty()) << app.getOutput();
    const auto impulse = writeImpulse();

    // Once: a program that heard its own output would repeat it every quantum at full level.
    const auto through = loudSamplesWhilePlaying (impulse);
    ASSERT_FALSE (through.empty()) << "the impulse never came out\n" << app.getOutput();
    EXPECT_LT (through.back() - through.front(), 48) << through.size() << " loud samples, from " << through.front()
                                                     << " to " << through.back();

    int seen = 0;
    ASSERT_TRUE (test::oscsend (listeningPort, { "/Vuxstage/SwitchToRack", "s", "Quiet" }));
    // Messages are taken in order: once the list is answered, the switch has been taken.
    EXPECT_NE (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                 [] (const juce::String& line) { return line.startsWith ("/RackspaceCount"); }, seen), "");
    EXPECT_TRUE (loudSamplesWhilePlaying (impulse).empty()) << "the quiet rackspace let the impulse through";

    quit (app);
    EXPECT_TRUE (test::waitFor ([this] { return ! server->listPorts().joinIntoString (" ").contains ("Vuxstage"); }, 10000))
        << server->listPorts().joinIntoString ("\n");
}

} // namespace
} // namespace vux
