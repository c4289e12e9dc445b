// The real Vuxstage executable's windows on a display of the test's own, under a window
// manager (openbox) and without one: every window of the Window menu comes up with a title
// bar, inside the screen and clear of the main window's menu bar, and its close button closes
// it; the Latency Tool and the Recording Options paint their own background over the main
// window; and a menu or list closed by choosing an item, or a dropped drag image, leaves
// nothing behind on the screen, with no mouse move to repaint it.
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;

struct WindowMenuEntry
{
    int index;            // among the Window menu's items, separators not counted
    const char* title;    // the window's title, or (the script editor's) how it starts
    bool nativeTitleBar;
};

const WindowMenuEntry windowMenuWindows[] = {
    { 6, "Available Plugins", true },
    { 7, "Rig Manager", true },
    { 8, "MIDI Monitor", true },
    { 9, "Song Lyrics/Chords Editor", true },
    { 10, "MIDI Assignment List", false },
    { 11, "Latency Tool", true },
    { 12, "Script Logger", true },
    { 13, "Script Editor", true },
};

constexpr int latencyToolEntry = 5;
constexpr int menuBarHeight = 24;          // the class library's menu bar at the top of the main window
constexpr juce::uint32 windowColour = 0xff303030;   // the theme's window background

juce::StringPairArray describeWindow (const juce::String& windowId)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xwininfo", "-id", windowId })))
        values.set (line.upToFirstOccurrenceOf (":", false, false).trim(), line.fromFirstOccurrenceOf (":", false, false).trim());

    return values;
}

/** Where the window's own area is on the screen, whatever frame is around it. */
juce::Rectangle<int> clientArea (const juce::String& windowId)
{
    const auto values = describeWindow (windowId);
    return { values["Absolute upper-left X"].getIntValue(), values["Absolute upper-left Y"].getIntValue(),
             values["Width"].getIntValue(), values["Height"].getIntValue() };
}

bool isShown (const juce::String& windowId)
{
    return describeWindow (windowId)["Map State"] == "IsViewable";
}

/** The window manager's frame around the window (its title bar on top); none without one. */
juce::BorderSize<int> frameAround (const juce::String& windowId)
{
    const auto text = runTool ({ "xprop", "-id", windowId, "_NET_FRAME_EXTENTS" });

    if (! text.contains ("="))
        return {};

    // left, right, top, bottom
    const auto values = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("=", false, false), ",", "");
    return values.size() == 4 ? juce::BorderSize<int> (values[2].getIntValue(), values[0].getIntValue(),
                                                       values[3].getIntValue(), values[1].getIntValue())
                              : juce::BorderSize<int>();
}

/** Waits until the window stays where it is: a window manager frames and places it after
    it shows. */
juce::Rectangle<int> settledOuterArea (const juce::String& windowId, bool framed)
{
    return test::waitForSettledArea ([&]
    {
        const auto frame = frameAround (windowId);
        return ! framed || frame.getTop() > 0 ? frame.addedTo (clientArea (windowId)) : juce::Rectangle<int>();
    });
}

/** The pop-up menu or list that shows, if one does. */
juce::String shownMenu()
{
    return test::findWindows ("^menu$")[0];
}

/** Clicks the menu bar's Window title until its menu is open. */
bool openWindowMenu (const juce::String& mainWindow)
{
    return test::waitFor ([&]
    {
        runTool ({ "xdotool", "mousemove", "--window", mainWindow, "213", "11" });
        runTool ({ "xdotool", "click", "1" });
        return test::waitFor ([] { return shownMenu().isNotEmpty(); }, 2000);
    }, 20000);
}

/** Picks an item of the Window menu with the keys, as a user who knows the menu would. */
bool chooseFromWindowMenu (const juce::String& mainWindow, int index)
{
    if (! openWindowMenu (mainWindow))
        return false;

    // The menu takes the keys in the order they come.
    for (int i = 0; i <= index; ++i)
        runTool ({ "xdotool", "key", "Down" });

    runTool ({ "xdotool", "key", "Return" });
    return true;
}

juce::Image takeScreenshot (const juce::File& file)
{
    return test::screenPicture (file);
}

void keepScreenshot (const juce::File& file, const juce::String& name)
{
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
        file.copyFileTo (juce::File (folder).getChildFile (name + ".png"));
}

