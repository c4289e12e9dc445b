// Runs the real Vuxstage under the test display with a show of three rackspaces and plays a
// user at the keyboard with xdotool: Ctrl+J opens the quick rackspace selector, part of the
// third rackspace's name and Return jump to it, Ctrl+S saves; xmllint reads the active
// rackspace back from the show.
#include "support/AppProcess.h"
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findShownWindow;
using test::findWindows;
using test::pressKeys;
using test::runTool;

class QuickJumpRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = test::makeHomeWithoutPluginScan ("vuxstage-jump");
        ASSERT_NE (home, juce::File());
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File writeShow() const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);

        for (auto name : { "Grand Piano", "Drawbar Organ", "Warm Strings" })
            root.createNewChildElement ("RACKSPACE")->setAttribute ("name", name);

        const auto show = home.getChildFile ("Three.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

    juce::File home;
};

TEST_F (QuickJumpRun, TypingPartOfANameAndReturnJumpsToThatRackspace)
{
    const auto show = writeShow();
    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findShownWindow ("Three", 1024);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen says goodbye and goes

    pressKeys (mainWindow, { "ctrl+j" });
    const auto selector = findShownWindow ("Select a rackspace/variation");
    ASSERT_TRUE (selector.isNotEmpty()) << "Ctrl+J opens the quick selector";
    juce::Thread::sleep (500);

    // The filter field has the keyboard focus when the selector opens. Other tests' windows
    // may share the display, so the selector's window takes the focus before each key.
    runTool ({ "xdotool", "windowfocus", "--sync", selector });
    runTool ({ "xdotool", "type", "--delay", "40", "strin" });
    juce::Thread::sleep (300);
    pressKeys (selector, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Select a rackspace/variation").isEmpty(); }, 20000));

    pressKeys (mainWindow, { "ctrl+s" });
    EXPECT_TRUE (test::waitFor ([&show] { return test::xpath (show, "string(/VUXRACK/@activeRackSpace)") == "2"; }, 30000))
        << show.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
