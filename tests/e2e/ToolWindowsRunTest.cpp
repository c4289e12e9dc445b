// Runs the real Vuxstage executable under the test display and opens the tools as a user
// does: Ctrl+M shows the MIDI monitor (built hidden at start-up) and Ctrl+R the rig manager.
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;
using test::windowArea;

using ToolWindowsRun = test::ProgramRun;

TEST_F (ToolWindowsRun, CtrlMShowsTheMidiMonitorAndCtrlRTheRigManager)
{
    // A first start: no settings yet, so the plug-ins are scanned before the window is up.
    test::AppProcess app ({}, home);
    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    EXPECT_TRUE (test::findWindows ("MIDI Monitor").isEmpty()) << "built hidden at start-up";

    test::pressKeys (mainWindow, { "ctrl+m" });
    const auto monitor = test::waitForWindow ({ "MIDI Monitor", &app }, 20000);
    ASSERT_TRUE (monitor.isNotEmpty());

    test::pressKeys (mainWindow, { "ctrl+r" });
    const auto rigs = test::waitForWindow ({ "Rig Manager", &app }, 20000);
    ASSERT_TRUE (rigs.isNotEmpty());
    EXPECT_GE (windowArea (rigs).getWidth(), 640);
    EXPECT_GE (windowArea (rigs).getHeight(), 400);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
        runTool ({ "import", "-window", "root", juce::File (folder).getChildFile ("tool-windows.png").getFullPathName() });

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
