// The real program's log in the user's state folder: what it says reaches the file, the run
// before is kept, instances keep their own, and a crash leaves its report there.
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>

namespace vux
{
namespace
{
using test::AppProcess;
using test::waitFor;

class ProgramLogRun : public test::ProgramRunWithoutPluginScan
{
protected:
    // Looks under the same home folder that is handed to each AppProcess; without a name it gives
    // the default instance's log.
    juce::File logFile (const juce::String& name = "Vuxstage.log") const
    {
        return home.getChildFile (".local/state/Vuxstage").getChildFile (name);
    }

    /** Starts the program on a show path that names nothing, which it reports; waits for the
        report to be in the log and quits. */
    void runReportingAMissingShow (const juce::String& show)
    {
        // Nothing creates this file, so the program reports it missing and comes up with an
        // untitled show, whose window the wait below looks for.
        AppProcess app ({ home.getChildFile (show).getFullPathName() }, home);
        EXPECT_TRUE (waitFor ([&] { return logFile().loadFileAsString().contains (show + " does not exist"); })) << app.getOutput();
        EXPECT_TRUE (app.getOutput().contains (show + " does not exist")) << "the terminal has it too";
        waitForStartUp (app, "^Untitled$");
        quit (app);
    }
};

TEST_F (ProgramLogRun, EachRunWritesItsLogAndKeepsTheOneBeforeAndNamedInstancesKeepTheirOwn)
{
    runReportingAMissingShow ("first.vux");
    // Read after the run has quit, so the text is complete and can be compared whole with the kept
    // copy after the next run.
    const auto firstRun = logFile().loadFileAsString();
    EXPECT_TRUE (firstRun.startsWith ("Vuxstage " VUX_VERSION_STRING ", started ")) << firstRun;
    EXPECT_TRUE (firstRun.contains ("Program: " VUX_APP_EXECUTABLE "\n")) << firstRun;
    EXPECT_TRUE (firstRun.contains ("Scanner: " + juce::File (VUX_APP_EXECUTABLE).getSiblingFile ("vrplscn").getFullPathName())) << firstRun;
    EXPECT_TRUE (firstRun.contains ("Resources: " + juce::File (VUX_APP_EXECUTABLE).getSiblingFile ("Resources").getFullPathName())) << firstRun;

    runReportingAMissingShow ("second.vux");
    // The second start moved the first run's log aside unchanged and began a new file, so
    // "first.vux" may appear only in the kept one.
    EXPECT_EQ (logFile ("Vuxstage.previous.log").loadFileAsString(), firstRun);
    EXPECT_TRUE (logFile().loadFileAsString().contains ("second.vux does not exist"));
    EXPECT_FALSE (logFile().loadFileAsString().contains ("first.vux"));

    // A named instance beside it: the default's two files stay as they are.
    const auto defaultsLog = logFile().loadFileAsString();
    {
        AppProcess app ({ "-in=studio", "-nosave" }, home);
        EXPECT_TRUE (waitFor ([&] { return logFile ("Vuxstage-studio.log").loadFileAsString().contains ("instance \"studio\""); }))
            << app.getOutput();
        quit (app);
    }

    EXPECT_EQ (logFile().loadFileAsString(), defaultsLog);
    EXPECT_EQ (logFile ("Vuxstage.previous.log").loadFileAsString(), firstRun);
}

TEST_F (ProgramLogRun, AStartThatHandsItsShowOverLeavesTheRunningInstancesLogAlone)
{
    // The show has to exist here, as a missing one would be reported instead of opened.
    const auto show = home.getChildFile ("Show.vux");
    ASSERT_TRUE (show.replaceWithText ("<VUXRACK/>"));

    AppProcess first ({ "-nosave" }, home);
    ASSERT_TRUE (first.waitUntilItHandlesTermination()) << first.getOutput();
    // The words before the number and the comma after it make the match exact: process 123 is
    // found neither in "as process 1234," nor in "as process 5123,".
    const auto running = "as process " + juce::String (first.getProcessId()) + ",";
    ASSERT_TRUE (logFile().loadFileAsString().contains (running));

    AppProcess second ({ show.getFullPathName() }, home);
    // The second start ends by itself with code 0, while the first is still running.
    EXPECT_EQ (second.waitForExit(), std::optional<int> (0));

    EXPECT_TRUE (logFile().loadFileAsString().contains (running)) << logFile().loadFileAsString();
    EXPECT_FALSE (logFile ("Vuxstage.previous.log").exists()) << "the running instance's log was not moved aside";
    quit (first);
}

TEST_F (ProgramLogRun, ACrashLeavesItsReportInTheLog)
{
    const struct { int signal; const char* reported; } cases[] {
        { SIGSEGV, "Vuxstage crashed (SIGSEGV, signal 11)" },
        { SIGABRT, "Vuxstage crashed (SIGABRT, signal 6)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reported);
        AppProcess app ({ "-nosave" }, home);
        // The signal waits for this point, since one that came before the program had set up its
        // handling could end it without a report.
        ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
        app.sendSignal (c.signal);
        // A process killed by a signal has no exit code; a handler that exited normally would give
        // a number here.
        EXPECT_EQ (app.waitForExit(), std::nullopt) << "it still ends by the signal:\n" << app.getOutput();

        // Both cases share one home, but each start begins a new log, so the SIGABRT pass cannot
        // match the SIGSEGV report.
        const auto text = logFile().loadFileAsString();
        EXPECT_TRUE (text.contains (c.reported)) << text;
        // Without the word "backtrace" the remainder is empty and the check fails; "[0x" after it
        // shows that at least one frame address was written.
        EXPECT_TRUE (text.fromFirstOccurrenceOf ("backtrace", false, false).contains ("[0x")) << text;
    }
}

} // namespace
} // namespace vux
