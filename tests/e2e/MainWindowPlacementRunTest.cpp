// Runs the real Vuxstage on a display of its own (1600 x 1000), with and without a window
// manager, on a fresh account: the main window, which has no stored place yet, comes up whole
// on the screen, title bar and bottom edge included.
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// The parameter: whether a window manager runs.
class MainWindowPlacementRun : public test::ProgramRunWithoutPluginScan,
                               public ::testing::WithParamInterface<bool>
{
};

TEST_P (MainWindowPlacementRun, OnAFirstStartTheMainWindowFitsTheScreen)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    test::AppProcess app ({}, home);
    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // The window manager frames and places the window after it shows.
    const auto area = test::waitForSettledArea ([&] { return test::windowArea (mainWindow); });
    const juce::Rectangle<int> screen (test::PrivateDisplay::width, test::PrivateDisplay::height);
    EXPECT_TRUE (screen.contains (area)) << area.toString();

    // Under a window manager the title bar above the window is on the screen as well.
    if (GetParam())
        EXPECT_GE (area.getY(), 10) << area.toString();

    quit (app);
}

INSTANTIATE_TEST_SUITE_P (Display, MainWindowPlacementRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
