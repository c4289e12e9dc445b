// Runs the real Vuxstage under the test display with a show holding an unconnected MDA Delay
// at a known place of the wiring view: Ctrl+T shows the wiring, a drag with xdotool from the
// audio input block's first output pin to the delay's first input pin draws a cable, and
// Ctrl+S saves it, which xmllint then finds in the show. With and without a window manager: a
// delay added from the quick plug-in finder lands beside the cable that runs below the delay
// already there, not across it, and the block menu's "Bus layout" opens its dialog, which
// draws its own title bar.
#include "plugins/KnownPluginList.h"
#include "plugins/PluginDescription.h"
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;
using test::windowArea;

constexpr int delayId = 4;

class WiringViewRun : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        juce::LV2PluginFormat format;
        format.findAllTypesForFile (found, "http://drobilla.net/plugins/mda/Delay");

        if (found.isEmpty())
            GTEST_SKIP() << "mda-lv2 is not installed";

        writeSettingsWithoutPluginScan();
    }

    /** One rackspace holding the delay, centred across and at 40 % of the height, unwired. */
    juce::File writeShow() const
    {
        return writeShow (0.4, false);
    }

    /** The same delay at the given height, its first output wired to the audio output's first
        input when asked. */
    juce::File writeShow (double delayY, bool wiredToOutput) const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);
        auto* rackSpace = root.createNewChildElement ("RACKSPACE");
        rackSpace->setAttribute ("name", "Wiring");
        auto* delay = rackSpace->createNewChildElement ("PROCESSOR");
        delay->setAttribute ("id", delayId);
        delay->setAttribute ("bypass", 0);
        delay->setAttribute ("prop_dbl_x", 0.5);
        delay->setAttribute ("prop_dbl_y", delayY);
        delay->addChildElement (found[0]->createXml().release());

        if (wiredToOutput)
        {
            auto* cable = rackSpace->createNewChildElement ("CONNECTION");
            cable->setAttribute ("srcID", delayId);
            cable->setAttribute ("srcChannel", 0);
            cable->setAttribute ("dstID", 2);
            cable->setAttribute ("dstChannel", 0);
        }

        const auto show = home.getChildFile ("Wiring.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

    static int countConnections (const juce::File& show, const juce::String& condition)
    {
        return test::xpath (show, "count(//CONNECTION[" + condition + "])").getIntValue();
    }

    juce::OwnedArray<juce::PluginDescription> found;
};

TEST_F (WiringViewRun, ACableDrawnWithTheMouseIsSavedWithTheShow)
{
    const auto show = writeShow();
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Wiring$");
    ASSERT_TRUE (mainWindow.isNotEmpty());
    ASSERT_EQ (countConnections (show, "@dstID='" + juce::String (delayId) + "'"), 0);

    // The wiring view has replaced the rackspace view and holds still before the drag.
    const auto screen = home.getChildFile ("screen.png");
    const auto rackspaceView = test::waitForStillScreen (windowArea (mainWindow), screen);
    test::pressKeys (mainWindow, { "ctrl+t" });
    test::waitForScreenChange (windowArea (mainWindow), rackspaceView, 0.99, screen);

    // The wiring panel fills the right pane below its strip: right of the 300-pixel left pane
    // and the split bar, below the menu bar (24), the top bar (56) and the strip (32). Both
    // blocks are centred across and 150 pixels wide with two pins a side, so their first pins
    // lie 24 pixels left of the panel's middle: the audio input's output pin at its bottom
    // edge, 54 pixels down, and the delay's input pin near the top of the delay.
    const auto area = windowArea (mainWindow);
    const auto panelTop = 24 + 56 + 32;
    const auto pinX = (304 + area.getWidth()) / 2 - 24;
    const auto from = juce::Point<int> (pinX, panelTop + 54);
    const auto panelHeight = area.getHeight() - panelTop - 115;   // the bottom strips take 115
    const auto to = juce::Point<int> (pinX, panelTop + juce::roundToInt (panelHeight * 0.4) - 24);

    // Each step of the drag waits until the pointer is there.
    const auto move = [&] (juce::Point<int> p)
    {
        runTool ({ "xdotool", "mousemove", "--sync", "--window", mainWindow, juce::String (p.x), juce::String (p.y) });
    };

    ASSERT_TRUE (test::waitUntilReadyForInput (mainWindow));
    move (from);
    runTool ({ "xdotool", "mousedown", "1" });

    for (int step = 1; step <= 10; ++step)
        move (from + (to - from) * step / 10);

    // Ctrl+S follows the release in the window's queue of events.
    runTool ({ "xdotool", "mouseup", "1" });

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root", juce::File (shots).getChildFile ("wiring-view.png").getFullPathName() });

    runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+s" });
    const auto wanted = "@srcID='1' and @srcChannel='0' and @dstID='" + juce::String (delayId) + "' and @dstChannel='0'";
    EXPECT_TRUE (test::waitFor ([&] { return countConnections (show, wanted) == 1; }, 20000)) << show.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

// The parameter: whether a window manager runs.
class WiringViewFinderRun : public WiringViewRun,
                            public ::testing::WithParamInterface<bool>
{
protected:
    /** The known-plug-in list holding the delay, as the program stores it. */
    juce::String knownDelay() const
    {
        KnownPluginList list;
        list.addType (PluginDescription (*found[0]));
        return list.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }
};

TEST_P (WiringViewFinderRun, ADelayFromTheFinderLandsBesideTheCableBelowTheLastBlock)
{
    if (IsSkipped())
        return;

    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();
    writeSettingsWithoutPluginScan ({ { "pluginList", knownDelay() }, { "autoOpenPluginUI", "0" } });

    // The delay sits at a fifth of the height with a cable running straight down from its
    // first output to the audio output: the spot 72 pixels below it lies on that cable.
    const auto show = writeShow (0.2, true);
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Wiring$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    test::pressKeys (mainWindow, { "ctrl+p" });
    const auto finder = test::waitForWindow ({ "Quick plugin finder", &app });
    ASSERT_TRUE (finder.isNotEmpty());
    ASSERT_TRUE (test::waitUntilReadyForInput (finder));
    runTool ({ "xdotool", "type", "--delay", "40", "MDA Delay" });
    test::pressKeys (finder, { "Return" });
    ASSERT_TRUE (test::waitForWindowToGo ({ "Quick plugin finder", &app }));

    const auto screen = home.getChildFile ("screen.png");
    test::waitForStillScreen (windowArea (mainWindow), screen);

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root",
                   juce::File (shots).getChildFile (juce::String ("wiring-finder-") + (GetParam() ? "wm" : "bare") + ".png")
                       .getFullPathName() });

    const auto added = "//RACKSPACE/PROCESSOR[@id='" + juce::String (delayId + 1) + "']";
    test::pressKeys (mainWindow, { "ctrl+s" });
    ASSERT_TRUE (test::waitFor ([&] { return test::xpath (show, "count(" + added + ")").getIntValue() == 1; }, 20000))
        << show.loadFileAsString();

    // The panel's size as in the drawing test; both delays are 150 pixels wide with two pins
    // a side, so the cable runs 25 pixels left of the panel's middle.
    const auto area = windowArea (mainWindow);
    const auto panelWidth = area.getWidth() - 304;
    const auto panelHeight = area.getHeight() - (24 + 56 + 32) - 115;
    const auto x = test::xpath (show, "string(" + added + "/@prop_dbl_x)").getDoubleValue() * panelWidth;
    const auto y = test::xpath (show, "string(" + added + "/@prop_dbl_y)").getDoubleValue() * panelHeight;
    const auto cableX = panelWidth / 2 - 25;
    const auto cableTop = 0.2 * panelHeight + 30;
    const auto cableBottom = panelHeight - 60.0;

    const auto acrossTheCable = std::abs (x - cableX) < 75 && y + 30 > cableTop && y - 30 < cableBottom;
    EXPECT_FALSE (acrossTheCable) << "centre " << x << ", " << y << " in a panel of " << panelWidth << " x " << panelHeight;
    const auto onTheDelay = std::abs (x - panelWidth / 2) < 150 && std::abs (y - 0.2 * panelHeight) < 60;
    EXPECT_FALSE (onTheDelay) << "centre " << x << ", " << y;

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

