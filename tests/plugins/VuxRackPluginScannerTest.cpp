/*
 * Checks plug-in scanning in a separate process, from the parsing of report lines up to the built
 * scanner program run on installed plug-ins. In between, shell scripts take the scanner's place:
 * scanWith writes one, runs it through VuxRackPluginScanner and leaves the outcome in result and
 * found. A script can report through its standard output or through the result file it gets as its
 * third argument, and the marker line vrplscn_true decides which of the two counts. The time-out
 * tests build on the same fixture with a shorter limit in the user settings.
 */
#include "plugins/VuxRackPluginScanner.h"
#include "plugins/PluginTestSupport.h"

#include "app/AppSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vux
{
namespace
{

using test::descriptionsLine;

// A line counts when it is a whole DESCRIPTIONS document from its first character on. Descriptions
// from several such lines are collected in one array, and in each case the result is true exactly
// when at least one was found.
TEST (ScannerReportTest, OnlySingleLineDescriptionsDocumentsCount)
{
    struct Case
    {
        const char* what;
        juce::StringArray lines;
        bool expectedResult;
        int expectedCount;
    };

    const auto one = descriptionsLine ({ "One" });
    const auto two = descriptionsLine ({ "Two", "Three" });
    // Breaks the document before its PLUGIN element. The first line then lacks its closing tag and
    // the second has no DESCRIPTIONS root in front, so neither is a document by itself.
    const auto split = one.replace ("<PLUGIN", "\n<PLUGIN");

    const Case cases[] = {
        { "one document among noise", { "Loading...", one, "done" }, true, 1 },
        { "two documents add up", { one, two }, true, 3 },
        { "empty DESCRIPTIONS", { "<?xml version=\"1.0\"?><DESCRIPTIONS/>" }, false, 0 },
        { "document split over two lines", juce::StringArray::fromLines (split), false, 0 },
        { "leading blank", { " " + one }, false, 0 },
        { "other root", { "<?xml version=\"1.0\"?><PLUGINS><PLUGIN name=\"x\"/></PLUGINS>" }, false, 0 },
        { "root in other letter case", { "<?xml version=\"1.0\"?><descriptions><PLUGIN name=\"x\"/></descriptions>" }, true, 1 },
        { "child that is no PLUGIN is dropped", { "<?xml version=\"1.0\"?><DESCRIPTIONS><EFFECT name=\"x\"/><PLUGIN name=\"y\"/></DESCRIPTIONS>" }, true, 1 },
        { "unparsable line", { "<?xml version=\"1.0\"?><DESCRIPTIONS><PLUGIN" }, false, 0 },
        // Text after an instruction inside an element sent the class library's parser into an
        // endless loop; the second is the report a fuzzer found it with.
        { "instruction inside an element", { "<?xml version=\"1.0\"?><DESCRIPTIONS><PLUGIN name=\"x\"/><?p?>t</DESCRIPTIONS>" }, false, 0 },
        { "report found by fuzzing", juce::StringArray::fromLines (juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/scanner-output-instruction-in-element.txt")
                                                                      .loadFileAsString()), false, 0 },
    };

    for (const auto& c : cases)
    {
        // A new array for each case, because readDescriptions adds to what it is given: the case
        // with two documents gets 1 + 2 = 3.
        juce::OwnedArray<PluginDescription> result;
        EXPECT_EQ (VuxRackPluginScanner::readDescriptions (c.lines, result), c.expectedResult) << c.what;
        EXPECT_EQ (result.size(), c.expectedCount) << c.what;
    }
}

//==============================================================================
struct ScannerProgramTest : public ::testing::Test
{
    test::ScopedTempFolder folder;
    juce::VST3PluginFormat format;

    // scanWith does not empty this, so a test that scans more than once has to clear it between
    // the runs.
    juce::OwnedArray<PluginDescription> found;
    bool result = false;

    // The default plug-in path need not exist: it merely reaches the script as its fourth
    // argument, and the script does not open it.
    void scanWith (const juce::String& scriptBody, const juce::String& plugin = "/fake/plugin.vst3")
    {
        VuxRackPluginScanner scanner (test::writeFakeScanner (folder.get(), scriptBody), AppSettings::getInstance().userSettings);
        result = scanner.findPluginTypesFor (format, found, plugin);
    }

    juce::StringArray namesFound() const
    {
        juce::StringArray names;

        for (auto* desc : found)
            names.add (desc->name);

        return names;
    }
};

TEST_F (ScannerProgramTest, WithoutTheMarkerTheResultComesFromTheResultFile)
{
    // Both channels deliver a valid report with different names, so the name found tells which one
    // was used. "$3" is appended to, not overwritten, because the host has already put a line into
    // that file.
    scanWith ("echo '" + descriptionsLine ({ "Piped" }) + "'\n"
              "echo '" + descriptionsLine ({ "FromFile" }) + "' >> \"$3\"");

    EXPECT_TRUE (result);
    EXPECT_EQ (namesFound(), juce::StringArray ("FromFile"));
}

TEST_F (ScannerProgramTest, WithTheMarkerOnlyThePipedLinesCount)
{
    // The marker after the piped report says that it is complete. The file's report is then left
    // aside, although it was written first and is valid.
    scanWith ("echo '" + descriptionsLine ({ "FromFile" }) + "' >> \"$3\"\n"
              "echo '" + descriptionsLine ({ "Piped" }) + "'\n"
              "echo vrplscn_true");

    EXPECT_TRUE (result);
    EXPECT_EQ (namesFound(), juce::StringArray ("Piped"));
}

TEST_F (ScannerProgramTest, CrashAfterWritingTheFileStillDeliversItsResult)
{
    // The shell kills itself with a segmentation fault signal, so there is neither a marker nor a
    // normal exit. The file was complete by then, and that is enough for a result.
    scanWith ("echo '" + descriptionsLine ({ "BeforeCrash" }) + "' >> \"$3\"\nkill -SEGV $$");

    EXPECT_TRUE (result);
    EXPECT_EQ (namesFound(), juce::StringArray ("BeforeCrash"));
}

TEST_F (ScannerProgramTest, ArgumentsArriveAsAVectorAndTheResultFileIsPrivateAndGoesAway)
{
    // The script writes what it sees into this file, since its standard output is read by the
    // scanner class and would not reach the test.
    const auto record = folder.get().getChildFile ("arguments");
    // Blanks, a semicolon, both kinds of quotes and a command substitution in one path. If a shell
    // parsed it again, it would be split into several arguments or would create the file
    // "injected".
    const auto hostile = juce::String ("/plug ins/a b;touch \"") + folder.get().getChildFile ("injected").getFullPathName()
                         + "\";$(id) 'q'.vst3";

    // A descriptor the host has open (without close-on-exec) must not reach the scanner.
    const auto hostFile = folder.get().getChildFile ("host-file");
    // Opened without O_CLOEXEC, so a started program inherits it unless the host closes it on
    // purpose. The script looks for this very number under /proc/$$/fd.
    const auto hostHandle = ::open (hostFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE (hostHandle, 0);

    // Writes one line per fact, and the checks below depend on this order: argument count, first,
    // second and fourth argument, mode of the result file, its path, its content and the state of
    // the descriptor.
    scanWith ("{ echo \"$#\"; echo \"$1\"; echo \"$2\"; echo \"$4\"; stat -c %a \"$3\"; echo \"$3\"; cat \"$3\";"
              " if [ -e /proc/$$/fd/" + juce::String (hostHandle) + " ]; then echo inherited; else echo closed; fi; }"
              " > '" + record.getFullPathName() + "'",
              hostile);
    ::close (hostHandle);

    juce::StringArray lines;
    record.readLines (lines);
    ASSERT_GE (lines.size(), 7);

    EXPECT_EQ (lines[0], "4") << "token, format, result file and the plug-in, unsplit";
    EXPECT_EQ (lines[1], "01100101");
    EXPECT_EQ (lines[2], "VST3");
    EXPECT_EQ (lines[3], hostile);
    EXPECT_EQ (lines[4], "600") << "only the user may read the result file";
    EXPECT_TRUE (juce::File (lines[5]).getFileName().startsWith ("temp_"));
    EXPECT_EQ (juce::File (lines[5]).getFileExtension(), ".vxscn");
    // The content before the script has written anything: the host creates the file with this
    // single line.
    EXPECT_EQ (lines[6], "-start-");
    ASSERT_GE (lines.size(), 8);
    EXPECT_EQ (lines[7], "closed") << "the host's descriptors stay in the host";

    // The path is the one the script recorded, so this looks at the very file that was in use
    // during the call.
    EXPECT_FALSE (juce::File (lines[5]).exists()) << "the result file is deleted after the call";
    EXPECT_FALSE (folder.get().getChildFile ("injected").exists());
    // The script wrote a report to neither channel, so the scan fails although the script ran
    // through.
    EXPECT_FALSE (result);
}

TEST_F (ScannerProgramTest, WhatThePluginPrintsJoinsTheLogAndTheReportDoesNot)
{
    // Entries in logged may be whole lines or parts of them, while those in notLogged must appear
    // nowhere in the log. In the quiet case "vrplscn" covers both the marker and the prefix that
    // the scanner's log lines carry.
    const struct { const char* what; juce::String script; juce::StringArray logged, notLogged; } cases[] {
        { "a complete report among the plug-in's lines",
          "echo 'Loading plugin...' >&2\necho '" + descriptionsLine ({ "Talker" }) + "'\necho 'bye'\necho vrplscn_true",
          { "vrplscn /fake/plugin.vst3: Loading plugin...", "vrplscn /fake/plugin.vst3: bye" },
          { "<?xml", "vrplscn_true", "ended before" } },
        { "a scanner that crashes before its report",
          "echo 'about to fall over' >&2\nkill -SEGV $$",
          { "vrplscn /fake/plugin.vst3: about to fall over", "vrplscn /fake/plugin.vst3: ended before its report was complete" },
          {} },
        { "a quiet scanner says nothing",
          "echo '" + descriptionsLine ({ "Quiet" }) + "'\necho vrplscn_true",
          {},
          { "vrplscn" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Lives for one pass of the loop, so lines logged in one case cannot satisfy or spoil the
        // checks of the next.
        test::LogCapture log;
        found.clear();
        scanWith (c.script);
        const auto lines = log.getLines();
        const auto all = lines.joinIntoString ("\n");

        for (const auto& expected : c.logged)
            EXPECT_TRUE (lines.contains (expected) || all.contains (expected)) << "missing \"" << expected << "\" in:\n" << all;

        for (const auto& unexpected : c.notLogged)
            EXPECT_FALSE (all.contains (unexpected)) << all;
    }
}

//==============================================================================
struct ScannerTimeoutTest : public ScannerProgramTest
{
    // Set in the constructor so that it is in place before a test creates its scanner. The
    // destructor removes it again, as the settings object is shared with the other tests.
    ScannerTimeoutTest()  { AppSettings::getInstance().userSettings->setValue ("pluginScannerTimeoutSec", 5); }
    ~ScannerTimeoutTest() override { AppSettings::getInstance().userSettings->removeValue ("pluginScannerTimeoutSec"); }
};

TEST_F (ScannerTimeoutTest, HangingScannerIsKilledAndItsFileListedAsFailed)
{
    // The helper the script starts keeps the pipe open too: the whole group must go.
    const auto script = test::writeFakeScanner (folder.get(), "sleep 600 & exec sleep 600");
    // Goes through the plug-in list instead of scanWith, because the list is what records a file
    // as failed when its scanner returns false.
    KnownPluginList list;
    list.setCustomScanner (std::make_unique<VuxRackPluginScanner> (script, AppSettings::getInstance().userSettings));

    const auto started = juce::Time::getMillisecondCounter();
    juce::OwnedArray<PluginDescription> scanned;
    EXPECT_FALSE (list.scanAndAddFile ("/fake/hangs.vst3", format, scanned));
    // Unsigned subtraction gives the right span even if the millisecond counter wraps around
    // between the two readings.
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    EXPECT_TRUE (list.getBlacklistedFiles().contains ("/fake/hangs.vst3"));
    // The time-out is 5 seconds, with 100 ms allowed for timer inaccuracy. The upper limit lies
    // far below the 600 seconds of the sleep, so ending before it means that the scanner was
    // stopped and did not finish by itself.
    EXPECT_GE (elapsed, 4900u);
    EXPECT_LT (elapsed, 120000u) << "the scanner was not killed";
}

TEST_F (ScannerTimeoutTest, ScannerHangingAfterItsCompleteResultIsKilledAndTheResultKept)
{
    struct Case { const char* what; const char* ending; };
    // In both cases the pipe stays open for 600 seconds after the report: once through the
    // script's own process, once through a background process that outlives the shell.
    const Case cases[] = { { "the scanner hangs", "exec sleep 600" },
                           { "the scanner exits, a helper keeps its output open", "sleep 600 &" } };

    for (const auto& c : cases)
    {
        found.clear();
        const auto started = juce::Time::getMillisecondCounter();
        // The marker comes before the hanging part, so the report is complete when the time-out
        // strikes and must not be thrown away with the process.
        scanWith ("echo '" + descriptionsLine ({ "Done" }) + "'; echo vrplscn_true; " + c.ending);

        EXPECT_TRUE (result) << c.what;
        EXPECT_EQ (namesFound(), juce::StringArray ("Done")) << c.what;
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 120000u) << c.what;
    }
}

// The time-out runs from the last output, not from the start: four rounds of 2 seconds take 8
// seconds, more than the limit of 5, but no pause is longer than 2.
TEST_F (ScannerTimeoutTest, ScannerThatKeepsTalkingIsNotKilled)
{
    // Output every two seconds for longer than the time-out, then the result.
    scanWith ("for i in 1 2 3 4; do echo still working; sleep 2; done\n"
              "echo '" + descriptionsLine ({ "Slow" }) + "'; echo vrplscn_true");

    EXPECT_TRUE (result);
    EXPECT_EQ (namesFound(), juce::StringArray ("Slow"));
}

//==============================================================================
TEST (ScannerProgramRealTest, FindsTheMdaInstrumentInItsOwnProcess)
{
    const auto uri = juce::String ("http://drobilla.net/plugins/mda/EPiano");
    juce::LV2PluginFormat format;

    // LV2 plug-ins are identified by URI and not by file, so a description holding just the URI
    // and the format name is enough to ask whether the plug-in is installed.
    if (! format.doesPluginStillExist ([&] { PluginDescription d; d.fileOrIdentifier = uri; d.pluginFormatName = "LV2"; return d; }()))
        GTEST_SKIP() << "mda-lv2 is not installed";

    VuxRackPluginScanner scanner (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings);
    juce::OwnedArray<PluginDescription> found;
    // Stops the test on failure, as does the size check after it, because the lines below read
    // found[0].
    ASSERT_TRUE (scanner.findPluginTypesFor (format, found, uri));
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "MDA ePiano");
    EXPECT_TRUE (found[0]->isInstrument);
    EXPECT_EQ (found[0]->numOutputChannels, 2);
    EXPECT_EQ (found[0]->pluginFormatName, "LV2");
}

TEST (ScannerProgramRealTest, FindsDebianVst2PluginsWithoutCorruptingTheirMemory)
{
    struct Case
    {
        const char* file;
        const char* name;
        int inputs, outputs;
    };

    // More than eight channels take the VST speaker arrangement past its declared array.
    const Case cases[] = {
        { "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so", "Delay Compensator Stereo", 2, 2 },
        { "/usr/lib/vst/lsp-plugins/crossover-lr.so", "Crossover LeftRight x8", 2, 18 },
    };

    for (const auto& c : cases)
    {
        const juce::File plugin (c.file);

        // Skipping returns from the test function, so one absent file also leaves out the cases
        // after it.
        if (! plugin.existsAsFile())
            GTEST_SKIP() << "lsp-plugins-vst is not installed";

        juce::VSTPluginFormat format;
        VuxRackPluginScanner scanner (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings);
        juce::OwnedArray<PluginDescription> found;
        ASSERT_TRUE (scanner.findPluginTypesFor (format, found, plugin.getFullPathName())) << c.file;
        ASSERT_EQ (found.size(), 1) << c.file;
        EXPECT_EQ (found[0]->pluginFormatName, "VST");
        EXPECT_EQ (found[0]->numInputChannels, c.inputs) << c.file;
        EXPECT_EQ (found[0]->numOutputChannels, c.outputs) << c.file;
        EXPECT_EQ (found[0]->fileOrIdentifier, plugin.getFullPathName());
        EXPECT_EQ (found[0]->name, c.name) << "named as the plug-in reports itself, not after its file";
    }
}

} // namespace
} // namespace vux
