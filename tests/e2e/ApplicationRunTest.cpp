// Runs the real Vuxstage executable under the test display, each run with a fresh settings
// folder, and checks what a user would see on disk and in the exit status.
#include "support/DesktopTools.h"
#include "support/HostileFiles.h"
#include "support/ProgramRun.h"
#include "platform/SharedImageSegments.h"

#include <gtest/gtest.h>

#include <csignal>

namespace vux
{
namespace
{
using test::AppProcess;
using test::waitFor;

/** The settings of an instance as a string table, written as the program stores them. */
std::vector<std::pair<juce::String, juce::String>> valuesOf (const juce::StringPairArray& values)
{
    std::vector<std::pair<juce::String, juce::String>> pairs;

    // Setting a key twice in a StringPairArray replaces its value, so the list holds one pair for
    // a key, in the table's order.
    for (const auto& key : values.getAllKeys())
        pairs.emplace_back (key, values[key]);

    return pairs;
}

// Puts the instance name first in the base fixture's calls and takes settings as a string table.
// The name also picks the settings file: "settings" is the default instance's, "studio" that of
// the instance started with -in=studio.
class ApplicationRun : public test::ProgramRun
{
protected:
    void writeSettings (const juce::String& instance, const juce::StringPairArray& values) const
    {
        ProgramRun::writeSettings (valuesOf (values), instance);
    }

    juce::String stored (const juce::String& instance, const juce::String& key) const
    {
        // The base class takes the key first. Both arguments are strings, so without the qualifier
        // this would still compile and call itself without end, swapping them each time.
        return ProgramRun::stored (key, instance);
    }

    static void quitAndExpectSuccess (AppProcess& app) { quit (app); }
};

TEST_F (ApplicationRun, DefaultInstanceStartsAndQuitsWithStatusZero)
{
    AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());
    quitAndExpectSuccess (app);

    EXPECT_TRUE (settingsFile ("settings").existsAsFile()) << "the window state is saved on quit";
    // "<absent>" stands for a key the file lacks, as distinct from one stored empty. The file is
    // read after the quit because that is when the state is written.
    EXPECT_NE (stored ("settings", "mainWindowState"), "<absent>");
}

TEST_F (ApplicationRun, CtrlCInTheTerminalQuitsTheWayAQuitRequestDoes)
{
    juce::StringPairArray noScan;
    noScan.set ("scanPluginsOnStart", "0");
    writeSettings ("settings", noScan);
    const auto show = home.getChildFile ("Interrupted.vux");
    // The show carries a script so that one is loaded when the signal arrives. The window is later
    // found by the file's name without its extension.
    ASSERT_TRUE (show.replaceWithText ("<VUXRACK version=\"3.4\"><RACKSPACE name=\"Scripted\"><SCRIPT_CONTENT>"
                                       "var x : Integer\nOn Activate x = 1 End</SCRIPT_CONTENT></RACKSPACE></VUXRACK>"));

    AppProcess app ({ show.getFullPathName() }, home);
    // A SIGINT that arrived before the program had its handler in place would end it by the
    // default action, and there would be no exit status 0 to see.
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
    ASSERT_TRUE (test::waitForWindow ({ "^Interrupted$", &app }).isNotEmpty());

    // Left to the class library, SIGINT tore everything down with the audio and script
    // threads still running, and crashed.
    app.sendSignal (SIGINT);
    // waitForExit gives an empty optional while the program still runs, so a hang fails here just
    // as a wrong status does.
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
    EXPECT_NE (stored ("settings", "mainWindowState"), "<absent>") << "quit saves the window state";
}

TEST_F (ApplicationRun, QuittingLeavesNoSharedImageOfItsWindowsBehind)
{
    juce::StringPairArray noScan;
    noScan.set ("scanPluginsOnStart", "0");
    writeSettings ("settings", noScan);

    AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());
    waitForStartUp (app, "^Untitled");
    // Taken while the program runs, because its segments are still counted by this id after it has
    // ended.
    const auto pid = app.getProcessId();

    // With no segment while the window is up, the count of zero after the quit would prove
    // nothing, so the test is skipped.
    if (SharedImageSegments::countOfProcess (pid) == 0)
        GTEST_SKIP() << "the display shares no images with the program";

    // Each segment outlived the program and stayed until the machine restarted; after a few
    // thousand runs the system had none left for any program.
    quitAndExpectSuccess (app);
    EXPECT_TRUE (waitFor ([pid] { return SharedImageSegments::countOfProcess (pid) == 0; }, 10000))
        << SharedImageSegments::countOfProcess (pid) << " shared image segments of the program are left";
}

TEST_F (ApplicationRun, SecondDefaultStartHandsOverAndEnds)
{
    const auto show = home.getChildFile ("Show.vux");
    ASSERT_TRUE (show.replaceWithText ("<VUXRACK/>"));

    AppProcess first ({}, home);
    // The first instance has to be up before the second starts, or it would not be settled which
    // of them hands over to the other.
    ASSERT_TRUE (first.waitUntilItHandlesTermination()) << first.getOutput();

    AppProcess second ({ show.getFullPathName() }, home);
    EXPECT_EQ (second.waitForExit(), std::optional<int> (0)) << second.getOutput();
    // A wait of 0 only asks whether the program has ended. Asking over a span also catches a first
    // instance that ends shortly after the hand-over.
    EXPECT_TRUE (test::holdsThroughout ([&first] { return ! first.waitForExit (0).has_value(); }, 200))
        << "the running instance keeps running";

    // A named instance runs beside the default one.
    AppProcess named ({ "-in=studio" }, home);
    quitAndExpectSuccess (named);
    quitAndExpectSuccess (first);
}

