// The end of start-up: which show the program opens (the file it was given, the last show,
// or a new one), and start-up going on only once however often the plug-in scan ends.
#include "app/AppSettings.h"
#include "app/NotificationNames.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"
#include "ui/window/MainPanel.h"

namespace vux
{
namespace
{
class StartupShow : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (folder.getFile().createDirectory());
        show().createNewRackSpace (true);
        ASSERT_TRUE (show().saveAs (given, false, false, false) == juce::FileBasedDocument::savedOk);
        ASSERT_TRUE (show().saveAs (last, false, false, false) == juce::FileBasedDocument::savedOk);
        show().newDocument();
        ASSERT_EQ (show().getFile(), juce::File());
    }

    /** Starts up with that command-line argument and Shift state; returns the file of the
        show that is open afterwards (empty for a new show). */
    juce::File startWith (const juce::String& argument, bool shiftHeld, bool autoLoad)
    {
        auto& settings = *AppSettings::getInstance().userSettings;
        settings.setValue ("autoLoadLastVUX", autoLoad);
        juce::RecentlyOpenedFilesList recent;
        recent.addFile (last);
        settings.setValue ("recentVuxRackFiles", recent.toString());

        show().newDocument();
        window->fileToOpenAtStartup = argument;
        window->isShiftHeld = [shiftHeld] { return shiftHeld; };
        window->continueStartup();
        return show().getFile();
    }

    juce::TemporaryFile folder;
    juce::File given = folder.getFile().getChildFile ("given.vux");
    juce::File last = folder.getFile().getChildFile ("last.vux");
};

TEST_F (StartupShow, TheGivenFileWinsAndShiftOrAFolderGiveANewShow)
{
    const struct { const char* argument; bool shift, autoLoad; const char* opens; } cases[] {
        { "given",   true,  true,  "given" },  // the command line wins over Shift and the setting
        { "given",   false, false, "given" },
        { "",        false, true,  "last" },   // no file: the last show
        { "",        true,  true,  "" },       // Shift skips the last show
        { "",        false, false, "" },       // so does the setting
        { "folder",  false, false, "" },       // a folder is no show
        { "missing", true,  true,  "" },
    };

    for (const auto& c : cases)
    {
        const juce::String argument (c.argument);
        const auto path = argument == "given"   ? given.getFullPathName()
                        : argument == "folder"  ? folder.getFile().getFullPathName()
                        : argument == "missing" ? folder.getFile().getChildFile ("missing.vux").getFullPathName()
                                                : juce::String();
        const auto expected = juce::String (c.opens) == "given" ? given
                            : juce::String (c.opens) == "last"  ? last
                                                                : juce::File();

        EXPECT_EQ (startWith (path, c.shift, c.autoLoad), expected)
            << "argument " << c.argument << ", shift " << c.shift << ", autoLoadLastVUX " << c.autoLoad;
        EXPECT_TRUE (window->startupFinished);
    }
}

TEST_F (StartupShow, AShowPathThatNamesNothingIsReportedInTheLogAndOnThePanelOverANewShow)
{
    const auto missing = folder.getFile().getChildFile ("missing.vux");
    test::LogCapture log;

    EXPECT_EQ (startWith (missing.getFullPathName(), false, true), juce::File()) << "not the last show either";
    EXPECT_TRUE (window->startupFinished);

    const auto lines = log.getLines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains (missing.getFullPathName() + " does not exist")) << lines;
    EXPECT_TRUE (window->getMainPanel()->getMessagesShown().contains ("Show not found: missing.vux"))
        << window->getMainPanel()->getMessagesShown().joinIntoString (" | ");
    EXPECT_FALSE (missing.exists());

    // A show that is there says nothing of the kind.
    const auto before = log.getLines().size();
    EXPECT_EQ (startWith (given.getFullPathName(), false, true), given);

    const auto after = log.getLines();

    for (int i = before; i < after.size(); ++i)
        EXPECT_FALSE (after[i].contains ("does not exist")) << after[i];
}

TEST_F (StartupShow, AFirstStartOfAnInstanceSaysSoBeforeTheShowOpens)
{
    Globals::getInstance().setFirstTime (true);
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "OK"); });

    EXPECT_EQ (startWith (given.getFullPathName(), false, true), given);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("New instance created."));
}

TEST_F (StartupShow, AScanThatEndsTwiceContinuesStartupOnce)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    settings.setValue ("autoLoadLastVUX", false);

    // Each run of the rest of start-up asks about Shift once.
    int runs = 0;
    window->isShiftHeld = [&runs] { ++runs; return false; };

    window->actionListenerCallback (MSG_PLUGIN_SCAN_FINISHED);
    window->actionListenerCallback (MSG_PLUGIN_SCAN_FINISHED);
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_PLUGIN_SCAN_FINISHED);
    test::runPendingMessages();

    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (window->startupFinished);
}

} // namespace
} // namespace vux
