// Runs the real Vuxstage on a display of its own, with and without a window manager, on show A,
// adds a variation from the keyboard and then starts the program a second time with show B, as
// a file manager or a terminal would: the running program asks about A's changes first, as
// File > Open does. "Cancel" keeps A open with its change; "Save" writes A, then opens B.
#include "support/CommandTestSupport.h"
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ShowFiles.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vux
{
namespace
{
using test::pressKeys;

// The parameters: whether a window manager runs, and whether the question is answered with
// "Save" (Return) rather than "Cancel" (Escape).
class ShowHandOverRun : public test::ProgramRunWithoutPluginScan,
                        public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
protected:
    juce::File writeShow (const juce::String& name) const
    {
        const auto show = home.getChildFile (name + ".vux");
        EXPECT_TRUE (test::writeShowOfRackSpaces (show, { name + " rack" }));
        return show;
    }

    static juce::String countVariations (const juce::File& show)
    {
        return test::xpath (show, "count(/VUXRACK/RACKSPACE/PRESET[@name='Variation 1'])");
    }
};

TEST_P (ShowHandOverRun, AShowHandedToTheRunningProgramAsksAboutTheChangesFirst)
{
    const auto [withWindowManager, save] = GetParam();
    test::PrivateDisplay display (withWindowManager);
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    const auto showA = writeShow ("A"), showB = writeShow ("B");
    const auto storedA = showA.loadFileAsString();
    test::AppProcess app ({ showA.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^A$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // A new variation changes A; its name prompt is left as it is.
    pressKeys (mainWindow, { "ctrl+n" });
    const auto prompt = test::waitForWindow ({ "^Variation name$", &app });
    ASSERT_TRUE (prompt.isNotEmpty()) << "Ctrl+N adds a variation and asks for its name";
    pressKeys (prompt, { "Escape" });
    ASSERT_TRUE (test::waitForWindowToGo ({ "^Variation name$", &app }));

    // The second start hands B over and ends.
    test::AppProcess second ({ showB.getFullPathName() }, home);
    EXPECT_EQ (second.waitForExit (30000), std::optional<int> (0)) << second.getOutput();

    const auto question = test::waitForWindow ({ "Closing document", &app }, 30000);
    ASSERT_TRUE (question.isNotEmpty()) << "B is not opened before A's changes are asked about\n" << app.getOutput();
    EXPECT_EQ (showA.loadFileAsString(), storedA) << "nothing is written before the answer";
    pressKeys (question, { save ? "Return" : "Escape" });
    ASSERT_TRUE (test::waitForWindowToGo ({ "Closing document", &app }));

    if (save)
    {
        EXPECT_TRUE (test::waitFor ([&] { return countVariations (showA) == "1"; }, 30000)) << showA.loadFileAsString();
        EXPECT_TRUE (test::waitForWindow ({ "^B$", &app, 600 }).isNotEmpty()) << "B opens once A is saved";
        quit (app);
        return;
    }

    EXPECT_TRUE (test::holdsThroughout ([&] { return app.findWindow ("^A$").isNotEmpty(); }, 1500))
        << "\"Cancel\" keeps A open";
    EXPECT_EQ (showA.loadFileAsString(), storedA);

    // A still holds its change: Ctrl+S writes the variation.
    pressKeys (mainWindow, { "ctrl+s" });
    EXPECT_TRUE (test::waitFor ([&] { return countVariations (showA) == "1"; }, 30000)) << showA.loadFileAsString();
    quit (app);
}

INSTANTIATE_TEST_SUITE_P (Display, ShowHandOverRun, ::testing::Combine (::testing::Bool(), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<bool, bool>>& info)
                          {
                              return juce::String (std::get<0> (info.param) ? "UnderAWindowManager" : "WithoutAWindowManager")
                                         .toStdString()
                                     + (std::get<1> (info.param) ? "_Save" : "_Cancel");
                          });

} // namespace
} // namespace vux
