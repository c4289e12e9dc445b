// The real Vuxstage executable as a user drives it with keys and the mouse: saving a new show
// with Ctrl+S through the file chooser (also on a fresh account, by a name typed at once),
// quitting from the File menu or the close button with and without "-nosave", and the
// splash screen in front of the main window while it is up and gone from the screen when
// it goes.
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"
#include "support/SettingsFileReader.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindow;
using test::runTool;

class MainWindowRun : public test::ProgramRunWithoutPluginScan
{
protected:
    /** Settings as before a first start, but with no plug-in scan: the window is there at once. */
    void writeFirstSettings() const { writeSettingsWithoutPluginScan(); }

    /** Whether the window's WM_CLASS names the program, as its desktop entry expects. */
    static bool hasProgramWindowClass (const juce::String& windowId)
    {
        return runTool ({ "xprop", "-id", windowId, "WM_CLASS" }).contains ("= \"Vuxstage\", \"Vuxstage\"");
    }

    /** Gives the window the keyboard and presses the keys there. */
    static void pressKeys (const juce::String& windowId, const juce::StringArray& keys)
    {
        runTool ({ "xdotool", "windowfocus", "--sync", windowId });

        for (const auto& key : keys)
            runTool ({ "xdotool", "key", "--clearmodifiers", key });
    }

    /** Clicks File in the window's menu bar until its menu shows, and picks Quit, its last item. */
    static void quitFromFileMenu (const juce::String& mainWindow)
    {
        ASSERT_TRUE (test::waitFor ([&]
        {
            runTool ({ "xdotool", "mousemove", "--window", mainWindow, "20", "10" });
            runTool ({ "xdotool", "click", "1" });
            return test::waitFor ([] { return test::findWindows ("^menu$").size() > 0; }, 2000);
        }, 20000)) << "the File menu never opened\n" << test::describeWindows();

        runTool ({ "xdotool", "key", "Up" });
        runTool ({ "xdotool", "key", "Return" });
    }
};

TEST_F (MainWindowRun, CtrlSSavesTheShowWhereTheChooserSaysAndTheFileMenuQuits)
{
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = findWindow ("^Untitled$");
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

    // The desktop entry finds its windows by their class: the main window's and a dialog's.
    for (const auto& window : { mainWindow, chooser })
    {
        EXPECT_TRUE (test::waitFor ([&] { return hasProgramWindowClass (window); }, 5000))
            << runTool ({ "xprop", "-id", window, "WM_CLASS" });
    }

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

TEST_F (MainWindowRun, OnAFreshAccountANameTypedAtOnceIntoTheSaveChooserNamesTheShow)
{
    const auto documents = home.getChildFile ("Documents");

    for (const auto documentsExist : { true, false })
    {
        SCOPED_TRACE (documentsExist ? "with a documents folder" : "without a documents folder");
        writeFirstSettings();
        ASSERT_TRUE (documents.deleteRecursively());

        if (documentsExist)
            ASSERT_TRUE (documents.createDirectory());

        test::AppProcess app ({}, home);
        const auto mainWindow = waitForStartUp (app, "^Untitled$");
        ASSERT_TRUE (mainWindow.isNotEmpty());
        EXPECT_EQ (documents.exists(), documentsExist);

        juce::String chooser;
        ASSERT_TRUE (test::waitFor ([&]
        {
            pressKeys (mainWindow, { "ctrl+s" });
            test::waitFor ([&] { return (chooser = app.findWindow ("Save a Vux")).isNotEmpty(); }, 3000);
            return chooser.isNotEmpty();
        }, 60000)) << app.getOutput();

        // The name goes where the keyboard is once the chooser has it: no click in the field.
        runTool ({ "xdotool", "windowfocus", "--sync", chooser });
        ASSERT_TRUE (test::waitFor ([&] { return runTool ({ "xdotool", "getwindowfocus" }) == chooser; }, 10000));
        runTool ({ "xdotool", "type", "--delay", "20", "First Show" });
        runTool ({ "xdotool", "key", "Return" });

        const auto show = documents.getChildFile ("First Show.vux");
        EXPECT_TRUE (test::waitFor ([&] { return show.existsAsFile(); }, 30000))
            << "no show at " << show.getFullPathName() << "; the documents folder holds: " << [&]
               {
                   juce::StringArray names;

                   for (const auto& file : documents.findChildFiles (juce::File::findFiles, false))
                       names.add (file.getFileName());

                   return names.joinIntoString (", ");
               }();
        EXPECT_EQ (runTool ({ "xmllint", "--xpath", "name(/*)", show.getFullPathName() }), "VUXRACK");

        app.sendTerminationRequest();
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
    }
}

TEST_F (MainWindowRun, WithNoSaveQuittingAChangedShowAsksNothingButStillKeepsTheWindowState)
{
    struct QuitWay
    {
        const char* name;
        std::function<void (const juce::String& mainWindow)> quit;
    };

    const test::CloseButton closeButton;
    const QuitWay ways[] = {
        { "File, Quit", [] (const juce::String& mainWindow) { quitFromFileMenu (mainWindow); } },
        { "the close button", [&closeButton] (const juce::String& mainWindow) { ASSERT_TRUE (closeButton.press (mainWindow)); } },
    };

    for (const auto& way : ways)
    {
        for (const auto noSave : { true, false })
        {
            SCOPED_TRACE (juce::String (way.name) + (noSave ? " with -nosave" : " without -nosave"));
            writeFirstSettings();

            test::AppProcess app (noSave ? juce::StringArray { "-nosave" } : juce::StringArray(), home);
            ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
            // Named after the show once start-up is over and the splash screen has gone.
            const auto mainWindow = waitForStartUp (app, "^Untitled$");
            ASSERT_TRUE (mainWindow.isNotEmpty());

            // A new rackspace changes the show; its properties, asked at once, stay as they are.
            pressKeys (mainWindow, { "ctrl+shift+n" });
            const auto properties = findWindow ("^Rackspace Properties$", 30000);
            ASSERT_TRUE (properties.isNotEmpty()) << app.getOutput();
            pressKeys (properties, { "Escape" });
            ASSERT_TRUE (test::waitForWindowToGo ({ "^Rackspace Properties$", &app }));
            way.quit (mainWindow);

            if (noSave)
            {
                EXPECT_EQ (app.waitForExit (30000), std::optional<int> (0)) << app.getOutput();
                EXPECT_NE (test::readStoredValue (settingsFile(), "mainWindowState"), std::nullopt)
                    << "the window state is stored whatever happens to the show";
                EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "*.vux").size(), 0);
            }
            else
            {
                // The same change without the switch is worth a question, and the program
                // waits for its answer.
                EXPECT_TRUE (findWindow ("Closing document", 30000).isNotEmpty()) << app.getOutput();
                EXPECT_TRUE (test::holdsThroughout ([&app] { return ! app.waitForExit (0).has_value(); }, 500))
                    << "the program waits for the answer";
                EXPECT_EQ (test::readStoredValue (settingsFile(), "mainWindowState"), std::nullopt);
            }
        }
    }
}

