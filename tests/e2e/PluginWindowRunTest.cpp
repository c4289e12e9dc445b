// Runs the real Vuxstage executable under the test display with a fresh settings folder: the
// start-up scan finds the MDA set, Ctrl+P opens the quick plug-in finder, typing the name and
// Return inserts the plug-in and opens its editor window, and Ctrl+Shift+P shows the plug-in
// manager.
#include "plugins/HostedPluginSupport.h"
#include "support/AppProcess.h"
#include "support/DesktopTools.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findShownWindow;
using test::pressKeys;
using test::runTool;

TEST (PluginWindowRun, APluginTypedIntoTheFinderOpensItsEditorWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::ScopedTempFolder home, empty;
    const auto settingsFile = home.get().getChildFile (".config/Vuxstage/Vuxstage.settings");
    ASSERT_TRUE (test::writeStoredValues (settingsFile, { { "lastPluginScanPath_LV2", "/usr/lib/lv2" },
                                                          { "lastPluginScanPath_VST", empty.get().getFullPathName() },
                                                          { "lastPluginScanPath_VST3", empty.get().getFullPathName() } }));

    test::AppProcess app ({}, home.get());
    ASSERT_TRUE (app.isStarted());
    auto knownList = [&] { return test::readStoredValue (settingsFile, "pluginList").value_or (juce::String()); };
    ASSERT_TRUE (test::waitFor ([&] { return knownList().contains ("MDA Delay"); }, 120000)) << app.getOutput();
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findShownWindow ("Vuxstage", 1024);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen goes

    pressKeys (mainWindow, { "ctrl+p" });
    const auto finder = findShownWindow ("Quick plugin finder");
    ASSERT_TRUE (finder.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (500);
    runTool ({ "xdotool", "type", "--delay", "40", "MDA Delay" });
    pressKeys (finder, { "Return" });

    const auto editor = findShownWindow ("MDA Delay");
    ASSERT_TRUE (editor.isNotEmpty()) << app.getOutput();
    const auto title = runTool ({ "xdotool", "getwindowname", editor });
    EXPECT_TRUE (title.endsWith (" : MDA Delay")) << title;
    EXPECT_GT (test::windowArea (editor).getHeight(), 100) << "the generic editor's rows under the header";

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root", juce::File (shots).getChildFile ("plugin-window.png").getFullPathName() });

    pressKeys (mainWindow, { "ctrl+shift+p" });
    EXPECT_TRUE (findShownWindow ("Available Plugins").isNotEmpty()) << app.getOutput();

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root", juce::File (shots).getChildFile ("plugin-manager.png").getFullPathName() });

    // The inserted block changed the show: quitting now would ask about saving it, so the
    // program is ended without asking.
}

} // namespace
} // namespace vux
