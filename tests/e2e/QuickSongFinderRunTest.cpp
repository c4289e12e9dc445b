// Runs the real Vuxstage executable under the test display with a show of three songs in a
// setlist, and plays a user at the keyboard with xdotool: the setlist view, the quick song
// finder, a few letters of the third song's name, Return, then Save; xmllint then finds the
// third song active in the saved show.
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "support/AppProcess.h"
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findShownWindow;
using test::findWindows;
using test::pressKeys;
using test::runTool;

class QuickSongFinderRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (test::writeStoredValues (home.getChildFile (".config/Vuxstage/Vuxstage.settings"),
                                              { { "scanPluginsOnStart", "0" } }));
    }

    void TearDown() override { home.deleteRecursively(); }

    /** A setlist "Gig" of three songs, the first one active. */
    juce::File writeShow() const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();

        auto& setlists = SetlistManager::createInstance();
        setlists.setImporting (true);
        auto* gig = setlists.createSetlist ("Gig");

        for (auto name : { "Opener", "Forever Young", "Encore" })
            gig->createSong (name);

        gig->activeSong = 0;
        setlists.selectSetlist (1);
        setlists.setImporting (false);

        const auto show = home.getChildFile ("Gig.vux");
        EXPECT_TRUE (manager.createXml (false)->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    const juce::File home { juce::File::createTempFile ("vuxstage-finder") };
};

TEST_F (QuickSongFinderRun, TypingPartOfANameAndReturnMakesThatSongActive)
{
    const auto show = writeShow();
    ASSERT_EQ (test::xpath (show, "string(//SETLIST[@name='Gig']/@activeSong)"), "0");

    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findShownWindow ("Vuxstage", 1024);
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen says goodbye and goes

    pressKeys (mainWindow, { "ctrl+shift+l" });
    juce::Thread::sleep (1500);   // the setlist view settles before its keys count

    pressKeys (mainWindow, { "ctrl+f" });
    auto finder = findShownWindow ("Quick song finder");

    if (finder.isEmpty())   // a key lost on a busy display is pressed again, as a user would
    {
        pressKeys (mainWindow, { "ctrl+f" });
        finder = findShownWindow ("Quick song finder");
    }

    ASSERT_TRUE (finder.isNotEmpty()) << "Ctrl+F in the setlist view opens the finder";

    juce::Thread::sleep (500);
    // Into the filter field near the bottom, as a user clicks before typing.
    const auto size = test::windowArea (finder);
    runTool ({ "xdotool", "windowfocus", "--sync", finder });
    runTool ({ "xdotool", "mousemove", "--window", finder, juce::String (size.getWidth() / 2), juce::String (size.getHeight() - 64), "click", "1" });
    juce::Thread::sleep (300);
    runTool ({ "xdotool", "key", "ctrl+a" });
    runTool ({ "xdotool", "type", "--delay", "60", "enc" });
    juce::Thread::sleep (300);
    pressKeys (finder, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Quick song finder").isEmpty(); }, 20000));

    const auto before = show.getLastModificationTime();
    pressKeys (mainWindow, { "ctrl+s" });
    EXPECT_TRUE (test::waitFor ([&show]
    {
        return test::xpath (show, "string(//SETLIST[@name='Gig']/@activeSong)") == "2";
    }, 20000)) << show.loadFileAsString();
    EXPECT_GT (show.getLastModificationTime(), before);

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
