/*
 * Compiles small scripts against the real prelude, runs their functions and compares the results
 * with what the operating system shows: wait statuses, captured output, and entries in the process
 * table and under /proc. Whether a script may start a program depends on an application setting,
 * which the fixture turns on before each of its tests and off afterwards, and on the calling
 * thread. That is why script functions mostly run through a helper thread that is joined before
 * any result is read. The clock tests need neither: they call on the test's own thread, with a
 * substituted clock or a fixed time zone.
 */
#include "LibraryTestSupport.h"

#include "support/MessageLoop.h"
#include "support/ProcessTable.h"
#include "support/ScopedEnvironmentVariable.h"
#include "app/AppSettings.h"
#include "script/library/SystemFunctions.h"
#include "script/runtime/ExternalApplicationManager.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

// Shell commands and external programs started by scripts with the real shell and coreutils,
// the gate that refuses them, and the clocks.

namespace vux::test
{
namespace
{

/** Scripts run on the script thread, never the message thread, which refuses programs. */
class ExternalProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override        { allow (true); }
    void TearDown() override     { allow (false); }

    // The setting belongs to the AppSettings singleton and so outlives a test; TearDown resets it
    // even when an assertion ends the test body early.
    static void allow (bool allowed)
    {
        AppSettings::getInstance().userSettings->setValue ("VXScript_AllowExternalPrograms", allowed);
    }

