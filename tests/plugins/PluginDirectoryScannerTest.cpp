// Scanning a folder with several scanner processes at once records what scanning one file
// at a time records, in the same order, with the real scanner program examining real
// plug-ins, some of which fail, hang or crash it.
#include "plugins/PluginDirectoryScanner.h"
#include "plugins/PluginTestSupport.h"
#include "plugins/VuxRackPluginScanner.h"
#include "support/ScopedEnvironmentVariable.h"

#include "app/AppSettings.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

/** What a scan leaves in the list, less the time of each description's making. */
juce::String recordedList (const KnownPluginList& list)
{
    auto xml = list.createXml();

    for (auto* plugin : xml->getChildWithTagNameIterator ("PLUGIN"))
        plugin->removeAttribute ("infoUpdateTime");

    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

/** Files and folders directly in a folder. */
int countEntries (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

struct ParallelScanTest : public ::testing::Test
{
    test::ScopedTempFolder folder, temporary;
    juce::File plugins = folder.get().getChildFile ("vst");
    juce::VSTPluginFormat format;

    // The scanner runs and everything they write go into this test's own temporary folder.
    test::ScopedEnvironmentVariable tmpdir { "TMPDIR", temporary.get().getFullPathName() };

    ParallelScanTest()  { AppSettings::getInstance().userSettings->setValue ("pluginScannerTimeoutSec", 2); }
    ~ParallelScanTest() override { AppSettings::getInstance().userSettings->removeValue ("pluginScannerTimeoutSec"); }

    void SetUp() override
    {
        const juce::File lsp ("/usr/lib/vst/lsp-plugins");

        if (! lsp.isDirectory())
            GTEST_SKIP() << "lsp-plugins-vst is not installed";

        plugins.createDirectory();

        // Good plug-ins between the bad ones, so that results arrive out of order.
        const char* good[] = { "comp-delay-stereo.so", "comp-delay-mono.so", "graph-equalizer-x16-mono.so", "limiter-stereo.so" };
        const char* bad[] = { VUX_TEST_VST2_HANGS, VUX_TEST_VST2_CRASHES, VUX_TEST_VST2_FAILS };

        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE (lsp.getChildFile (good[i]).createSymbolicLink (plugins.getChildFile (juce::String (i) + "-" + good[i]), false));

            if (i < 3)
            {
                ASSERT_TRUE (juce::File (bad[i]).copyFileTo (plugins.getChildFile (juce::String (i) + "-" + juce::File (bad[i]).getFileName())));
            }
        }
    }

    /** Scans the folder into the list with the given number of jobs; what the list holds then. */
    juce::String scanWith (KnownPluginList& list, int numJobs)
    {
        const auto pedal = folder.get().getChildFile ("RecentlyCrashedPluginsList");
        juce::StringArray announced;

        {
            PluginDirectoryScanner scanner (list, format, juce::FileSearchPath (plugins.getFullPathName()), true, pedal, numJobs);
            scanner.scanRemainingFiles ([&] (const juce::String& file) { announced.add (file); }, [] { return false; });

            EXPECT_EQ (announced.size(), scanner.getNumFiles()) << "every file is announced before it is taken";
            EXPECT_EQ (scanner.getProgress(), 1.0f);
        }

        EXPECT_TRUE (PluginDirectoryScanner::readDeadMansPedalFile (pedal).isEmpty()) << "no file is left named as being scanned";
        EXPECT_EQ (countEntries (temporary.get()), 0) << "nothing is left in the temporary folder";
        return recordedList (list);
    }
};

TEST_F (ParallelScanTest, SeveralJobsRecordWhatOneAtATimeRecordsInTheSameOrder)
{
    KnownPluginList oneAtATime, parallel;

    for (auto* list : { &oneAtATime, &parallel })
        list->setCustomScanner (std::make_unique<VuxRackPluginScanner> (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings));

    const auto first = scanWith (oneAtATime, 1);
    EXPECT_EQ (scanWith (parallel, 4), first);

    EXPECT_EQ (oneAtATime.getNumTypes(), 4) << first;
    EXPECT_EQ (oneAtATime.getBlacklistedFiles().size(), 3) << "the failing, the hanging and the crashing module";

    for (auto& failed : oneAtATime.getBlacklistedFiles())
        EXPECT_TRUE (failed.contains ("ScanTest-")) << failed;

    // Again over the lists as they are: the good files are up to date, the failed ones are
    // tried again and go back among the failed entries, in the same order in both.
    const auto second = scanWith (oneAtATime, 1);
    EXPECT_EQ (scanWith (parallel, 4), second);
    EXPECT_EQ (oneAtATime.getNumTypes(), 4);
}

TEST (PluginDirectoryScannerTest, DefaultNumberOfJobsFollowsTheCoresThisProcessMayUse)
{
    cpu_set_t saved;
    ASSERT_EQ (::sched_getaffinity (0, sizeof (saved), &saved), 0);

    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (::sched_getcpu(), &one);
    ASSERT_EQ (::sched_setaffinity (0, sizeof (one), &one), 0);
    EXPECT_EQ (PluginDirectoryScanner::getDefaultNumJobs(), 1);

    ASSERT_EQ (::sched_setaffinity (0, sizeof (saved), &saved), 0);
    EXPECT_EQ (PluginDirectoryScanner::getDefaultNumJobs(), juce::jlimit (1, 8, CPU_COUNT (&saved)));
}

} // namespace
} // namespace vux