TEST_P (WiringViewFinderRun, TheBlockMenuOpensTheBusLayoutDialogWithItsOwnTitleBar)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();
    writeSettingsWithoutPluginScan();

    const auto show = writeShow (0.4, false);
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Wiring$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    const auto screen = home.getChildFile ("screen.png");
    const auto rackspaceView = test::waitForStillScreen (windowArea (mainWindow), screen);
    test::pressKeys (mainWindow, { "ctrl+t" });
    test::waitForScreenChange (windowArea (mainWindow), rackspaceView, 0.99, screen);
    ASSERT_TRUE (test::waitUntilReadyForInput (mainWindow));
    const auto wiringView = test::waitForStillScreen (windowArea (mainWindow), screen);

    // The delay's middle, as in the drawing test: centred across the panel, at 40 % of its height.
    const auto area = windowArea (mainWindow);
    const auto panelTop = 24 + 56 + 32;
    const auto panelHeight = area.getHeight() - panelTop - 115;
    const juce::Point<int> delayCentre ((304 + area.getWidth()) / 2, panelTop + juce::roundToInt (panelHeight * 0.4));
    runTool ({ "xdotool", "mousemove", "--sync", "--window", mainWindow, juce::String (delayCentre.x), juce::String (delayCentre.y) });
    runTool ({ "xdotool", "click", "3" });

    // The menu shows over the wiring view; "Bus layout" is its sixth item under the block's
    // name: Bypass, Remove, Disconnect, Caption..., Duplicate, Bus layout.
    test::waitForScreenChange (windowArea (mainWindow), wiringView, 0.999, screen);
    juce::StringArray keys;

    for (int i = 0; i < 6; ++i)
        keys.add ("Down");

    keys.add ("Return");

    for (const auto& key : keys)
        runTool ({ "xdotool", "key", "--clearmodifiers", key });

    const auto dialog = test::waitForWindow ({ "Channel and Bus Layout", &app });
    ASSERT_TRUE (dialog.isNotEmpty()) << app.getOutput();

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
        runTool ({ "import", "-silent", "-window", "root",
                   juce::File (shots).getChildFile (juce::String ("bus-layout-") + (GetParam() ? "wm" : "bare") + ".png")
                       .getFullPathName() });

    // Under a window manager the dialog asks for no decorations of its own: it draws its title bar.
    if (GetParam())
    {
        const auto hints = runTool ({ "xprop", "-id", dialog, "_MOTIF_WM_HINTS" });
        const auto values = juce::StringArray::fromTokens (hints.fromFirstOccurrenceOf ("=", false, false), ",", {});
        ASSERT_GE (values.size(), 3) << hints;
        EXPECT_EQ (values[2].trim(), "0x0") << hints;
    }

    test::pressKeys (dialog, { "Escape" });
    EXPECT_TRUE (test::waitForWindowToGo ({ "Channel and Bus Layout", &app }));
    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

INSTANTIATE_TEST_SUITE_P (Display, WiringViewFinderRun, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info)
                          {
                              return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                          });

} // namespace
} // namespace vux