class WindowsRun : public test::ProgramRunWithoutPluginScan
{
protected:
    void TearDown() override
    {
        app.reset();
        closeButton.reset();
        display.reset();
        ProgramRun::TearDown();
    }

    /** A display of the test's own, then the program on it with its start-up over. */
    void start (bool withWindowManager)
    {
        display = std::make_unique<test::PrivateDisplay> (withWindowManager);
        ASSERT_TRUE (display->start()) << display->getStartFailure();
        closeButton = std::make_unique<test::CloseButton>();

        app = std::make_unique<test::AppProcess> (juce::StringArray { "-nosave" }, home);

        // Named after the show once start-up is over; the splash then goes.
        mainWindow = waitForStartUp (*app, "^Untitled$");
        ASSERT_TRUE (mainWindow.isNotEmpty());
        settledOuterArea (mainWindow, withWindowManager);
        test::waitForStillScreen (clientArea (mainWindow), screenshotFile ("start"));

        // The pointer rests where no window is about to come up.
        runTool ({ "xdotool", "mousemove", "2", juce::String (test::PrivateDisplay::height - 2) });
    }

    juce::Rectangle<int> screen() const { return { test::PrivateDisplay::width, test::PrivateDisplay::height }; }

    juce::Rectangle<int> mainMenuBar() const { return clientArea (mainWindow).withHeight (menuBarHeight); }

    juce::File screenshotFile (const juce::String& name) const { return home.getChildFile (name + ".png"); }

    void checkEveryWindowOfTheWindowMenu (bool withWindowManager)
    {
        start (withWindowManager);

        if (HasFatalFailure())
            return;

        const auto mainArea = settledOuterArea (mainWindow, withWindowManager);
        EXPECT_TRUE (screen().contains (mainArea)) << "the main window, title bar and all: " << mainArea.toString();

        if (withWindowManager)
            EXPECT_GT (frameAround (mainWindow).getTop(), 0) << "the main window has a title bar";

        for (const auto& entry : windowMenuWindows)
        {
            SCOPED_TRACE (entry.title);
            ASSERT_TRUE (chooseFromWindowMenu (mainWindow, entry.index)) << app->getOutput();
            const auto window = test::waitForWindow ({ "^" + juce::String (entry.title), app.get() }, 20000);
            ASSERT_TRUE (window.isNotEmpty()) << app->getOutput();

            // A window manager slowed down by a busy machine can leave a new window where it
            // was mapped for a while before it goes where the program put it: the place is
            // the one it comes to rest in.
            const auto framed = withWindowManager && entry.nativeTitleBar;
            auto outer = settledOuterArea (window, framed);
            test::waitFor ([&]
            {
                if (screen().contains (outer) && ! outer.intersects (mainMenuBar()))
                    return true;

                outer = settledOuterArea (window, framed);
                return false;
            }, 5000, 200);

            if (framed)
                EXPECT_GT (frameAround (window).getTop(), 0) << "a title bar from the window manager";

            EXPECT_TRUE (screen().contains (outer)) << outer.toString();
            EXPECT_FALSE (outer.intersects (mainMenuBar()))
                << outer.toString() << " covers the main window's menu bar " << mainMenuBar().toString();

            // The window manager's close button, found by the window's title, or without one
            // the message it would send.
            if (withWindowManager)
                runTool ({ "wmctrl", "-c", entry.title });
            else
                EXPECT_TRUE (closeButton->press (window));

            EXPECT_TRUE (test::waitFor ([&] { return ! isShown (window); }, 10000)) << "the close button closes it";
        }

        app->sendTerminationRequest();
        EXPECT_EQ (app->waitForExit(), std::optional<int> (0)) << app->getOutput();
    }

    /** Opens a window over the main window and compares its area with the screen before. */
    void checkPaintsItsOwnBackground (const juce::String& name, const std::function<juce::String()>& open)
    {
        SCOPED_TRACE (name);
        const auto before = takeScreenshot (screenshotFile (name + "-before"));
        const auto window = open();
        ASSERT_TRUE (window.isNotEmpty()) << app->getOutput();
        settledOuterArea (window, false);
        const auto area = clientArea (window);
        const auto file = screenshotFile (name);
        const auto shown = test::waitForStillScreen (area, file);
        keepScreenshot (file, name);

        ASSERT_TRUE (clientArea (mainWindow).contains (area)) << "over the main window: " << area.toString();
        EXPECT_LT (test::alikeWithin (before, shown, area), 0.5) << "the main window shows through";
    }