TEST_F (MainWindowRun, TheSplashStaysAboveTheMainWindowUntilItGoes)
{
    test::AppProcess app ({ "-nosave" }, home);
    ASSERT_TRUE (app.isStarted());

    // The stacking order, sampled from the moment both windows show until the splash goes
    // (three seconds after start-up is over). The main window is named after the show soon.
    int samplesWithBoth = 0;
    juce::String mainWindow;
    juce::Rectangle<int> splashArea;
    juce::Image splashPicture;
    const auto screenFile = home.getChildFile ("screen.png");

    test::waitFor ([&]
    {
        if (mainWindow.isEmpty())
            mainWindow = findWindow ("^Untitled$", 0);

        const auto splash = findWindow ("^Vuxstage$", 0);
        const auto order = test::shownWindowsFromTheTop();

        if (mainWindow.isEmpty() || ! order.contains (mainWindow))
            return false;

        if (splash.isEmpty() || ! order.contains (splash))
            return true;

        if (++samplesWithBoth == 1)
        {
            splashArea = test::windowArea (splash);
            splashPicture = test::screenshot (splash, screenFile);
        }

        EXPECT_LT (order.indexOf (splash), order.indexOf (mainWindow))
            << "sample " << samplesWithBoth << ", from the top: " << order.joinIntoString (" ");
        return false;
    }, 60000);

    EXPECT_GT (samplesWithBoth, 0) << "the splash and the main window never showed together\n" << app.getOutput();

    // Where the splash was, the screen comes to show what lies below it, with no mouse move:
    // no window manager repaints it here.
    ASSERT_TRUE (splashPicture.isValid()) << "no picture of the splash";
    double alike = 1.0;
    EXPECT_TRUE (test::waitFor ([&]
    {
        const auto screen = test::screenPicture (screenFile);
        alike = screen.getBounds().contains (splashArea) ? test::sharePixelsAlike (splashPicture, screen.getClippedImage (splashArea)) : 1.0;
        return alike < 0.5;
    }, 30000)) << "the splash's picture stayed on the screen after it went (" << alike << " alike)";

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
