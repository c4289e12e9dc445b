// How a start of the real Vuxstage executable ends when it cannot go on or is asked to end
// before it is up: without a display it says so and fails (rather than crashing); without
// any audio server it says why on its error output as well as in its window; and SIGTERM or
// SIGINT ends it while a start-up question or alert is up, as they would once it runs.
#include "support/PrivateJackServer.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace vux
{
namespace
{
using StartupEndRun = test::ProgramRun;

TEST_F (StartupEndRun, WithoutADisplayItSaysSoAndFails)
{
    struct Case { const char* display; const char* says; };

    for (const auto& c : { Case { "", "DISPLAY is not set" }, Case { ":987", "cannot connect to the display \":987\"" } })
    {
        SCOPED_TRACE (c.display);
        const test::ScopedEnvironmentVariable display ("DISPLAY", c.display);
        test::AppProcess app ({ "-nosave" }, home);
        ASSERT_TRUE (app.isStarted());

        EXPECT_EQ (app.waitForExit (20000), std::optional<int> (1)) << "a crash or a hang instead\n" << app.getOutput();
        EXPECT_TRUE (app.getOutput().contains ("Vuxstage needs a graphical display")) << app.getOutput();
        EXPECT_TRUE (app.getOutput().contains (c.says)) << app.getOutput();
    }
}

TEST_F (StartupEndRun, ATerminationSignalEndsItWhileTheNoInterfaceAlertIsUpAndTheReasonIsPrinted)
{
    if (juce::File ("/dev/snd").isDirectory())
        GTEST_SKIP() << "this machine has sound cards, which ALSA would open";

    writeSettingsWithoutPluginScan();

    for (const auto signal : { SIGTERM, SIGINT })
    {
        SCOPED_TRACE (signal);
        // A server name that nobody runs: JACK offers no device, and without sound cards ALSA none.
        const test::ScopedEnvironmentVariable noServer ("JACK_DEFAULT_SERVER", "vuxtest-none-" + juce::String ((int) ::getpid()));
        test::AppProcess app ({ "-nosave" }, home);
        ASSERT_TRUE (app.isStarted());
        ASSERT_FALSE (test::waitForWindow ({ "^Error$", &app }).isEmpty()) << app.getOutput();

        EXPECT_TRUE (app.getOutput().contains ("Vuxstage cannot run without an audio interface")) << app.getOutput();
        EXPECT_TRUE (app.getOutput().contains ("no JACK server is running")) << app.getOutput();

        app.sendSignal (signal);
        // It ends as the alert's button would have ended it: no audio interface, status 1.
        EXPECT_EQ (app.waitForExit (20000), std::optional<int> (1)) << app.getOutput();
    }
}

TEST_F (StartupEndRun, ATerminationSignalEndsItWhileTheMissingInterfaceQuestionIsUp)
{
    test::PrivateJackServer jack;
    ASSERT_TRUE (jack.start()) << jack.getStartFailure();
    writeSettingsWithoutPluginScan ({ { "audioDeviceState", "<DEVICESETUP deviceType=\"JACK\" audioDeviceName=\"Stage Rack 8\"/>" } });

    test::AppProcess app ({ "-nosave" }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_FALSE (test::waitForWindow ({ "^Audio Interface not found$", &app }).isEmpty()) << app.getOutput();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit (20000), std::optional<int> (0)) << app.getOutput();
    EXPECT_TRUE (test::waitFor ([&] { return ! jack.listPorts().joinIntoString (" ").contains ("Vuxstage"); }, 10000))
        << "the program left its client behind";
}

} // namespace
} // namespace vux