    /** Runs main() of the script on a thread of its own, as the script thread runs callbacks. */
    static juce::String runOnScriptThread (LibraryScript& script, const juce::String& function = "main")
    {
        // Written by the script thread and read after join, so the two threads never touch it at
        // once. The caller blocks in join, so no messages are dispatched while the function runs.
        juce::String error;
        std::thread scriptThread ([&] { error = script.callCatching (function); });
        scriptThread.join();
        return error;
    }
};

TEST_F (ExternalProgramsTest, ShellGivesTheWaitStatusAndShellExTheOutputUpToItsLimit)
{
    // printf pads 0 to 1000 digits and tr turns them into x, so s has a known length. The text on
    // stderr and the exit status 1 must neither enter nor discard that output. yes never ends by
    // itself, so the output limit has to end that call.
    LibraryScript script ("var r : Integer\nvar s : String\nvar big : String\nvar n : Integer\n"
                          "Function main()\n"
                          "r = Shell(\"exit 3\")\n"
                          "s = ShellEx(\"printf '%01000d' 0 | tr 0 x; echo fail >&2; exit 1\")\n"
                          "big = ShellEx(\"yes\")\n"
                          "n = Length(big)\n"
                          "End\n");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;
    ASSERT_EQ (runOnScriptThread (script), "");

    // A wait status carries the exit code in its second byte: 3 * 256 = 768.
    EXPECT_EQ (script.valueOf ("r"), "768");
    EXPECT_EQ (script.valueOf ("s"), juce::String::repeatedString ("x", 1000));
    EXPECT_EQ (script.valueOf ("n"), juce::String (SystemFunctions::maxShellOutputBytes));
    EXPECT_TRUE (script.valueOf ("big").startsWith ("y\ny\ny\n"));
    // The table is read without waiting, so yes must be gone by the time ShellEx has returned.
    EXPECT_TRUE (findProcesses ({ "yes" }).isEmpty()) << "yes still runs after its output was closed";
}

TEST_F (ExternalProgramsTest, TheGateRefusesEveryWayOfStartingAProgramAndLogsIt)
{
    allow (false);
    // Each call sleeps for a different time, so a log line or a process can be matched to the call
    // it came from.
    LibraryScript script ("var ea : ExternalApplication\nvar r : Integer\nvar s : String\n"
                          "Function main()\n"
                          "r = Shell(\"sleep 271.828\")\n"
                          "s = ShellEx(\"sleep 271.829\")\n"
                          "EA_SetProgramName(ea, \"sleep\") EA_AddArgument(ea, \"271.83\") EA_Start(ea)\n"
                          "End\n");
    // A refusal is no run-time error: main() runs to its end and the three calls report through
    // their results and the log.
    ASSERT_EQ (runOnScriptThread (script), "");

    EXPECT_EQ (script.valueOf ("r"), "-1");
    EXPECT_EQ (script.valueOf ("s"), "");
    EXPECT_EQ (script.log.getLines(), juce::StringArray ({ "External programs are not allowed for scripts: sleep 271.828",
                                                           "External programs are not allowed for scripts: sleep 271.829",
                                                           "External programs are not allowed for scripts: sleep 271.83" }));
    EXPECT_TRUE (findProcesses ({ "sleep", "271.83" }).isEmpty());
    EXPECT_TRUE (findProcesses ({ "/bin/sh", "-c", "sleep 271.828" }).isEmpty());
}

TEST_F (ExternalProgramsTest, StopEndsOnlyTheLatestProgramAndUnloadingEndsAndCollectsTheRest)
{
    // The unusual duration keeps the lookups from matching a sleep started by something else.
    const juce::StringArray command { "sleep", "1000.5" };
    // Held by pointer so that the test can destroy the script before its own end and look at the
    // process table afterwards.
    auto script = std::make_unique<LibraryScript> ("var ea : ExternalApplication\n"
                                                   "Function main()\n"
                                                   "EA_SetProgramName(ea, \"sleep\") EA_AddArgument(ea, \"1000.5\")\n"
                                                   "EA_Start(ea) EA_Start(ea) EA_Stop(ea)\n"
                                                   "End\n"
                                                   "Function again()\n EA_Stop(ea)\nEnd\n");
    ASSERT_EQ (runOnScriptThread (*script), "");

    auto& application = script->object<ExternalApplicationManager> ("ea");
    // Two starts and one stop leave one program. A new process shows its command line only after
    // exec, hence the wait.
    const auto running = waitForProcesses (command, 1);
    ASSERT_EQ (running.size(), 1) << running.joinIntoString (" ");
    EXPECT_EQ (application.getNumRunningPrograms(), 1);
    // An entry reads as the process id, a colon and the state letter. S is a sleeping process; a
    // zombie would show Z.
    EXPECT_TRUE (running[0].endsWith (":S")) << running[0];

    // The first program is out of EA_Stop's reach: stopping again changes nothing.
    ASSERT_EQ (runOnScriptThread (*script, "again"), "");
    EXPECT_EQ (findProcesses (command).size(), 1);

    // The child holds none of the host's sockets: only its standard streams are open.
    const auto pid = running[0].upToFirstOccurrenceOf (":", false, false);
    // Linux lists one link per open descriptor here, so three entries are standard input, output
    // and error.
    const auto descriptors = juce::File ("/proc/" + pid + "/fd").findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (descriptors.size(), 3);

    // The link of a socket descriptor points to a name such as socket:[12345], which is what the
    // prefix looks for.
    for (const auto& descriptor : descriptors)
        EXPECT_FALSE (descriptor.getLinkedTarget().getFileName().startsWith ("socket:")) << descriptor.getFullPathName();

    // The reference taken from the script above must not be used after this.
    script.reset();
    EXPECT_TRUE (findProcesses (command).isEmpty()) << "no child and no zombie after the script is gone";
}

TEST_F (ExternalProgramsTest, AProgramFromTheMessageThreadOrOneThatIsMissingStartsNothing)
{
    // main() sets no program name, so the name has to come from the argument list. Clearing the
    // arguments first lets main() run twice without piling them up.
    LibraryScript script ("var ea : ExternalApplication\nFunction main()\n"
                          "EA_ClearAllArgs(ea) EA_AddArgument(ea, \"sleep\") EA_AddArgument(ea, \"\") EA_AddArgument(ea, \"1000.25\") EA_Start(ea)\nEnd\n"
                          "Function missing()\nEA_ClearAllArgs(ea) EA_SetProgramName(ea, \"no-such-program-here\") EA_Start(ea)\nEnd\n");

    // The test's own thread runs the message loop.
    ASSERT_EQ (script.callCatching ("main"), "");
    EXPECT_TRUE (findProcesses ({ "sleep", "1000.25" }).isEmpty());
    // One space between the words shows that the empty argument is already dropped from the logged
    // command.
    EXPECT_TRUE (script.log.contains ("External programs are not allowed for scripts: sleep 1000.25"));

    // The first argument is the program; the empty one is left out.
    ASSERT_EQ (runOnScriptThread (script), "");
    EXPECT_EQ (waitForProcesses ({ "sleep", "1000.25" }, 1).size(), 1);

    // A program that is not there ends at once and is collected; the first one runs on.
    ASSERT_EQ (runOnScriptThread (script, "missing"), "");
    auto& application = script.object<ExternalApplicationManager> ("ea");
    // The failed start ends at some moment after EA_Start returned, so the count is polled for up
    // to 5000 ms with the message loop running.
    EXPECT_TRUE (dispatchUntil ([&] { return application.getNumRunningPrograms() == 1; }, 5000));
    // The count alone would not tell which program is left; this shows that it is the sleep.
    EXPECT_EQ (findProcesses ({ "sleep", "1000.25" }).size(), 1);
}

//==============================================================================
double lateClock() { return 2147483647.0 + 10.6; }

TEST (ScriptClocks, TimeNowWrapsPastTheIntegerRangeAndFormatTimeKeepsToKnownTimes)
{
    // The clock is static and shared by the whole test process, so it is reset once the script has
    // run.
    SystemFunctions::setMonotonicClock (lateClock);
    LibraryScript script ("var r : Integer\nvar x : Double\nFunction main()\nr = TimeNow()\nx = TimeSinceStartup()\nEnd\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    SystemFunctions::setMonotonicClock (nullptr);

    // 2147483657.6 rounds to 2147483658, which is 10 past the largest Integer; less 4294967296 it
    // becomes -2147483638.
    EXPECT_EQ (script.valueOf ("r"), "-2147483638");
    // The Double keeps its fraction and is not wrapped. It is read from the engine's memory, so no
    // text formatting can round it.
    EXPECT_DOUBLE_EQ (readDouble (script.engine, script.globalAddress ("x")), 2147483657.6);

    struct Case { double time; int expected; };
    // Halves round away from zero, and 2^32 + 5 wraps to 5. Not-a-number and 1.0e300 give 0.
    for (const auto& c : { Case { 0.4, 0 }, Case { 0.5, 1 }, Case { -0.5, -1 }, Case { 4294967296.0 + 5.0, 5 },
                           Case { std::nan (""), 0 }, Case { 1.0e300, 0 } })
        EXPECT_EQ (SystemFunctions::toTimeNow (c.time), c.expected) << c.time;

    // Times that are not a number or lie beyond any calendar format as the time 0.
    const auto origin = SystemFunctions::formatTime (0.0, "%Y-%m-%d %H:%M:%S");
    EXPECT_EQ (SystemFunctions::formatTime (std::nan (""), "%Y-%m-%d %H:%M:%S"), origin);
    EXPECT_EQ (SystemFunctions::formatTime (1.0e300, "%Y-%m-%d %H:%M:%S"), origin);
    EXPECT_EQ (SystemFunctions::formatTime (-1.0e300, "%Y-%m-%d %H:%M:%S"), origin);
    EXPECT_EQ (SystemFunctions::formatTime (1500.0, ""), "");
    EXPECT_EQ (SystemFunctions::formatTime (1500.0, "plain"), "plain");
}

TEST (ScriptClocks, FormatTimeWritesLocalTimeAsDateDoes)
{
    // The variable must stay set until date has started, since the child process inherits it.
    // tzset makes the C library of this process read it again.
    const ScopedEnvironmentVariable zone ("TZ", "Europe/Berlin");
    ::tzset();

    // The time is in milliseconds and the part below a second is dropped: 1500.9 is written as
    // second 1, the same moment as @1 for date.
    LibraryScript script ("var s : String\nFunction main()\ns = FormatTime(1500.9, \"%Y-%m-%d %H:%M:%S\")\nEnd\n");
    ASSERT_EQ (script.callCatching ("main"), "");

    juce::ChildProcess date;
    ASSERT_TRUE (date.start (juce::StringArray { "date", "-d", "@1", "+%Y-%m-%d %H:%M:%S" }));
    const auto expected = date.readAllProcessOutput().trim();

    // Berlin was one hour ahead of UTC at that time. Without this check both sides could agree
    // while ignoring the zone.
    EXPECT_EQ (expected, "1970-01-01 01:00:01");
    EXPECT_EQ (script.valueOf ("s"), expected);
}

} // namespace
} // namespace vux::test
