// Runs the real Vuxstage on a display of its own, with and without a window manager, on show A
// in a documents folder that also holds a copy, a text file and a truncated show. File > Open
// (Ctrl+O), a name typed into the chooser's file field and a click on its Open button open
// the file typed, as Return does, not the one highlighted in the list; a file that is no show
// is reported, and the show that was open stays.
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
class OpenChooserRun : public test::ProgramRunWithoutPluginScan,
                       public ::testing::WithParamInterface<bool>
{
protected:
    juce::File writeFiles() const
    {
        const auto documents = home.getChildFile ("Documents");
        EXPECT_TRUE (documents.createDirectory());

        for (auto* name : { "A", "Copy" })
            EXPECT_TRUE (documents.getChildFile (juce::String (name) + ".vux")
                             .replaceWithText ("<VUXRACK version=\"3.4\" activeRackSpace=\"0\"><RACKSPACE name=\"" + juce::String (name)
                                               + " rack\"/></VUXRACK>\n"));

        EXPECT_TRUE (documents.getChildFile ("notes.txt").replaceWithText ("just some notes\n"));
        EXPECT_TRUE (documents.getChildFile ("Broken.vux").replaceWithText ("<VUXRACK version=\"3.4\" activeRack"));
        return documents.getChildFile ("A.vux");
    }

    /** Ctrl+O, the name typed over the file field's text, and a click on Open. */
    static void openByButton (const test::AppProcess& app, const juce::String& mainWindow, const juce::String& name)
    {
        const auto chooser = test::openWithKeys (mainWindow, { "ctrl+o" }, { "Load a Vux", &app });
        ASSERT_TRUE (chooser.isNotEmpty());

        // The file field sits 62 pixels above the chooser's bottom edge, Open at its
        // bottom right.
        const auto size = windowArea (chooser);
        test::typeIntoField (chooser, { size.getWidth() / 2 + 23, size.getHeight() - 62 }, name);
        runTool ({ "xdotool", "mousemove", "--window", chooser, juce::String (size.getWidth() - 55),
                   juce::String (size.getHeight() - 24), "click", "1" });
        EXPECT_TRUE (test::waitForWindowToGo ({ "Load a Vux", &app }, 20000)) << "Open confirms the typed name";
    }
};

TEST_P (OpenChooserRun, ANameTypedAndConfirmedWithTheOpenButtonIsTheFileOpened)
{
    test::PrivateDisplay display (GetParam());
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    const auto showA = writeFiles();
    test::AppProcess app ({ showA.getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^A$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    // What is no show is reported, and A stays open.
    for (auto* bad : { "notes.txt", "Broken.vux" })
    {
        SCOPED_TRACE (bad);
        openByButton (app, mainWindow, bad);
        const auto error = test::waitForWindow ({ "Failed to open file", &app }, 20000);
        EXPECT_TRUE (error.isNotEmpty()) << "the error shows\n" << app.getOutput();

        if (error.isNotEmpty())
        {
            pressKeys (error, { "Return" });
            EXPECT_TRUE (test::waitForWindowToGo ({ "Failed to open file", &app }, 20000));
        }

        EXPECT_TRUE (app.findWindow ("^A$").isNotEmpty());
    }

    openByButton (app, mainWindow, "Copy.vux");
    EXPECT_TRUE (test::waitForWindow ({ "^Copy$", &app, 600 }, 30000).isNotEmpty()) << "the copy opens";
    quit (app);
}

INSTANTIATE_TEST_SUITE_P (Display, OpenChooserRun, ::testing::Bool(), test::windowManagerCaseName);

} // namespace
} // namespace vux
