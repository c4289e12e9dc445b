// The preferences dialog in the real Vuxstage executable, driven with keys and the mouse:
// Ctrl+, opens it, the Scripting button shows that page, a tick and Escape keep the choice.
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"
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
}

using OptionsDialogRun = test::ProgramRun;

TEST_F (OptionsDialogRun, TheScriptingChoiceMadeWithTheMouseIsKeptWhenEscapeCloses)
{
    writeSettingsWithoutPluginScan();

    {
        test::AppProcess app ({}, home);
        const auto mainWindow = waitForStartUp (app, "^Untitled$");
        ASSERT_TRUE (mainWindow.isNotEmpty());

        juce::String options;
        ASSERT_TRUE (test::waitFor ([&]
        {
            test::pressKeys (mainWindow, { "ctrl+comma" });
            options = findWindow ("^Options$", 3000);
            return options.isNotEmpty();
        }, 60000)) << app.getOutput();

        // A busy machine can list the window before it has its size; clicks need it.
        ASSERT_TRUE (test::waitFor ([&]
        {
            options = findWindow ("^Options$", 0);
            const auto area = test::windowArea (options);
            return area.getWidth() >= 610 && area.getHeight() >= 650;
        }, 30000)) << "the dialog is 610 x 650: " << test::windowArea (options).toString();
        ASSERT_TRUE (test::waitUntilReadyForInput (options));
        const auto screen = home.getChildFile ("screen.png");
        const auto shown = test::waitForStillScreen (test::windowArea (options), screen);

        // btnScripting is the ninth button (x 549, 64 wide); the page sits under the button
        // strip inside the tabbed component's outline, its third switch at (8, 72, 368, 24).
        // The click on the switch waits until the Scripting page has replaced the first one.
        clickAt (options, 549 + 32, 5 + 24);
        test::waitForScreenChange (test::windowArea (options), shown, 0.95, screen);
        clickAt (options, 1 + 8 + 12, 65 + 72 + 12);
        test::pressKeys (options, { "Escape" });

        EXPECT_TRUE (test::waitFor ([&] { return findWindow ("^Options$", 0).isEmpty(); }, 30000)) << "Escape closes the dialog";
        EXPECT_TRUE (test::waitFor ([&]
        {
            return stored ("VXScript_AllowExternalPrograms") == "1";
        }, 30000)) << settingsFile().loadFileAsString();

        app.sendTerminationRequest();
        EXPECT_TRUE (app.waitForExit().has_value()) << app.getOutput();
    }
}

} // namespace
} // namespace vux
