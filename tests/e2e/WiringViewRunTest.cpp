// Runs the real Vuxstage under the test display with a show holding an unconnected MDA Delay
// at a known place of the wiring view: Ctrl+T shows the wiring, a drag with xdotool from the
// audio input block's first output pin to the delay's first input pin draws a cable, and
// Ctrl+S saves it, which xmllint then finds in the show.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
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
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);
        auto* rackSpace = root.createNewChildElement ("RACKSPACE");
        rackSpace->setAttribute ("name", "Wiring");
        auto* delay = rackSpace->createNewChildElement ("PROCESSOR");
        delay->setAttribute ("id", delayId);
        delay->setAttribute ("bypass", 0);
        delay->setAttribute ("prop_dbl_x", 0.5);
        delay->setAttribute ("prop_dbl_y", 0.4);
        delay->addChildElement (found[0]->createXml().release());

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

} // namespace
} // namespace vux
