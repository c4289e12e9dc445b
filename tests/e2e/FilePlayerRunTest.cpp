// Runs the real Vuxstage under the test display on a JACK dummy server of its own, with a show
// whose rackspace holds an audio file player: lane 1 a 440 Hz sine that sox made at -6 dBFS,
// on outputs 1/2, wired to the audio output. A click with xdotool on the play button at the top
// of the right pane starts the play head: the program's JACK outputs carry the sine at its
// level, as jack_rec records them and sox measures them; a second click stops it, and they are
// silent.
#include "app/Globals.h"
#include "support/DesktopTools.h"
#include "support/JackRecording.h"
#include "support/OSCProgramRun.h"
#include "support/ShowOnJack.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/InternalPluginFormat.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"
#include "plugins/PluginDescription.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** What `sox <file> -n stat` says, for the part of the file between two times. */
struct SoxStat
{
    double maximum = -1.0, rms = -1.0, frequency = -1.0;
};

SoxStat measure (const juce::File& recording, double start, double length)
{
    const auto text = test::runTool ({ "sox", recording.getFullPathName(), "-n",
                                       "trim", juce::String (start), juce::String (length), "stat" });
    SoxStat stat;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

        if (line.startsWith ("Maximum amplitude"))
            stat.maximum = value;
        else if (line.startsWith ("RMS     amplitude"))
            stat.rms = value;
        else if (line.startsWith ("Rough   frequency"))
            stat.frequency = value;
    }

    return stat;
}

class FilePlayerRun : public test::OSCProgramRunOnJack
{
protected:
    void SetUp() override
    {
        OSCProgramRunOnJack::SetUp();

        if (! IsSkipped() && ! HasFatalFailure())
            writeOscSettings();
    }

    /** 2 s of a 440 Hz sine at -6 dBFS, 48 kHz stereo, as sox makes it. */
    juce::File makeSine() const
    {
        const auto sine = home.getChildFile ("sine440.wav");
        test::runTool ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", sine.getFullPathName(),
                         "synth", "2", "sine", "440", "vol", "-6dB" });
        return sine;
    }

    /** One rackspace: the player, lane 1 the file on outputs 1/2, looping, into the output. */
    juce::File writeShow (const juce::File& sound) const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        auto& r = *manager.getRackSpace (0);
        r.name = "Player";

        const PluginDescription description (InternalPluginFormat (Globals::getInstance()).audioFilePlayerDesc);
        const auto playerId = r.addPluginFromDescription (&description, 0);
        EXPECT_NE (playerId, RackSpace::invalidNodeId);
        auto* player = dynamic_cast<AudioFilePlayerAudioProcessor*> (r.getGraph().getNodeForId (playerId)->getProcessor());
        EXPECT_NE (player, nullptr);

        if (player == nullptr)
            return {};

        EXPECT_TRUE (player->loadLaneFile (0, sound.getFullPathName(), sound.getFullPathName()));
        player->setLaneOutput (0, 1);
        player->setGlobalLoop (true);   // so that silence after the stop is the stop's doing

        const auto show = home.getChildFile ("Player.vux");
        EXPECT_TRUE (test::writeShowWithBlockOnOutputs (manager, r, playerId, show));
        return show;
    }

    /** Clicks the play/stop button in the main window as a user would. It sits at the top of
        the right pane, 287 pixels from the pane's right edge, which is the window's: below the
        menu bar (24) and the top bar (56), in the pane's strip of 32. */
    static void clickPlayStop (const juce::String& mainWindow)
    {
        const auto width = test::windowArea (mainWindow).getWidth();
        const auto button = juce::Point<int> (width - 287 + 16, 24 + 56 + 16);
        test::runTool ({ "xdotool", "windowfocus", "--sync", mainWindow });
        test::runTool ({ "xdotool", "mousemove", "--window", mainWindow, juce::String (button.x), juce::String (button.y),
                         "click", "1" });
    }

    void oscsend (const juce::StringArray& message) const
    {
        ASSERT_TRUE (test::oscsend (listeningPort, message)) << "oscsend (liblo-tools) is needed";
    }

    /** Records the program's two outputs for three seconds; `action` runs as it begins. */
    juce::File record (const juce::String& name, const std::function<void()>& action) const
    {
        const auto take = home.getChildFile (name);
        EXPECT_TRUE (test::recordJackPortsToFile ({ "Vuxstage:out_1", "Vuxstage:out_2" }, 3, take, action)) << "jack_rec is needed";
        return take;
    }

};

TEST_F (FilePlayerRun, TheTransportPlaysTheLaneOnTheJackOutputsAndStopsIt)
{
    const auto sine = makeSine();
    ASSERT_TRUE (sine.existsAsFile()) << "sox is needed";
    const auto made = measure (sine, 0.0, 2.0);
    ASSERT_NEAR (made.maximum, 0.5, 0.01) << "-6 dBFS";

    const auto show = writeShow (sine);
    ASSERT_TRUE (show.existsAsFile());
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    // Up once it answers over OSC.
    int seen = 0;
    ASSERT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                 [] (const juce::String& line) { return line == "/RackspaceListEnd"; }, seen),
               "/RackspaceListEnd") << app.getOutput();

    // The show names the main window; the splash screen ("Vuxstage") must be gone before a
    // click, or the click may land while the window is not yet taking them.
    const auto mainWindow = waitForStartUp (app, "^Player$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // Each take begins after its click, so the click's own time never shortens it.
    clickPlayStop (mainWindow);
    const auto playing = record ("playing.wav", [] {});
    clickPlayStop (mainWindow);
    const auto stopped = record ("stopped.wav", [] {});

    // A second in the middle of the take, well after the start.
    for (const auto channel : { 1, 2 })
    {
        SCOPED_TRACE ("output " + juce::String (channel));
        const auto channelFile = home.getChildFile ("channel" + juce::String (channel) + ".wav");
        test::runTool ({ "sox", playing.getFullPathName(), channelFile.getFullPathName(), "remix", juce::String (channel) });
        const auto heard = measure (channelFile, 1.0, 1.5);
        EXPECT_NEAR (heard.frequency, 440.0, 5.0);
        EXPECT_NEAR (heard.maximum, made.maximum, 0.02);
        EXPECT_NEAR (heard.rms, made.rms, 0.02);
    }

    const auto after = measure (stopped, 1.0, 1.5);
    EXPECT_GE (after.maximum, 0.0) << "sox read the take";
    EXPECT_LT (after.maximum, 0.001) << "silent after the stop";

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