    void checkTheLatencyToolAndRecordingOptions (bool withWindowManager)
    {
        start (withWindowManager);

        if (HasFatalFailure())
            return;

        const auto tag = juce::String (withWindowManager ? "-wm" : "-bare");
        juce::String latencyTool;

        checkPaintsItsOwnBackground ("latency-tool" + tag, [&]
        {
            const auto& entry = windowMenuWindows[latencyToolEntry];
            latencyTool = chooseFromWindowMenu (mainWindow, entry.index) ? test::waitForWindow ({ "^" + juce::String (entry.title), app.get() }, 20000) : juce::String();
            return latencyTool;
        });

        if (HasFatalFailure())
            return;

        if (withWindowManager)
            runTool ({ "wmctrl", "-i", "-c", latencyTool });
        else
            closeButton->press (latencyTool);

        ASSERT_TRUE (test::waitFor ([&] { return ! isShown (latencyTool); }, 10000));
        test::waitForStillScreen (clientArea (mainWindow), screenshotFile ("closed"));

        juce::String recordingOptions;

        checkPaintsItsOwnBackground ("recording-options" + tag, [&]
        {
            // The recorder's button at the foot of the main window, 47 from its left and 73
            // from its bottom.
            const auto main = clientArea (mainWindow);
            runTool ({ "xdotool", "mousemove", "--window", mainWindow, "47", juce::String (main.getHeight() - 73) });
            runTool ({ "xdotool", "click", "1" });
            runTool ({ "xdotool", "mousemove", "2", juce::String (test::PrivateDisplay::height - 2) });
            recordingOptions = test::waitForWindow ({ "^Recording Options$", app.get() }, 20000);
            return recordingOptions;
        });

        if (HasFatalFailure())
            return;

        // Below its last row the dialog shows nothing but its background.
        const auto area = clientArea (recordingOptions);
        const auto shown = juce::ImageFileFormat::loadFrom (screenshotFile ("recording-options" + tag));
        EXPECT_EQ (shown.getPixelAt (area.getX() + 4, area.getBottom() - 4).getARGB(), windowColour);
        EXPECT_EQ (shown.getPixelAt (area.getRight() - 4, area.getBottom() - 4).getARGB(), windowColour);

        test::pressKeys (recordingOptions, { "Escape" });
        EXPECT_TRUE (test::waitFor ([&] { return ! isShown (recordingOptions); }, 10000));

        app->sendTerminationRequest();
        EXPECT_EQ (app->waitForExit(), std::optional<int> (0)) << app->getOutput();
    }

    std::unique_ptr<test::PrivateDisplay> display;
    std::unique_ptr<test::CloseButton> closeButton;
    std::unique_ptr<test::AppProcess> app;
    juce::String mainWindow;
};

TEST_F (WindowsRun, UnderAWindowManagerEveryWindowOfTheWindowMenuHasATitleBarAndItsCloseButtonClosesIt)
{
    checkEveryWindowOfTheWindowMenu (true);
}

TEST_F (WindowsRun, WithoutAWindowManagerEveryWindowOfTheWindowMenuComesUpInsideTheScreenClearOfTheMenuBar)
{
    checkEveryWindowOfTheWindowMenu (false);
}

TEST_F (WindowsRun, UnderAWindowManagerTheLatencyToolAndRecordingOptionsPaintTheirBackground)
{
    checkTheLatencyToolAndRecordingOptions (true);
}

TEST_F (WindowsRun, WithoutAWindowManagerTheLatencyToolAndRecordingOptionsPaintTheirBackground)
{
    checkTheLatencyToolAndRecordingOptions (false);
}

