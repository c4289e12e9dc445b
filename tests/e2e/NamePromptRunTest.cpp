// Runs the real Vuxstage on a display of its own, with and without a window manager, and types
// as a user does: a name typed as soon as the new-variation prompt (Ctrl+N) or the new-song
// prompt (Ctrl+Shift+N in the setlist view) shows lands in its field, over the proposed name,
// and Return gives the new variation or song that name; xmllint finds both in the saved show.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ShowFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::pressKeys;
using test::runTool;
using test::windowArea;

// The parameter: whether a window manager runs.
class NamePromptRun : public test::ProgramRunWithoutPluginScan,
                      public ::testing::WithParamInterface<bool>
{
protected:
    juce::File writeShow() const
    {
        const auto show = home.getChildFile ("Names.vux");
        EXPECT_TRUE (test::writeShowOfRackSpaces (show, { "Piano" }));
        return show;
    }

    /** Opens the prompt with the key, types the name into whatever has the keyboard once
        the prompt's window has the focus, as a user who does not click first, and confirms
        it with Return. */
    static void nameInPrompt (const test::AppProcess& app, const juce::String& mainWindow, const juce::String& key,
                              const juce::String& title, const juce::String& name)
    {
        pressKeys (mainWindow, { key });
        const auto prompt = test::waitForWindow ({ title, &app });
        ASSERT_TRUE (prompt.isNotEmpty()) << key << " asks for a name";
        test::waitFor ([&] { return runTool ({ "xdotool", "getwindowfocus" }) == prompt; }, 10000);
        test::waitForSettledArea ([&] { return windowArea (prompt); });

        test::typeText (name);
        runTool ({ "xdotool", "key", "Return" });
        EXPECT_TRUE (test::waitForWindowToGo ({ title, &app }, 20000)) << "Return confirms the name";
    }
};

TEST_P (NamePromptRun, ANameTypedAtOnceNamesTheNewVariationAndTheNewSong)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    const auto show = writeShow();
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Names$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    nameInPrompt (app, mainWindow, "ctrl+n", "^Variation name$", "Bridge");

    // The setlist view shows before Ctrl+Shift+N, which only it takes.
    const auto screen = home.getChildFile ("screen.png");
    const auto rackspaceView = test::waitForStillScreen (windowArea (mainWindow), screen);
    pressKeys (mainWindow, { "ctrl+shift+l" });
    test::waitForScreenChange (windowArea (mainWindow), rackspaceView, 0.99, screen);
    nameInPrompt (app, mainWindow, "ctrl+shift+n", "^Song Name$", "Encore");

    pressKeys (mainWindow, { "ctrl+s" });
    EXPECT_TRUE (test::waitFor ([&]
    {
        return test::xpath (show, "count(//PRESET[@name='Bridge'])") == "1"
            && test::xpath (show, "count(//SONG[@songName='Encore'])") == "1";
    }, 30000)) << show.loadFileAsString();

    quit (app);
}

INSTANTIATE_TEST_SUITE_P (Display, NamePromptRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
