// The real Vuxstage executable under the test display: the default keys whose character
// needs Shift on the keyboard (Ctrl+Shift+1 is "!", Ctrl+Shift+2 is "@") reach their
// commands as a user presses them.
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using CommandKeysRun = test::ProgramRunWithoutPluginScan;

TEST_F (CommandKeysRun, ShiftedPunctuationKeysOpenTheScriptWindows)
{
    test::AppProcess app ({ "-nosave" }, home);
    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    struct Case { const char* keys; const char* window; };
    const Case cases[] {
        { "ctrl+shift+1", "^Script Logger$" },
        { "ctrl+shift+2", "^Script Editor" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (test::findWindows (c.window).isEmpty()) << c.window << " shows before its key";
        test::pressKeys (mainWindow, { c.keys });
        EXPECT_TRUE (test::waitForWindow ({ c.window, &app }, 20000).isNotEmpty()) << c.keys << "\n" << app.getOutput();
    }

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
