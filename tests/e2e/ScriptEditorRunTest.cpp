// The real Vuxstage as a user writes a script, on a display of its own with and without a
// window manager: Ctrl+Shift+@ opens the current rackspace's script editor, a script with a
// syntax error on its second line is typed and compiled, the result box (read back through
// the clipboard) names the line, which the editor marks with its red band, and what the user
// types next lands on the token the error names; the code helper lists and inserts a
// built-in function's call; a script that opens the logger and prints
// shows its line there; the main window's keys work in both windows.
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindow;
using test::runTool;

// The parameter: whether a window manager runs.
class ScriptEditorRun : public test::ProgramRun,
                        public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        if (runTool ({ "which", "xclip" }).isEmpty())
            GTEST_SKIP() << "xclip is needed (scripts/setup installs it)";

        writeSettingsWithoutPluginScan();
    }

    static void click (const juce::String& window, int x, int y)
    {
        runTool ({ "xdotool", "mousemove", "--window", window, juce::String (x), juce::String (y) });
        runTool ({ "xdotool", "click", "1" });
    }

    static void key (const juce::String& keys)   { runTool ({ "xdotool", "key", "--clearmodifiers", keys }); }
    static void type (const juce::String& text)  { runTool ({ "xdotool", "type", "--delay", "30", text }); }

    /** Replaces the editor's text by the lines, typed as a user types them. */
    static void typeScript (const juce::String& editor, const juce::StringArray& lines)
    {
        click (editor, 300, 150);
        key ("ctrl+a");
        key ("BackSpace");

        for (const auto& line : lines)
        {
            type (line);
            key ("Return");
        }
    }

    /** A copy of the screenshot in VUX_SCREENSHOT_DIR, when that is set, to look at. */
    void keepScreenshot (const juce::String& name) const
    {
        if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
            home.getChildFile (name + ".png").copyFileTo (juce::File (folder).getChildFile (name + (GetParam() ? "-openbox" : "-bare") + ".png"));
    }

    static juce::String clipboard() { return runTool ({ "timeout", "5", "xclip", "-o", "-selection", "clipboard" }); }

    /** What a box holds, selected with Ctrl+A and copied with Ctrl+C: the clipboard once it
        holds something new (or, when the box holds what was copied before, as it was). */
    static juce::String copyText (const juce::String& window, int x, int y)
    {
        const auto before = clipboard();
        runTool ({ "xdotool", "windowraise", window });
        runTool ({ "xdotool", "windowfocus", "--sync", window });
        click (window, x, y);
        key ("ctrl+a");
        key ("ctrl+c");
        juce::String copied;
        test::waitFor ([&] { return (copied = clipboard()) != before; }, 2000);
        return copied;
    }
};

TEST_P (ScriptEditorRun, ACompileErrorIsNamedAndMarkedAndPrintedLinesReachTheLogger)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    test::AppProcess app ({}, home);

    // Named after the show once start-up is over: an editor opened before then shows the
    // script of the rackspace that start-up replaces, and goes with it.
    const auto mainWindow = waitForStartUp (app, "^Untitled$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    juce::String editor;
    ASSERT_TRUE (test::waitFor ([&]
    {
        runTool ({ "xdotool", "windowfocus", "--sync", mainWindow });
        key ("ctrl+shift+at");
        editor = findWindow ("^Script Editor:  ", 3000);
        return editor.isNotEmpty();
    }, 60000)) << app.getOutput();

    // Compile sits 94 pixels from the right and 70 from the bottom, 80 x 56; the result box
    // 8 from the left and 74 from the bottom, 64 high.
    const auto area = test::windowArea (editor);
    const auto compile = [&] { click (editor, area.getWidth() - 54, area.getHeight() - 42); };
    const auto resultText = [&] { return copyText (editor, 100, area.getHeight() - 42); };

    typeScript (editor, { "var x : integer", "var = 3" });
    compile();
    EXPECT_TRUE (test::waitFor ([&] { return resultText().startsWith ("Syntax Error: Line 2, Col "); }, 20000)) << resultText();

    // The band: the second line of the code is tinted red, the first is not.
    const auto shot = test::screenshot (editor, home.getChildFile ("editor.png"));
    ASSERT_TRUE (shot.isValid());
    const auto lineColour = [&shot] (int y) { return shot.getPixelAt (400, y); };
    int bandRows = 0;

    // Down the whole picture: under a window manager the place reported for the window can be
    // off by its frame.
    for (int y = 0; y < shot.getHeight(); ++y)
        if (const auto c = lineColour (y); c.getRed() > 240 && c.getGreen() < 235 && c.getGreen() > 180)
            ++bandRows;

    EXPECT_GT (bandRows, 5) << "no red band in " << home.getChildFile ("editor.png").getFullPathName();
    keepScreenshot ("editor");

    // Compile again: the caret goes to the "=" the error names (line 2, after "var "), and
    // the editor has the keyboard, so what the user types next lands there.
    compile();
    type ("Q");
    EXPECT_TRUE (test::waitFor ([&] { return copyText (editor, 300, 150).contains ("var Q= 3"); }, 20000))
        << copyText (editor, 300, 150);

    // The code helper: Ctrl+Shift+Space shows, under the caret, the built-in functions whose
    // signature holds the word being typed; Return puts the chosen call in place of the word
    // with its first placeholder selected, so what is typed next replaces the placeholder.
    typeScript (editor, { "Initialization" });
    type ("SetWidgetVal");
    const auto beforeHelper = test::waitForStillScreen (test::windowArea (editor), home.getChildFile ("typed.png"));
    key ("ctrl+shift+space");
    test::waitForScreenChange (test::windowArea (editor), beforeHelper, 0.99, home.getChildFile ("helper.png"));
    test::waitForStillScreen (test::windowArea (editor), home.getChildFile ("helper.png"));
    keepScreenshot ("helper");
    key ("Return");
    type ("Knob");
    EXPECT_TRUE (test::waitFor ([&] { return copyText (editor, 300, 150).contains ("SetWidgetValue(Knob, <value : double>)"); }, 20000))
        << copyText (editor, 300, 150);

    // The main window's keys work while the editor has the keyboard: Ctrl+Shift+1 shows the
    // logger.
    test::pressKeys (editor, { "ctrl+shift+1" });
    EXPECT_TRUE (test::waitForWindow ({ "^Script Logger$", &app }, 20000).isNotEmpty()) << app.getOutput();

    // Both windows start at one place: the editor comes back on top for the next script.
    runTool ({ "xdotool", "windowraise", editor });
    runTool ({ "xdotool", "windowfocus", "--sync", editor });
    typeScript (editor, { "Initialization", "OpenLogWindow()", "Print(\"hello from e2e\")", "End" });
    compile();

    const auto logger = findWindow ("^Script Logger$", 20000);
    ASSERT_TRUE (logger.isNotEmpty());
    EXPECT_TRUE (test::waitFor ([&] { return copyText (logger, 200, 150).contains ("hello from e2e"); }, 20000))
        << copyText (logger, 200, 150);

    // And while the logger has it: Ctrl+Shift+P opens the plug-in manager.
    test::pressKeys (logger, { "ctrl+shift+p" });
    EXPECT_TRUE (test::waitForWindow ({ "^Available Plugins", &app }, 20000).isNotEmpty()) << app.getOutput();

    test::screenshot (logger, home.getChildFile ("logger.png"));
    keepScreenshot ("logger");

    app.sendTerminationRequest();
    app.waitForExit();
}

INSTANTIATE_TEST_SUITE_P (Display, ScriptEditorRun, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info)
                          {
                              return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                          });

} // namespace
} // namespace vux