TEST_F (WindowsRun, AMenuOrListClosedByChoosingAnItemLeavesNothingBehindWithoutAMouseMove)
{
    // Without a window manager nobody else repaints what a closed pop-up uncovers.
    start (false);
    ASSERT_FALSE (HasFatalFailure());

    struct Popup
    {
        const char* name;
        std::function<bool()> prepare, open;
        int itemY;   // the item that shows already (the rackspace view, the bit depth in use), in the pop-up
    };

    juce::String recordingOptions;
    const Popup popups[] = {
        { "the Window menu", [] { return true; }, [&] { return openWindowMenu (mainWindow); }, 14 },
        { "the Recording Options' bit depth list",
          [&]
          {
              const auto main = clientArea (mainWindow);
              runTool ({ "xdotool", "mousemove", "--window", mainWindow, "47", juce::String (main.getHeight() - 73) });
              runTool ({ "xdotool", "click", "1" });
              recordingOptions = test::waitForWindow ({ "^Recording Options$", app.get() }, 20000);

              if (recordingOptions.isEmpty())
                  return false;

              settledOuterArea (recordingOptions, false);
              test::waitForStillScreen (clientArea (recordingOptions), screenshotFile ("recording-options"));
              return true;
          },
          [&]
          {
              // The list opens from the bit depth box, 55 from the dialog's left and 80 from its bottom.
              return test::waitFor ([&]
              {
                  const auto dialog = clientArea (recordingOptions);
                  runTool ({ "xdotool", "mousemove", "--window", recordingOptions, "55", juce::String (dialog.getHeight() - 80) });
                  runTool ({ "xdotool", "click", "1" });
                  return test::waitFor ([] { return shownMenu().isNotEmpty(); }, 2000);
              }, 20000);
          },
          35 },
    };

    for (const auto& popup : popups)
    {
        SCOPED_TRACE (popup.name);
        ASSERT_TRUE (popup.prepare()) << app->getOutput();
        const auto beneath = takeScreenshot (screenshotFile ("beneath"));
        ASSERT_TRUE (popup.open()) << app->getOutput();

        const auto menu = shownMenu();
        const auto area = test::waitForSettledArea ([&] { return clientArea (menu); });
        test::waitForScreenChange (area, beneath, 0.9, screenshotFile ("popup"));   // the pop-up shows

        // An item chosen with the mouse, which then rests there: the one in use, so that
        // nothing else changes.
        runTool ({ "xdotool", "mousemove", "--window", menu, "30", juce::String (popup.itemY) });
        runTool ({ "xdotool", "click", "1" });
        ASSERT_TRUE (test::waitFor ([&] { return ! isShown (menu); }, 10000));

        // What the pop-up covered shows again, with no mouse move.
        const auto file = screenshotFile ("after-popup");
        test::waitForScreenLike (area, beneath, 0.95, file);
        keepScreenshot (file, "after-popup-" + juce::String (&popup - popups));
    }

    if (recordingOptions.isNotEmpty())
        test::pressKeys (recordingOptions, { "Escape" });

    app->sendTerminationRequest();
    EXPECT_EQ (app->waitForExit(), std::optional<int> (0)) << app->getOutput();
}

TEST_F (WindowsRun, ADroppedDragImageLeavesNothingBehindWithoutAMouseMove)
{
    start (false);
    ASSERT_FALSE (HasFatalFailure());

    // The rackspace row at the top of the list, dragged 150 pixels down and dropped on the
    // empty list below: nothing moves, and its picture under the pointer goes.
    const auto main = clientArea (mainWindow);
    const juce::Point<int> from (60, 124), to (60, 274);
    const auto area = juce::Rectangle<int> (main.getX(), main.getY() + to.y - 40, 300, 80);
    const auto beneath = takeScreenshot (screenshotFile ("beneath"));

    // Each step of the drag waits until the pointer is there.
    runTool ({ "xdotool", "mousemove", "--sync", "--window", mainWindow, juce::String (from.x), juce::String (from.y) });
    runTool ({ "xdotool", "mousedown", "1" });

    for (int step = 1; step <= 10; ++step)
        runTool ({ "xdotool", "mousemove", "--sync", "--window", mainWindow, juce::String (from.x),
                   juce::String (from.y + (to.y - from.y) * step / 10) });

    test::waitForScreenChange (area, beneath, 0.9, screenshotFile ("dragging"));   // the drag image shows
    runTool ({ "xdotool", "mouseup", "1" });

    // What the drag image covered shows again, with no mouse move.
    const auto file = screenshotFile ("after-drop");
    test::waitForScreenLike (area, beneath, 0.95, file);
    keepScreenshot (file, "after-drop");

    app->sendTerminationRequest();
    EXPECT_EQ (app->waitForExit(), std::optional<int> (0)) << app->getOutput();
}

} // namespace
} // namespace vux
