// Runs the real Vuxstage executable under the test display and plays a user at the keyboard
// with xdotool: the setlist view, a new song named in its prompt, and Save As to a path;
// xmllint then finds the song in the saved show.
#include "support/AppProcess.h"
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;
using test::windowArea;
using test::findWindows;
using test::findShownWindow;
using test::pressKeys;

/** Clicks into the text field at that place of the window, selects its text and types over it. */
void typeIntoField (const juce::String& windowId, juce::Point<int> field, const juce::String& text)
{
    runTool ({ "xdotool", "windowfocus", "--sync", windowId });
    runTool ({ "xdotool", "mousemove", "--window", windowId, juce::String (field.x), juce::String (field.y), "click", "1" });
    juce::Thread::sleep (300);
    runTool ({ "xdotool", "key", "ctrl+a" });
    runTool ({ "xdotool", "type", "--delay", "40", text });
}



class SongCommandKeysRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = juce::File::createTempFile ("vuxstage-keys");
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File home;
};

TEST_F (SongCommandKeysRun, ANewSongMadeFromTheKeyboardIsSavedInTheShow)
{
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findShownWindow ("Vuxstage", 1024);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen says goodbye and goes

    pressKeys (mainWindow, { "ctrl+shift+l", "ctrl+shift+n" });
    const auto prompt = findShownWindow ("Song Name");
    ASSERT_TRUE (prompt.isNotEmpty()) << "Ctrl+Shift+N in the setlist view asks for the song's name";

    juce::Thread::sleep (500);
    typeIntoField (prompt, { windowArea (prompt).getWidth() / 2, 98 }, "Encore");   // the prompt's one field
    pressKeys (prompt, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Song Name").isEmpty(); }, 20000));

    const auto target = home.getChildFile ("Encore show.vux");
    pressKeys (mainWindow, { "ctrl+shift+s" });
    const auto chooser = findShownWindow ("Save a Vux");
    ASSERT_TRUE (chooser.isNotEmpty());
    juce::Thread::sleep (500);

    // The chooser's file field sits 62 pixels above its bottom edge. Return on a full path
    // first opens its folder, then saves.
    const auto size = windowArea (chooser);
    typeIntoField (chooser, { size.getWidth() / 2 + 23, size.getHeight() - 62 }, target.getFullPathName());
    pressKeys (chooser, { "Return" });
    juce::Thread::sleep (1000);

    if (! target.existsAsFile())
        pressKeys (chooser, { "Return" });

    ASSERT_TRUE (test::waitFor ([&target] { return target.existsAsFile(); }, 30000)) << app.getOutput();
    EXPECT_TRUE (test::waitFor ([&target]
    {
        return test::xpath (target, "count(//SONG[@songName='Encore'])") == "1";
    }, 10000)) << target.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
