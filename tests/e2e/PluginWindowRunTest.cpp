// Runs the real Vuxstage executable on a display of its own, with and without a window
// manager, with a fresh settings folder: the start-up scan finds the MDA set, Ctrl+P opens the
// quick plug-in finder, typing the name and Return inserts the plug-in, opens its editor window
// and closes the finder, and Ctrl+Shift+P in the main window then shows the plug-in manager.
#include "plugins/HostedPluginSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::pressKeys;
using test::runTool;

// The parameter: whether a window manager runs. Under one, the finder becomes the active
// window only after it has asked for the focus.
class PluginWindowRun : public test::ProgramRun,
                        public ::testing::WithParamInterface<bool>
{
};

TEST_P (PluginWindowRun, APluginTypedIntoTheFinderOpensItsEditorWindow)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    test::ScopedTempFolder empty;
    writeSettings ({ { "lastPluginScanPath_LV2", "/usr/lib/lv2" },
                     { "lastPluginScanPath_VST", empty.get().getFullPathName() },
                     { "lastPluginScanPath_VST3", empty.get().getFullPathName() } });

    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (test::waitForFile (settingsFile(), [] (const juce::File& file)
    {
        return test::readStoredValue (file, "pluginList").value_or (juce::String()).contains ("MDA Delay");
    }, "holding MDA Delay in the known plug-ins", 120000));

    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    const auto finder = test::openWithKeys (mainWindow, { "ctrl+p" }, { "Quick plugin finder", &app });
    ASSERT_TRUE (finder.isNotEmpty());
    test::typeText ("MDA Delay");
    pressKeys (finder, { "Return" });

    const auto editor = test::waitForWindow ({ "MDA Delay", &app });
    ASSERT_TRUE (editor.isNotEmpty()) << app.getOutput();
    const auto title = runTool ({ "xdotool", "getwindowname", editor });
    EXPECT_TRUE (title.endsWith (" : MDA Delay")) << title;
    EXPECT_GT (test::windowArea (editor).getHeight(), 100) << "the generic editor's rows under the header";

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root", juce::File (shots).getChildFile ("plugin-window.png").getFullPathName() });

    // The editor opens from within the finder, whose modal loop ends a moment later (longer
    // in a slow build); until then the main window takes no keys. A user sees the finder go
    // before turning to the main window.
    ASSERT_TRUE (test::waitForWindowToGo ({ "Quick plugin finder", &app }));
    pressKeys (mainWindow, { "ctrl+shift+p" });
    EXPECT_TRUE (test::waitForWindow ({ "Available Plugins", &app }).isNotEmpty());

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root", juce::File (shots).getChildFile ("plugin-manager.png").getFullPathName() });

    // The inserted block changed the show: quitting now would ask about saving it, so the
    // program is ended without asking.
}

INSTANTIATE_TEST_SUITE_P (Display, PluginWindowRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