TEST_F (ApplicationRun, FirstStartOfANamedInstanceResetsItsSettings)
{
    // The seeded values differ from those expected below, so a check on a seeded key passes only
    // if the start changed it.
    juce::StringPairArray seeded;
    seeded.set ("autoUpdate", "1");
    seeded.set ("masterFaderMidi", "Keys:B0 07");
    seeded.set ("masterFaderMidiAlias", "12");

    for (const auto* key : { "mainWindowState", "mainSplitterPos", "listWindowPos", "recentVuxRackFiles" })
        seeded.set (key, "old");

    writeSettings ("studio", seeded);

    AppProcess app ({ "-in=studio", "-firstTime" }, home);
    // This key starts as "old", so its absence shows that the reset has reached the disk. The
    // checks below read the file at once and rely on that.
    ASSERT_TRUE (waitFor ([&] { return stored ("studio", "recentVuxRackFiles") == "<absent>"; })) << app.getOutput();

    EXPECT_EQ (stored ("studio", "OSCRemoteClientListeningPort"), "54342");
    EXPECT_EQ (stored ("studio", "autoUpdate"), "0");
    EXPECT_EQ (stored ("studio", "masterFaderMidi"), "");
    EXPECT_EQ (stored ("studio", "masterFaderMidiAlias"), "0");
    // This key was not seeded, so the reset must write defaults as well as change what it finds.
    EXPECT_EQ (stored ("studio", "songPart24Alias"), "0");

    for (const auto* key : { "mainWindowState", "mainSplitterPos", "listWindowPos" })
        EXPECT_EQ (stored ("studio", key), "<absent>") << key;

    quitAndExpectSuccess (app);
    // Checked after the quit, so that a save made while closing is covered too.
    EXPECT_FALSE (settingsFile ("settings").exists()) << "a named instance keeps to its own file";
}

TEST_F (ApplicationRun, LaterStartsOfANamedInstanceResetNothing)
{
    juce::StringPairArray seeded;
    seeded.set ("autoUpdate", "1");
    seeded.set ("OSCRemoteClientListeningPort", "60000");
    seeded.set ("masterFaderMidi", "Keys:B0 07");
    seeded.set ("listWindowPos", "old");
    writeSettings ("studio", seeded);

    AppProcess app ({ "-in=studio" }, home);
    // A later start sets autoUpdate to 0 as well. That change shows the program has written its
    // settings, so the seeded values compared below have been through a save.
    ASSERT_TRUE (waitFor ([&] { return stored ("studio", "autoUpdate") == "0"; })) << app.getOutput();
    quitAndExpectSuccess (app);

    EXPECT_EQ (stored ("studio", "OSCRemoteClientListeningPort"), "60000");
    EXPECT_EQ (stored ("studio", "masterFaderMidi"), "Keys:B0 07");
    EXPECT_EQ (stored ("studio", "listWindowPos"), "old");
}

TEST_F (ApplicationRun, AShowThatIsAPipeOrAFolderIsReportedAndNeverHoldsUpTheProgram)
{
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does.
    const auto pipe = home.getChildFile ("pipe.vux");
    ASSERT_TRUE (test::makeNamedPipe (pipe));
    const auto folder = home.getChildFile ("folder.vux");
    ASSERT_TRUE (folder.createDirectory());

    // The show is opened once the start-up scan of the plug-ins is over: no scan, no wait.
    juce::StringPairArray noScan;
    noScan.set ("scanPluginsOnStart", "0");
    writeSettings ("settings", noScan);

    const std::pair<juce::File, juce::String> cases[] = {
        { pipe, "is not a regular file." },
        { folder, "is a folder, not a file." },
    };

    for (const auto& [show, message] : cases)
    {
        SCOPED_TRACE (show.getFileName());
        // The process of one case ends before the next begins; beside a running default instance,
        // the second would hand its show over instead of opening it.
        AppProcess app ({ show.getFullPathName(), "-nosave" }, home);
        EXPECT_TRUE (test::waitForOutput (app, message));
        quitAndExpectSuccess (app);
    }
}

TEST_F (ApplicationRun, AShowPathThatNamesNothingIsReportedAndAnUntitledShowOpens)
{
    juce::StringPairArray noScan;
    noScan.set ("scanPluginsOnStart", "0");
    writeSettings ("settings", noScan);
    const auto missing = home.getChildFile ("gone.vux");

    AppProcess app ({ missing.getFullPathName(), "-nosave" }, home);
    EXPECT_TRUE (test::waitForOutput (app, missing.getFullPathName() + " does not exist")) << app.getOutput();
    waitForStartUp (app, "^Untitled$");
    quitAndExpectSuccess (app);
    // Neither the failed opening nor the quit may create the file.
    EXPECT_FALSE (missing.exists());
}

TEST_F (ApplicationRun, InstanceNamesThatLeaveTheSettingsFolderAreRefused)
{
    // The name is 300 characters long, beyond the 255 bytes that common Linux file systems allow
    // for a file name.
    const auto tooLong = "-in=" + juce::String::repeatedString ("x", 300);

    for (const auto& name : { juce::String ("-in=../x"), juce::String ("-in=a/b"), tooLong })
    {
        AppProcess app ({ name }, home);
        // No quit request is sent: the program has to end by itself, with status 1.
        EXPECT_EQ (app.waitForExit(), std::optional<int> (1)) << name;
        EXPECT_TRUE (app.getOutput().contains ("cannot be used")) << app.getOutput().toStdString();
    }

    // The three runs share one home folder, so a settings folder made by any of them would still
    // be found here.
    EXPECT_FALSE (home.getChildFile (".config").exists()) << "no settings file was opened";
}

} // namespace
} // namespace vux
