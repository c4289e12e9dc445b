// The preferences dialog in the real Vuxstage executable, driven with keys and the mouse:
// Ctrl+, opens it, the Scripting button shows that page, a tick and Escape keep the choice.
#include "support/AppProcess.h"
#include "support/DesktopTools.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindow;
using test::runTool;

/** Moves the pointer to that point of the window and clicks there. */
void clickAt (const juce::String& windowId, int x, int y)
{
    runTool ({ "xdotool", "mousemove", "--window", windowId, juce::String (x), juce::String (y) });
    runTool ({ "xdotool", "click", "1" });
    juce::Thread::sleep (200);
}

TEST (OptionsDialogRun, TheScriptingChoiceMadeWithTheMouseIsKeptWhenEscapeCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    const auto home = test::makeHomeWithoutPluginScan ("vuxstage-options");
    ASSERT_TRUE (home.isDirectory());
    const auto settingsFile = home.getChildFile (".config/Vuxstage/Vuxstage.settings");

    {
        test::AppProcess app ({}, home);
        ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
        const auto mainWindow = test::findShownWindow ("Vuxstage3", 600);
        ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();

        juce::String options;
        ASSERT_TRUE (test::waitFor ([&]
        {
            test::pressKeys (mainWindow, { "ctrl+comma" });
            options = findWindow ("^Options$", 3000);
            return options.isNotEmpty();
        }, 60000)) << app.getOutput();

        EXPECT_GE (test::windowArea (options).getWidth(), 610);
        EXPECT_GE (test::windowArea (options).getHeight(), 650);

        // btnScripting is the ninth button (x 549, 64 wide); the page sits under the button
        // strip inside the tabbed component's outline, its third switch at (8, 72, 368, 24).
        clickAt (options, 549 + 32, 5 + 24);
        clickAt (options, 1 + 8 + 12, 65 + 72 + 12);
        test::pressKeys (options, { "Escape" });

        EXPECT_TRUE (test::waitFor ([&] { return findWindow ("^Options$", 0).isEmpty(); }, 30000)) << "Escape closes the dialog";
        EXPECT_TRUE (test::waitFor ([&]
        {
            return test::readStoredValue (settingsFile, "VXScript_AllowExternalPrograms") == std::optional<juce::String> ("1");
        }, 30000)) << settingsFile.loadFileAsString();

        app.sendTerminationRequest();
        EXPECT_TRUE (app.waitForExit().has_value()) << app.getOutput();
    }

    home.deleteRecursively();
}

} // namespace
} // namespace vux
