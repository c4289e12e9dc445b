// Runs the real Vuxstage executable under the test display with a show of three songs in a
// setlist, and plays a user at the keyboard with xdotool: the setlist view, the quick song
// finder, a few letters of the third song's name, Return, then Save; xmllint then finds the
// third song active in the saved show.
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindows;
using test::pressKeys;

class QuickSongFinderRun : public test::ProgramRunWithoutPluginScan
{
protected:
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
};

TEST_F (QuickSongFinderRun, TypingPartOfANameAndReturnMakesThatSongActive)
{
    const auto show = writeShow();
    ASSERT_EQ (test::xpath (show, "string(//SETLIST[@name='Gig']/@activeSong)"), "0");

    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Gig$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // The setlist view shows and holds still before its keys count.
    const auto screen = home.getChildFile ("screen.png");
    const auto rackspaceView = test::waitForStillScreen (test::windowArea (mainWindow), screen);
    pressKeys (mainWindow, { "ctrl+shift+l" });
    test::waitForScreenChange (test::windowArea (mainWindow), rackspaceView, 0.99, screen);

    // A key lost on a busy display is pressed again, as a user would.
    juce::String finder;
    ASSERT_TRUE (test::waitFor ([&]
    {
        pressKeys (mainWindow, { "ctrl+f" });
        test::waitFor ([&] { return (finder = app.findWindow ("Quick song finder")).isNotEmpty(); }, 5000);
        return finder.isNotEmpty();
    }, 60000)) << "Ctrl+F in the setlist view opens the finder\n" << test::describeWindows();

    // Into the filter field near the bottom, as a user clicks before typing.
    ASSERT_TRUE (test::waitUntilReadyForInput (finder));
    const auto size = test::windowArea (finder);
    const auto unfiltered = test::waitForStillScreen (size, screen);
    test::typeIntoField (finder, { size.getWidth() / 2, size.getHeight() - 64 }, "enc", 60);

    // Return picks the first row once the list shows only what the filter lets through.
    test::waitForScreenChange (size, unfiltered, 0.999, screen);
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
