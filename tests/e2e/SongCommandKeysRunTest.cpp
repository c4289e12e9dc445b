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
using test::findShownWindow;
using test::runTool;

juce::StringArray findWindows (const juce::String& title)
{
    return juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", title }));
}

/** Gives the window the keyboard focus and presses the keys there, as a user would. */
void pressKeys (const juce::String& windowId, const juce::StringArray& keys)
{
    runTool ({ "xdotool", "windowfocus", "--sync", windowId });

    for (const auto& key : keys)
    {
        runTool ({ "xdotool", "key", "--clearmodifiers", key });
        juce::Thread::sleep (150);
    }
}

void typeText (const juce::String& windowId, const juce::String& text)
{
    runTool ({ "xdotool", "windowfocus", "--sync", windowId });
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

    pressKeys (prompt, { "ctrl+a" });
    typeText (prompt, "Encore");
    pressKeys (prompt, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Song Name").isEmpty(); }, 20000));

    const auto target = home.getChildFile ("Encore show.vux");
    pressKeys (mainWindow, { "ctrl+shift+s" });
    const auto chooser = findShownWindow ("Save");
    ASSERT_TRUE (chooser.isNotEmpty());
    juce::Thread::sleep (500);
    typeText (chooser, target.getFullPathName());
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
