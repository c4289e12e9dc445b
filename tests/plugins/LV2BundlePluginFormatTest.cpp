// A real LV2 bundle in a folder of its own, scanned as the program's starts scan it: found
// once, left alone while unchanged, examined again once it changes, dropped once it is gone.
#include "app/AppSettings.h"
#include "plugins/LV2BundlePluginFormat.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginTestSupport.h"
#include "plugins/VuxRackPluginScanner.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

const juce::File installedMda ("/usr/lib/lv2/mda.lv2");

struct LV2BundleScanTest : public ::testing::Test
{
    test::ScopedTempFolder folder, temporary;
    const juce::File lv2Folder = folder.get().getChildFile ("lv2");
    const juce::File bundle = lv2Folder.getChildFile ("mda.lv2");
    const juce::File runs = folder.get().getChildFile ("scanner-runs");

    // Everything the scans write into the temporary folder goes into this test's own.
    test::ScopedEnvironmentVariable tmpdir { "TMPDIR", temporary.get().getFullPathName() };

    std::unique_ptr<juce::PropertiesFile> settings;
    KnownPluginList list;
    juce::ActionBroadcaster broadcaster;

    void SetUp() override
    {
        if (! installedMda.isDirectory())
            GTEST_SKIP() << "mda-lv2 is not installed";

        ASSERT_TRUE (installedMda.copyDirectoryTo (bundle));

        juce::PropertiesFile::Options options;
        options.applicationName = "Vuxstage";
        options.filenameSuffix = "settings";
        settings = std::make_unique<juce::PropertiesFile> (folder.get().getChildFile ("Vuxstage.settings"), options);
        settings->setValue ("lastPluginScanPath_LV2", lv2Folder.getFullPathName());

        // The real scanner program, each of its runs noted first.
        list.setCustomScanner (std::make_unique<VuxRackPluginScanner> (
            test::writeFakeScanner (folder.get(), "echo \"$4\" >> '" + runs.getFullPathName() + "'\n"
                                                  "exec '" + test::getBuiltScannerProgram().getFullPathName() + "' \"$@\""),
            AppSettings::getInstance().userSettings));
    }

    int countRuns() const
    {
        juce::StringArray lines;
        runs.readLines (lines);
        lines.removeEmptyStrings();
        return lines.size();
    }

    /** A whole scan by a plug-in manager over the formats; the scanner runs it took. */
    int scanWith (juce::AudioPluginFormatManager& formats)
    {
        const auto before = countRuns();
        PluginManager manager (formats, list, settings.get(), folder.get().getChildFile ("RecentlyCrashedPluginsList"), &broadcaster);
        manager.startScanning ([] (float, const juce::String&) {});
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! manager.isScanning(); }));
        EXPECT_EQ (temporary.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << "nothing is left in the temporary folder";
        return countRuns() - before;
    }

    /** The scan of a start of the program: its LV2 format is new. */
    int scanAsAtStart()
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new LV2BundlePluginFormat());
        return scanWith (formats);
    }

    juce::String listed() const { return list.createXml()->toString (juce::XmlElement::TextFormat().singleLine()); }

    /** Every description is of the bundle's plug-ins, with the bundle's newest time. */
    void expectTheBundleListed() const
    {
        const auto uris = LV2BundleReader::readBundle (bundle);
        const auto newest = LV2BundleReader::getNewestModificationTime (bundle);
        ASSERT_GT (uris.size(), 1);
        ASSERT_EQ (list.getNumTypes(), uris.size());

        for (auto& desc : list.getTypes())
        {
            EXPECT_TRUE (uris.contains (desc.fileOrIdentifier)) << desc.fileOrIdentifier;
            EXPECT_EQ (desc.pluginFormatName, "LV2");
            EXPECT_EQ (desc.lastFileModTime, newest) << desc.name;
        }

        EXPECT_TRUE (list.getBlacklistedFiles().isEmpty()) << list.getBlacklistedFiles().joinIntoString (", ");
    }
};

TEST_F (LV2BundleScanTest, ScannedOnceLeftAloneWhileUnchangedAgainWhenTouchedAndDroppedWhenGone)
{
    EXPECT_EQ (scanAsAtStart(), 1) << "one run answers for every plug-in of the bundle";
    expectTheBundleListed();
    const auto afterFirst = listed();

    // What a scan adds is listed by name, as the menus and the finder show the list.
    KnownPluginList byName;
    byName.recreateFromXml (*list.createXml());
    byName.sort (KnownPluginList::SortMethod::sortAlphabetically, true);
    EXPECT_EQ (byName.createXml()->toString (juce::XmlElement::TextFormat().singleLine()), afterFirst);

    EXPECT_EQ (scanAsAtStart(), 0) << "an unchanged bundle launches no scanner";
    EXPECT_TRUE (listed() == afterFirst) << "the list is as the first scan left it";

    // A file of the bundle changes: every plug-in of the bundle is examined again.
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    ASSERT_TRUE (manifest.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1)));
    EXPECT_EQ (scanAsAtStart(), 1);
    expectTheBundleListed();

    ASSERT_TRUE (bundle.deleteRecursively());
    EXPECT_EQ (scanAsAtStart(), 0);
    EXPECT_EQ (list.getNumTypes(), 0) << listed();
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

