// Runs the real Vuxstage under the test display with a show whose front panel holds one button
// widget: a click on the button with xdotool and Ctrl+S save the new value in the show, which
// xmllint reads back; a second click and save bring it back.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;
using test::windowArea;

class FrontPanelClickRun : public test::ProgramRunWithoutPluginScan
{
protected:
    /** One rackspace whose panel is one rack unit nearly filled by a button, off. */
    juce::File writeShow() const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);
        auto* rackSpace = root.createNewChildElement ("RACKSPACE");
        rackSpace->setAttribute ("name", "Buttons");
        auto* unit = rackSpace->createNewChildElement ("RACKVIEW")->createNewChildElement ("RACKUNIT");
        unit->setAttribute ("size", 1);
        unit->setAttribute ("style", 0);

        auto* button = unit->createNewChildElement ("WIDGET");
        button->setAttribute ("type", 3);
        button->setAttribute ("style", 0);
        button->setAttribute ("id", 1);
        button->setAttribute ("x", 0.5);
        button->setAttribute ("y", 0.5);
        button->setAttribute ("width", 0.9);
        button->setAttribute ("height", 0.9);
        button->setAttribute ("caption", "Go");
        button->setAttribute ("nodeId", 0);
        button->setAttribute ("paramIndex", -1);
        button->setAttribute ("widgetValue", 0.0);

        const auto show = home.getChildFile ("Buttons.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

    /** The button's value in the saved show, as xmllint reads it; -1 when it has none. */
    static double savedValue (const juce::File& show)
    {
        const auto text = test::xpath (show, "string(//WIDGET[@type='3']/@widgetValue)");
        return text.containsOnly ("0123456789.") && text.isNotEmpty() ? text.getDoubleValue() : -1.0;
    }
};

TEST_F (FrontPanelClickRun, AClickOnAButtonWidgetIsSavedWithTheShow)
{
    const auto show = writeShow();
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Buttons$");   // the show names the window
    ASSERT_TRUE (mainWindow.isNotEmpty());
    ASSERT_EQ (savedValue (show), 0.0);

    // Inside the button: across, the middle of the right pane (right of the 300-pixel left
    // pane and the split bar); down, below the menu bar, the top bar (56) and the right pane's
    // strip (32), well inside the rack unit, which the panel scales to the pane's width.
    const auto width = windowArea (mainWindow).getWidth();
    const auto button = juce::Point<int> ((304 + width) / 2, 24 + 56 + 32 + 150);
    // The click has counted once the button shows its new state; then the show is saved.
    const auto screen = home.getChildFile ("screen.png");
    const auto clickAndSave = [&]
    {
        ASSERT_TRUE (test::waitUntilReadyForInput (mainWindow));
        const auto before = test::waitForStillScreen (windowArea (mainWindow), screen);
        runTool ({ "xdotool", "mousemove", "--window", mainWindow, juce::String (button.x), juce::String (button.y), "click", "1" });
        test::waitForScreenChange (windowArea (mainWindow), before, 0.999, screen);
        runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+s" });
    };

    clickAndSave();
    EXPECT_TRUE (test::waitFor ([&show] { return savedValue (show) == 1.0; }, 20000)) << show.loadFileAsString();

    clickAndSave();
    EXPECT_TRUE (test::waitFor ([&show] { return savedValue (show) == 0.0; }, 20000)) << show.loadFileAsString();

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
