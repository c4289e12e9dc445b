// Runs the real Vuxstage executable under the test display and opens the tools as a user
// does: Ctrl+M shows the MIDI monitor (built hidden at start-up) and Ctrl+R the rig manager.
#include "support/AppProcess.h"
#include "support/DesktopTools.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;
using test::windowArea;

juce::StringArray findWindows (const juce::String& title)
{
    return juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", title }));
}

juce::String findShownWindow (const juce::String& title, int minimumWidth = 0, int timeout = 60000)
{
    juce::String found;

    test::waitFor ([&]
    {
        for (const auto& id : findWindows (title))
            if (id.isNotEmpty() && windowArea (id).getWidth() >= minimumWidth)
                found = id;

        return found.isNotEmpty();
    }, timeout);

    return found;
}

void pressKeys (const juce::String& windowId, const juce::StringArray& keys)
{
    runTool ({ "xdotool", "windowfocus", "--sync", windowId });

    for (const auto& key : keys)
    {
        runTool ({ "xdotool", "key", "--clearmodifiers", key });
        juce::Thread::sleep (150);
    }
}

class ToolWindowsRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = juce::File::createTempFile ("vuxstage-tools");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File home;
};

TEST_F (ToolWindowsRun, CtrlMShowsTheMidiMonitorAndCtrlRTheRigManager)
{
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findShownWindow ("Vuxstage", 1024);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen says goodbye and goes

    EXPECT_TRUE (findWindows ("MIDI Monitor").joinIntoString ("").isEmpty()) << "built hidden at start-up";

    pressKeys (mainWindow, { "ctrl+m" });
    const auto monitor = findShownWindow ("MIDI Monitor", 0, 20000);
    ASSERT_TRUE (monitor.isNotEmpty()) << app.getOutput();

    pressKeys (mainWindow, { "ctrl+r" });
    const auto rigs = findShownWindow ("Rig Manager", 0, 20000);
    ASSERT_TRUE (rigs.isNotEmpty()) << app.getOutput();
    EXPECT_GE (windowArea (rigs).getWidth(), 640);
    EXPECT_GE (windowArea (rigs).getHeight(), 400);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
        runTool ({ "import", "-window", "root", juce::File (folder).getChildFile ("tool-windows.png").getFullPathName() });

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
