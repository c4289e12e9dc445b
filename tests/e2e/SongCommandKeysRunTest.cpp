// Runs the real Vuxstage executable under the test display and plays a user at the keyboard
// with xdotool: the setlist view, a new song named in its prompt, and Save As to a path;
// xmllint then finds the song in the saved show.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::windowArea;
using test::findWindows;
using test::pressKeys;
using test::typeIntoField;

using SongCommandKeysRun = test::ProgramRun;

TEST_F (SongCommandKeysRun, ANewSongMadeFromTheKeyboardIsSavedInTheShow)
{
    // A first start: no settings yet, so the plug-ins are scanned before the window is up.
    test::AppProcess app ({}, home);
    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // The setlist view shows before Ctrl+Shift+N, which only it takes.
    const auto screen = home.getChildFile ("screen.png");
    const auto rackspaceView = test::waitForStillScreen (windowArea (mainWindow), screen);
    pressKeys (mainWindow, { "ctrl+shift+l" });
    test::waitForScreenChange (windowArea (mainWindow), rackspaceView, 0.99, screen);
    pressKeys (mainWindow, { "ctrl+shift+n" });
    const auto prompt = test::waitForWindow ({ "Song Name", &app });
    ASSERT_TRUE (prompt.isNotEmpty()) << "Ctrl+Shift+N in the setlist view asks for the song's name";

    typeIntoField (prompt, { windowArea (prompt).getWidth() / 2, 98 }, "Encore");   // the prompt's one field
    pressKeys (prompt, { "Return" });
    ASSERT_TRUE (test::waitFor ([] { return findWindows ("Song Name").isEmpty(); }, 20000));

    const auto target = home.getChildFile ("Encore show.vux");
    pressKeys (mainWindow, { "ctrl+shift+s" });
    const auto chooser = test::waitForWindow ({ "Save a Vux", &app });
    ASSERT_TRUE (chooser.isNotEmpty());

    // The chooser's file field sits 62 pixels above its bottom edge. Return on a full path
    // first opens its folder, then saves.
    const auto size = windowArea (chooser);
    typeIntoField (chooser, { size.getWidth() / 2 + 23, size.getHeight() - 62 }, target.getFullPathName());
    pressKeys (chooser, { "Return" });

    // The first Return may only open the folder; then the chooser is still there and a
    // second Return saves.
    ASSERT_TRUE (test::waitFor ([&]
    {
        if (! target.existsAsFile() && app.findWindow ("Save a Vux").isNotEmpty())
            pressKeys (chooser, { "Return" });

        return test::waitFor ([&target] { return target.existsAsFile(); }, 1000);
    }, 30000)) << app.getOutput();
    EXPECT_TRUE (test::waitFor ([&target]
    {
        return test::xpath (target, "count(//SONG[@songName='Encore'])") == "1";
    }, 10000)) << target.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
