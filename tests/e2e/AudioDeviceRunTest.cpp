// Runs the real Vuxstage executable against a JACK server of the test's own and checks what
// the server sees: the program's ports, connected as the saved device state says.
#include "support/PrivateJackServer.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
class AudioDeviceRun : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        ASSERT_TRUE (home.getChildFile (".config/Vuxstage").createDirectory());
    }

    void saveDeviceState (const juce::String& deviceState) const { writeSettings ({ { "audioDeviceState", deviceState } }); }

    /** The program's connections, once it has made them. They are looked for from the time
        its main window shows, as its device is open by then: a lister that comes and goes
        every few milliseconds while the program's device scan closes its JACK client can hold
        that close up inside the JACK client library for longer than the program waits for a
        device, which then goes on without one. */
    juce::StringArray waitForProgramConnections (const test::AppProcess& app, int expected) const
    {
        juce::StringArray ours;

        // The splash is narrower.
        if (test::waitForWindow ({ ".", &app, 600 }).isEmpty())
            return ours;

        test::waitFor ([&]
        {
            ours.clear();

            for (const auto& connection : jack.listConnections())
                if (connection.startsWith ("Vuxstage"))
                    ours.add (connection);

            return ours.size() >= expected;
        });

        return ours;
    }

    test::PrivateJackServer jack;
};

// One test with two runs, so that only one server of its own is up at a time.
TEST_F (AudioDeviceRun, FirstStartConnectsEveryChannelAndTheSavedStateChoosesThem)
{
    {
        test::AppProcess app ({}, home);
        ASSERT_TRUE (app.isStarted());

        const auto connections = waitForProgramConnections (app, 4);
        EXPECT_TRUE (connections.contains ("Vuxstage:out_1 -> system:playback_1")) << connections.joinIntoString ("\n");
        EXPECT_TRUE (connections.contains ("Vuxstage:out_2 -> system:playback_2")) << connections.joinIntoString ("\n");
        EXPECT_TRUE (connections.contains ("Vuxstage:in_1 -> system:capture_1")) << connections.joinIntoString ("\n");
        quit (app);
    }

    saveDeviceState ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\""
                     " audioDeviceOutChans=\"10\" audioDeviceInChans=\"0\"/>");
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());

    const auto connections = waitForProgramConnections (app, 1);
    EXPECT_EQ (connections, juce::StringArray ({ "Vuxstage:out_2 -> system:playback_2" }))
        << "only the saved output channel, and no input";
    EXPECT_FALSE (app.getOutput().contains ("could not be found")) << app.getOutput();
    quit (app);
}

TEST_F (AudioDeviceRun, QuittingClosesTheProgramsClientSoTheServerLogsNoBrokenPipe)
{
    {
        test::AppProcess app ({ "-nosave" }, home);
        ASSERT_TRUE (app.isStarted());
        EXPECT_EQ (waitForProgramConnections (app, 4).size(), 4);
        quit (app);
    }

    // A client that vanishes without closing is found out by the server's next write to it.
    EXPECT_TRUE (test::waitFor ([this] { return ! jack.listPorts().joinIntoString (" ").contains ("Vuxstage"); }, 10000));
    EXPECT_FALSE (jack.getLog().contains ("Broken pipe")) << jack.getLog();
    EXPECT_FALSE (jack.getLog().contains ("Cannot write socket")) << jack.getLog();
}

TEST_F (AudioDeviceRun, AServerThatDoesNotAnswerHoldsUpNeitherStartNorQuit)
{
    jack.pause(); // every call of the client library now waits for ever

    test::AppProcess app ({ "-nosave" }, home);
    ASSERT_TRUE (app.isStarted());
    EXPECT_TRUE (test::waitForOutput (app, "The audio device did not answer within"));
    quit (app);
    jack.resume();
}

} // namespace
} // namespace vux
