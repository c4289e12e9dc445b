// Runs the real Vuxstage on a display of its own, with and without a window manager, on a show
// of one rackspace with a button on its front panel, two variations and a song whose two parts
// play them. Looking at every view and quitting asks nothing: nothing a save writes changed.
// A click on the button does change what a save writes: the quit asks, "Save" keeps the new
// value, and the next start shows it and asks nothing again.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::pressKeys;
using test::runTool;
using test::windowArea;

// The parameter: whether a window manager runs.
class ChangedFlagRun : public test::ProgramRunWithoutPluginScan,
                       public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ProgramRunWithoutPluginScan::SetUp();

        if (! IsSkipped() && ! HasFatalFailure())
        {
            ASSERT_TRUE (display.start()) << display.getStartFailure();
        }
    }

    /** The rackspace "Piano" with a button (off in "Default", on in "Verse"), and the song
        "Blue Bossa" whose "Intro" plays "Default" and whose "Verse" plays "Verse". */
    juce::File writeShow() const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);
        auto* rackSpace = root.createNewChildElement ("RACKSPACE");
        rackSpace->setAttribute ("name", "Piano");
        rackSpace->setAttribute ("uid", "piano-uid");
        rackSpace->setAttribute ("activePreset", 0);
        auto* unit = rackSpace->createNewChildElement ("RACKVIEW")->createNewChildElement ("RACKUNIT");
        unit->setAttribute ("size", 1);
        unit->setAttribute ("style", 0);

        auto* button = unit->createNewChildElement ("WIDGET");
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, juce::var>> {
                 { "type", 3 }, { "style", 0 }, { "id", 1 }, { "x", 0.5 }, { "y", 0.5 }, { "width", 0.9 }, { "height", 0.9 },
                 { "caption", "Go" }, { "nodeId", 0 }, { "paramIndex", -1 }, { "widgetValue", 0.0 } })
            button->setAttribute (name, value.toString());

        for (const auto& [name, value] : { std::pair<const char*, double> { "Default", 0.0 }, { "Verse", 1.0 } })
        {
            auto* variation = rackSpace->createNewChildElement ("PRESET");
            variation->setAttribute ("name", name);
            auto* param = variation->createNewChildElement ("PARAM");
            param->setAttribute ("widgetId", 1);
            param->setAttribute ("value", value);
            param->setAttribute ("onLoadValue", value);
        }

        auto* setlists = root.createNewChildElement ("SETLISTS");
        setlists->setAttribute ("activeSetlist", 0);
        auto* song = setlists->createNewChildElement ("SONG");
        song->setAttribute ("songName", "Blue Bossa");
        song->setAttribute ("uid", "blue-bossa-uid");

        for (const auto& [name, variation] : { std::pair<const char*, int> { "Intro", 0 }, { "Verse", 1 } })
        {
            auto* part = song->createNewChildElement ("SONG_PART");
            part->setAttribute ("songPartName", name);
            part->setAttribute ("rackspace", 0);
            part->setAttribute ("rackspaceID", "piano-uid");
            part->setAttribute ("variation", variation);
        }

        const auto show = home.getChildFile ("Bossa.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

    /** Asks the program to quit and expects it to end without a question. */
    static void expectQuitWithoutQuestion (test::AppProcess& app)
    {
        app.sendTerminationRequest();
        const auto status = app.waitForExit (20000);

        if (! status.has_value())
        {
            ADD_FAILURE() << "the quit asks although nothing a save writes changed:\n" << test::describeWindows();
            if (const auto question = app.findWindow ("Closing document"); question.isNotEmpty())
                pressKeys (question, { "alt+d" });

            app.waitForExit (20000);
            return;
        }

        EXPECT_EQ (status, std::optional<int> (0)) << app.getOutput();
    }

    /** The button's value in the show's "Default" variation, as xmllint reads it. */
    static juce::String storedValue (const juce::File& show)
    {
        return test::xpath (show, "number(//PRESET[@name='Default']/PARAM[@widgetId='1']/@value)");
    }

    test::PrivateDisplay display { GetParam() };
};

TEST_P (ChangedFlagRun, LookingAtEveryViewAsksNothingOnQuit)
{
    const auto show = writeShow();
    const auto stored = show.loadFileAsString();
    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Bossa$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // The wiring view, the front panel, the setlist view with its song, and the front panel
    // again: each key waits for the view it brings.
    const auto screen = home.getChildFile ("screen.png");
    auto before = test::waitForStillScreen (windowArea (mainWindow), screen);

    for (const auto* key : { "ctrl+t", "ctrl+t", "ctrl+shift+l", "ctrl+t" })
    {
        SCOPED_TRACE (key);
        pressKeys (mainWindow, { key });
        test::waitForScreenChange (windowArea (mainWindow), before, 0.999, screen);
        before = test::waitForStillScreen (windowArea (mainWindow), screen);
    }

    expectQuitWithoutQuestion (app);
    EXPECT_EQ (show.loadFileAsString(), stored);
}

TEST_P (ChangedFlagRun, AClickedButtonIsAskedAboutOnQuitAndKept)
{
    const auto show = writeShow();
    {
        test::AppProcess app ({ show.getFullPathName() }, home);
        const auto mainWindow = waitForStartUp (app, "^Bossa$");
        ASSERT_TRUE (mainWindow.isNotEmpty());

        // Inside the button: across, the middle of the right pane (right of the 300-pixel
        // left pane and the split bar); down, well inside the rack unit.
        const auto width = windowArea (mainWindow).getWidth();
        const auto button = juce::Point<int> ((304 + width) / 2, 24 + 56 + 32 + 150);
        const auto screen = home.getChildFile ("screen.png");
        ASSERT_TRUE (test::waitUntilReadyForInput (mainWindow));
        const auto before = test::waitForStillScreen (windowArea (mainWindow), screen);
        runTool ({ "xdotool", "mousemove", "--window", mainWindow, juce::String (button.x), juce::String (button.y), "click", "1" });
        test::waitForScreenChange (windowArea (mainWindow), before, 0.999, screen);

        app.sendTerminationRequest();
        const auto question = test::waitForWindow ({ "Closing document", &app }, 30000);
        ASSERT_TRUE (question.isNotEmpty()) << "the clicked button is worth a question\n" << app.getOutput();
        pressKeys (question, { "Return" });
        EXPECT_EQ (app.waitForExit (30000), std::optional<int> (0)) << app.getOutput();
    }

    EXPECT_EQ (storedValue (show), "1") << show.loadFileAsString();

    // The next start brings the value back, and asks nothing when it quits.
    test::AppProcess again ({ show.getFullPathName() }, home);
    ASSERT_TRUE (waitForStartUp (again, "^Bossa$").isNotEmpty());
    expectQuitWithoutQuestion (again);
    EXPECT_EQ (storedValue (show), "1");
}

INSTANTIATE_TEST_SUITE_P (Display, ChangedFlagRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
