// Runs the real Vuxstage on a display of its own, with and without a window manager, with a
// show of three rackspaces and plays a user at the keyboard with xdotool: Ctrl+J opens the quick rackspace selector, part of the
// third rackspace's name and Return jump to it, Ctrl+S saves; xmllint reads the active
// rackspace back from the show.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ShowFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindows;
using test::pressKeys;

// The parameter: whether a window manager runs. Under one, the selector's window becomes the
// focused one only after its filter has asked for the focus.
class QuickJumpRun : public test::ProgramRunWithoutPluginScan,
                     public ::testing::WithParamInterface<bool>
{
protected:
    juce::File writeShow() const
    {
        const auto show = home.getChildFile ("Three.vux");
        EXPECT_TRUE (test::writeShowOfRackSpaces (show, { "Grand Piano", "Drawbar Organ", "Warm Strings" }));
        return show;
    }
};

TEST_P (QuickJumpRun, TypingPartOfANameAndReturnJumpsToThatRackspace)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    const auto show = writeShow();
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Three$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // The filter field has the keyboard focus when the selector opens. Other tests' windows
    // may share the display, so the selector's window takes the focus before each key.
    const auto selector = test::openWithKeys (mainWindow, { "ctrl+j" }, { "Select a rackspace/variation", &app });
    ASSERT_TRUE (selector.isNotEmpty()) << "Ctrl+J opens the quick selector";
    const auto screen = home.getChildFile ("screen.png");
    const auto unfiltered = test::waitForStillScreen (test::windowArea (selector), screen);
    test::typeText ("strin");

    // Return picks the first row once the list shows only what the filter lets through.
    test::waitForScreenChange (test::windowArea (selector), unfiltered, 0.999, screen);
    pressKeys (selector, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Select a rackspace/variation").isEmpty(); }, 20000));

    pressKeys (mainWindow, { "ctrl+s" });
    EXPECT_TRUE (test::waitFor ([&show] { return test::xpath (show, "string(/VUXRACK/@activeRackSpace)") == "2"; }, 30000))
        << show.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

INSTANTIATE_TEST_SUITE_P (Display, QuickJumpRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
