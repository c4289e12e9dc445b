// The real Vuxstage executable as a user drives it with keys and the mouse: saving a new show
// with Ctrl+S through the file chooser, and quitting from the File menu.
#include "support/AppProcess.h"
#include "support/DesktopTools.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindow;
using test::runTool;

class MainWindowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = juce::File::createTempFile ("vuxstage-window");
        ASSERT_TRUE (home.getChildFile (".config/Vuxstage").createDirectory());

        // No plug-in scan: the window is there at once.
        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "scanPluginsOnStart");
        value->setAttribute ("val", "0");
        ASSERT_TRUE (root.writeTo (home.getChildFile (".config/Vuxstage/Vuxstage.settings")));
    }

    void TearDown() override { home.deleteRecursively(); }

    /** Gives the window the keyboard and presses the keys there. */
    static void pressKeys (const juce::String& windowId, const juce::StringArray& keys)
    {
        runTool ({ "xdotool", "windowfocus", "--sync", windowId });

        for (const auto& key : keys)
            runTool ({ "xdotool", "key", "--clearmodifiers", key });
    }

    /** Clicks File in the window's menu bar and picks Quit, its last item. */
    static void quitFromFileMenu (const juce::String& mainWindow)
    {
        runTool ({ "xdotool", "mousemove", "--window", mainWindow, "20", "10" });
        runTool ({ "xdotool", "click", "1" });
        juce::Thread::sleep (500);
        runTool ({ "xdotool", "key", "Up" });
        runTool ({ "xdotool", "key", "Return" });
    }

    juce::File home;
};

TEST_F (MainWindowRun, CtrlSSavesTheShowWhereTheChooserSaysAndTheFileMenuQuits)
{
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findWindow ("^Vuxstage3");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();

    // The show starts unnamed, so Save asks where.
    const auto show = home.getChildFile ("Saved Show.vux");
    juce::String chooser;
    ASSERT_TRUE (test::waitFor ([&]
    {
        pressKeys (mainWindow, { "ctrl+s" });
        chooser = findWindow ("Save a Vux", 3000);
        return chooser.isNotEmpty();
    }, 60000)) << app.getOutput();

    // A click into the name field at the foot of the chooser, the full path typed over the
    // name, then Return: the folder opens with the name in place; the second Return saves.
    runTool ({ "xdotool", "windowfocus", "--sync", chooser });
    const auto area = test::windowArea (chooser);
    runTool ({ "xdotool", "mousemove", "--window", chooser, juce::String (area.getWidth() / 2), juce::String (area.getHeight() - 61) });
    runTool ({ "xdotool", "click", "1" });
    runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+a" });
    runTool ({ "xdotool", "type", "--delay", "20", show.getFullPathName() });
    pressKeys (chooser, { "Return" });
    ASSERT_TRUE (test::waitFor ([&]
    {
        pressKeys (chooser, { "Return" });
        return show.existsAsFile();
    }, 30000)) << "no show at " << show.getFullPathName();

    EXPECT_EQ (runTool ({ "xmllint", "--xpath", "name(/*)", show.getFullPathName() }), "VUXRACK");

    quitFromFileMenu (mainWindow);
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
