// The program's log file: what reaches standard error is kept, stamped, beside the terminal's
// copy; the run before is kept; a crash or a quick exit loses nothing that was written.
#include "platform/ProgramLog.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vux
{
namespace
{
using test::StandardErrorCapture;

// Each test gets a folder of its own. SetUp makes just the top folder, so state/Vuxstage is left
// for the log to create, unless a test makes it or blocks it first.
class ProgramLogTest : public ::testing::Test
{
protected:
    const juce::TemporaryFile folder;
    const juce::File logFile = folder.getFile().getChildFile ("state/Vuxstage/Vuxstage.log");
    const juce::File previousFile = folder.getFile().getChildFile ("state/Vuxstage/Vuxstage.previous.log");
    const juce::File terminalFile = folder.getFile().getChildFile ("terminal.txt");

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    /** The file's lines after the header, with their time stamps checked and taken off. */
    juce::StringArray linesAfterHeader (const juce::String& header) const
    {
        auto lines = juce::StringArray::fromLines (logFile.loadFileAsString());
        // Indexing past the end of a StringArray gives an empty string, so a missing log fails
        // this comparison instead of crashing the test.
        EXPECT_EQ (lines[0], header);
        lines.remove (0);
        lines.removeEmptyStrings();

        for (auto& line : lines)
        {
            const auto stamp = line.substring (0, 13);
            // A stamp such as "12:34:56.789 " is 13 characters: colons at 2 and 5, a point at 8, a
            // space at 12 and nine digits. This checks the shape alone, so "99:99:99.999 " would
            // pass as well.
            const auto looksLikeATime = stamp.length() == 13 && stamp[2] == ':' && stamp[5] == ':' && stamp[8] == '.'
                                        && stamp[12] == ' ' && stamp.removeCharacters (":. ").containsOnly ("0123456789");
            EXPECT_TRUE (looksLikeATime) << line;
            line = line.substring (13);
        }

        return lines;
    }

    /** Runs `body` in a child process with a log of its own; its wait status. */
    int runInChild (const std::function<void()>& body) const
    {
        // The child inherits a copy of any unwritten stdio buffers, and text left in them could
        // come out twice.
        std::fflush (nullptr);
        const auto pid = ::fork();

        if (pid == 0)
        {
            // The terminal of the child: a file of its own.
            const auto handle = ::open (terminalFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2 (handle, STDERR_FILENO);
            // Must follow the dup2, or the log would take the test program's own standard error
            // for the terminal.
            ProgramLog log (logFile, previousFile, "child");
            body();
            // Reached when the body returns. It skips destructors and TearDown, which in the child
            // would delete the folder the parent is about to read.
            std::_Exit (0);
        }

        int status = 0;
        ::waitpid (pid, &status, 0);
        // This is the raw wait status, not an exit code: callers take it apart with WIFEXITED,
        // WTERMSIG and the like.
        return status;
    }
};

TEST_F (ProgramLogTest, EveryWriterToStandardErrorReachesTheTerminalAndTheFileWithTheTimeOfDay)
{
    juce::StringArray logged;
    const StandardErrorCapture terminal (terminalFile);

    {
        ProgramLog log (logFile, previousFile, "Vuxstage 1.2.3 header");
        ASSERT_TRUE (log.isLogging()) << log.getError();

        std::fprintf (stderr, "from stdio\n");
        std::cerr << "from the C++ stream" << std::endl;
        juce::Logger::writeToLog ("from the class library's log");
        // A raw write goes round stdio's and the stream's buffers; 20 is the text's 19 characters
        // and its newline. Joining at once fixes this line's place in the expected order.
        std::thread ([] { [[maybe_unused]] auto n = ::write (STDERR_FILENO, "from another thread\n", 20); }).join();
        // The halves may reach the log separately, yet must end up as one line with one stamp.
        std::fprintf (stderr, "a line in ");
        std::fprintf (stderr, "two writes\n");

        // A child process's own standard error, as a plug-in's helper would write it.
        pid_t child = 0;
        const char* argv[] { "/bin/sh", "-c", "echo from a child process >&2", nullptr };
        // With no file actions the shell inherits descriptor 2, which is how its output gets to
        // the log. Waiting for it to end puts its line ahead of the flush.
        ASSERT_EQ (::posix_spawn (&child, argv[0], nullptr, nullptr, const_cast<char**> (argv), environ), 0);
        ::waitpid (child, nullptr, 0);

        // The log is still running here, so the file can be read in full only after a flush.
        ProgramLog::flush();
        logged = linesAfterHeader ("Vuxstage 1.2.3 header");
    }

    std::fprintf (stderr, "after the log\n");
    // The terminal's copy has neither the header nor the time stamps. Carriage returns are left
    // out of the comparison.
    EXPECT_EQ (terminal.getText().removeCharacters ("\r"),
               "from stdio\nfrom the C++ stream\nfrom the class library's log\nfrom another thread\n"
               "a line in two writes\nfrom a child process\nafter the log\n");

    EXPECT_EQ (logged, juce::StringArray ({ "from stdio", "from the C++ stream", "from the class library's log",
                                            "from another thread", "a line in two writes", "from a child process" }));
    EXPECT_FALSE (logFile.loadFileAsString().contains ("after the log")) << "standard error was given back";

    struct stat info {};
    ASSERT_EQ (::stat (logFile.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0700 gives group
    // and others nothing.
    EXPECT_EQ (info.st_mode & 0777, 0700u) << "the state folder is the user's own";
}

TEST_F (ProgramLogTest, AStartKeepsTheRunBeforeAndDropsTheOneBeforeThat)
{
    ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
    // Two older generations are laid down. After the start, "the last run" has to be in the
    // previous file, and "two runs ago" is gone because that file was replaced.
    ASSERT_TRUE (previousFile.replaceWithText ("two runs ago\n", false, false, "\n"));
    ASSERT_TRUE (logFile.replaceWithText ("the last run\n", false, false, "\n"));

    {
        const StandardErrorCapture terminal (terminalFile);
        // Declared after the capture and so destroyed before it. The checks below run without a
        // flush, so ending the log must itself write out what is pending.
        const ProgramLog log (logFile, previousFile, "this run");
        std::fprintf (stderr, "now\n");
    }

    EXPECT_EQ (previousFile.loadFileAsString(), "the last run\n");
    EXPECT_TRUE (logFile.loadFileAsString().startsWith ("this run\n"));
    EXPECT_TRUE (logFile.loadFileAsString().contains ("now"));
    EXPECT_FALSE (logFile.loadFileAsString().contains ("last run"));
}

TEST_F (ProgramLogTest, ABurstFarLargerThanThePipeArrivesWholeAndInOrder)
{
    // A line with a five-digit number is 11 + 90 + 1 = 102 bytes, while a Linux pipe holds 64 KiB
    // by default.
    constexpr int numLines = 30000;   // about 3 MB: the writer waits for the reader many times
    juce::StringArray logged;

    {
        const StandardErrorCapture terminal (terminalFile);
        const ProgramLog log (logFile, previousFile, "burst");
        const juce::String padding = juce::String::repeatedString ("x", 90);

        for (int i = 0; i < numLines; ++i)
            std::fprintf (stderr, "line %d %s\n", i, padding.toRawUTF8());
    }

    logged = linesAfterHeader ("burst");
    // An exact count shows up lost lines as well as lines split in two.
    ASSERT_EQ (logged.size(), numLines);

    // Checks 31 lines spread over the run, from 0 to 29910. The last line, 29999, is not a
    // multiple of 997 and is checked separately.
    for (int i = 0; i < numLines; i += 997)
        EXPECT_TRUE (logged[i].startsWith ("line " + juce::String (i) + " ")) << logged[i];

    EXPECT_TRUE (logged[numLines - 1].startsWith ("line " + juce::String (numLines - 1) + " "));
}

TEST_F (ProgramLogTest, ACrashOrAQuickExitLosesNothingThatWasWritten)
{
    // The predicate receives the wait status and says whether the process ended as it would have
    // without a log. A null report means that no crash text is looked for.
    const struct { const char* what; std::function<void()> end; std::function<bool (int)> endedAsBefore; const char* reported; } cases[] {
        { "an abort", [] { std::abort(); },
          [] (int s) { return WIFSIGNALED (s) && WTERMSIG (s) == SIGABRT; }, "crashed (SIGABRT, signal 6)" },
        // A sanitizer's own handler may take over after the report and exit instead.
        { "a fault", [] { *static_cast<volatile int*> (nullptr) = 1; },
          [] (int s) { return (WIFSIGNALED (s) && WTERMSIG (s) == SIGSEGV) || (WIFEXITED (s) && WEXITSTATUS (s) != 0); },
          "crashed (SIGSEGV, signal 11)" },
        { "a quick exit after flush", [] { ProgramLog::flush(); std::_Exit (3); },
          [] (int s) { return WIFEXITED (s) && WEXITSTATUS (s) == 3; }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto status = runInChild ([&c]
        {
            // Nothing in the two crash cases flushes after this, so the log's handling of the
            // crash has to bring the line to the file.
            std::fprintf (stderr, "the last words\n");
            c.end();
        });

        EXPECT_TRUE (c.endedAsBefore (status)) << "wait status " << status;
        const auto text = logFile.loadFileAsString();
        EXPECT_TRUE (text.contains ("the last words")) << text;
        EXPECT_TRUE (terminalFile.loadFileAsString().contains ("the last words"));

        if (c.reported != nullptr)
        {
            EXPECT_TRUE (text.contains (c.reported)) << text;
            EXPECT_TRUE (text.contains ("backtrace")) << text;
            // The search starts after the word "backtrace", so an address printed earlier in the
            // report does not count as a frame.
            EXPECT_TRUE (text.fromFirstOccurrenceOf ("backtrace", false, false).contains ("[0x")) << "frames follow:\n" << text;
        }
    }
}

TEST_F (ProgramLogTest, AProgramStartedWithoutStandardErrorLogsAndSurvivesWritesAfterTheLog)
{
    std::fflush (nullptr);
    const auto pid = ::fork();

    if (pid == 0)
    {
        ::close (STDERR_FILENO);

        {
            // Descriptor 2 is free at this point, and the system hands out the lowest free number,
            // so something the log opens may itself land on 2.
            const ProgramLog log (logFile, previousFile, "no terminal");
            std::fprintf (stderr, "only in the file\n");
        }

        // Into a pipe whose reader is gone this would end the process with SIGPIPE.
        std::fprintf (stderr, "after the log\n");
        std::_Exit (0);
    }

    int status = 0;
    ::waitpid (pid, &status, 0);
    // Death by SIGPIPE would make WIFEXITED false, so a normal exit with 0 shows that the write
    // after the log did no harm.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "wait status " << status;
    EXPECT_EQ (linesAfterHeader ("no terminal"), juce::StringArray ("only in the file"));
}

TEST_F (ProgramLogTest, InstancesNeverShareAFileAndTheFolderFollowsTheStateHome)
{
    // Keeps the fallback under HOME inside the test's folder, away from the user's real logs.
    const test::ScopedEnvironmentVariable home ("HOME", folder.getFile().getFullPathName());

    {
        const test::ScopedEnvironmentVariable state ("XDG_STATE_HOME", folder.getFile().getChildFile ("st").getFullPathName());
        EXPECT_EQ (ProgramLog::getFolder(), folder.getFile().getChildFile ("st/Vuxstage"));
    }

    {
        // A relative value is to be ignored.
        const test::ScopedEnvironmentVariable state ("XDG_STATE_HOME", "relative/state");
        EXPECT_EQ (ProgramLog::getFolder(), folder.getFile().getChildFile (".local/state/Vuxstage"));
    }

    const test::ScopedEnvironmentVariable state ("XDG_STATE_HOME", "");
    EXPECT_EQ (ProgramLog::getFolder(), folder.getFile().getChildFile (".local/state/Vuxstage"));

    // A dot in an instance name becomes %2E. Left as it is, "a.previous" would give
    // Vuxstage-a.previous.log, the very name that instance "a" uses for its run before.
    const struct { const char* instance; const char* current; const char* previous; } cases[] {
        { "settings",   "Vuxstage.log",            "Vuxstage.previous.log" },
        { "studio",     "Vuxstage-studio.log",     "Vuxstage-studio.previous.log" },
        { "Settings",   "Vuxstage-Settings.log",   "Vuxstage-Settings.previous.log" },   // named, as for its settings
        { "previous",   "Vuxstage-previous.log",   "Vuxstage-previous.previous.log" },
        { "a.previous", "Vuxstage-a%2Eprevious.log", "Vuxstage-a%2Eprevious.previous.log" },   // never "a"'s run before
        { "..",         "Vuxstage-%2E%2E.log",     "Vuxstage-%2E%2E.previous.log" },
        { "",           "Vuxstage-.log",           "Vuxstage-.previous.log" },
    };

    juce::StringArray names;

    for (const auto& c : cases)
    {
        const auto current = ProgramLog::getFileFor (c.instance);
        const auto previous = ProgramLog::getPreviousFileFor (c.instance);
        EXPECT_EQ (current.getFileName(), c.current) << c.instance;
        EXPECT_EQ (previous.getFileName(), c.previous) << c.instance;
        EXPECT_EQ (current.getParentDirectory(), ProgramLog::getFolder()) << c.instance;
        EXPECT_EQ (previous.getParentDirectory(), ProgramLog::getFolder()) << c.instance;
        names.add (current.getFileName());
        names.add (previous.getFileName());
    }

    const auto all = names.size();
    // The comparison is case-sensitive. Seven instances give 14 names, current and previous
    // together, and none may coincide.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), all) << names.joinIntoString (", ");
}

TEST_F (ProgramLogTest, AFolderThatCannotBeMadeLeavesStandardErrorAsItWas)
{
    // A plain file in the folder's place makes creating it fail even for root, whom permissions
    // would not stop.
    const auto blocker = folder.getFile().getChildFile ("state");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder would go"));
    const StandardErrorCapture terminal (terminalFile);

    {
        const ProgramLog log (logFile, previousFile, "never");
        EXPECT_FALSE (log.isLogging());
        EXPECT_TRUE (log.getError().contains (logFile.getParentDirectory().getFullPathName())) << log.getError();
        // With no log running there is no separate copy of the handle: the original is standard
        // error itself.
        EXPECT_EQ (ProgramLog::getOriginalErrorHandle(), STDERR_FILENO);
        std::fprintf (stderr, "still here\n");
        ProgramLog::flush();
    }

    // The exact match also shows that the log printed no complaint of its own; the reason is
    // available from getError().
    EXPECT_EQ (terminal.getText(), "still here\n");
}

} // namespace
} // namespace vux