TEST_F (LV2BundleScanTest, ScansWithinOneRunOfTheProgramSeeABundleGoAndComeBack)
{
    // One format for every scan, as the plug-in manager's scans of a running program.
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new LV2BundlePluginFormat());

    EXPECT_EQ (scanWith (formats), 1);
    expectTheBundleListed();

    ASSERT_TRUE (bundle.deleteRecursively());
    EXPECT_EQ (scanWith (formats), 0);
    EXPECT_EQ (list.getNumTypes(), 0);

    ASSERT_TRUE (installedMda.copyDirectoryTo (bundle));
    EXPECT_EQ (scanWith (formats), 1);
    expectTheBundleListed();

    auto& format = *formats.getFormat (0);
    juce::PluginDescription ePiano;
    ePiano.fileOrIdentifier = "http://drobilla.net/plugins/mda/EPiano";
    EXPECT_TRUE (format.doesPluginStillExist (ePiano));
    EXPECT_TRUE (format.pluginNeedsRescanning (ePiano)) << "no file time";
    ePiano.lastFileModTime = LV2BundleReader::getNewestModificationTime (bundle);
    EXPECT_FALSE (format.pluginNeedsRescanning (ePiano));

    ePiano.fileOrIdentifier = "http://drobilla.net/plugins/mda/NoSuchPlugin";
    EXPECT_FALSE (format.doesPluginStillExist (ePiano));
    EXPECT_TRUE (format.pluginNeedsRescanning (ePiano));
}

TEST_F (LV2BundleScanTest, TheFirstRunDescribesTheOthersAndOneItLeftOutIsExaminedAlone)
{
    LV2BundlePluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
    ASSERT_GE (uris.size(), 3);

    const auto describe = [&] (const char* tag, const juce::String& uri)
    {
        PluginDescription desc;
        desc.name = uri.fromLastOccurrenceOf ("/", false, false);
        desc.pluginFormatName = "LV2";
        desc.fileOrIdentifier = uri;
        juce::XmlElement root (tag);
        root.addChildElement (desc.createXml().release());
        return root.toString (juce::XmlElement::TextFormat().singleLine());
    };

    // Describes the plug-in asked for and, when asked for the others, only the second.
    const auto script = test::writeFakeScanner (folder.get(),
        "echo \"$4 [$VRPLSCN_LV2_ALL] $VRPLSCN_LV2_PATH\" >> '" + runs.getFullPathName() + "'\n"
        "echo '" + describe ("DESCRIPTIONS", "PLACEHOLDER") + "' | sed \"s|PLACEHOLDER|$4|g\"\n"
        "if [ \"$VRPLSCN_LV2_ALL\" = 1 ]; then echo '" + describe (VuxRackPluginScanner::otherDescriptionsTag, uris[1]) + "'; fi\n"
        "echo vrplscn_true");

    KnownPluginList scripted;
    scripted.setCustomScanner (std::make_unique<VuxRackPluginScanner> (script, AppSettings::getInstance().userSettings));

    const auto scan = [&] (const juce::String& uri)
    {
        juce::OwnedArray<PluginDescription> found;
        EXPECT_TRUE (scripted.scanAndAddFile (uri, format, found)) << uri;
        ASSERT_EQ (found.size(), 1);
        EXPECT_EQ (found[0]->fileOrIdentifier, uri);
    };

    for (auto& uri : { uris[0], uris[1], uris[2] })
        scan (uri);

    juce::StringArray lines;
    runs.readLines (lines);
    lines.removeEmptyStrings();
    const auto path = lv2Folder.getFullPathName();
    EXPECT_EQ (lines, juce::StringArray (uris[0] + " [1] " + path, uris[2] + " [] " + path))
        << "the second came from the first run; the third, which it left out, had a run of its own";

    // The end of the scan forgets what was kept: the next scan's first run describes all again.
    scripted.scanFinished();
    scan (uris[1]);
    lines.clear();
    runs.readLines (lines);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines[lines.size() - 1], uris[1] + " [1] " + path);
}

TEST (LV2BundlePluginFormatTest, LeavesNoCoreBundlesInTheTemporaryFolder)
{
    test::ScopedTempFolder temporary;
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.get().getFullPathName());

    const auto format = std::make_unique<LV2BundlePluginFormat>();
    EXPECT_EQ (temporary.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Describing a plug-in still works once they are gone.
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, "http://drobilla.net/plugins/mda/EPiano");

    if (found.isEmpty())
        GTEST_SKIP() << "mda-lv2 is not installed";

    EXPECT_TRUE (found[0]->isInstrument);
    EXPECT_EQ (found[0]->category, "Instrument Plugin");
}

} // namespace
} // namespace vux
