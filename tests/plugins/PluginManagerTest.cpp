/*
 * Runs real scans through a PluginManager built over a fixture's own formats, plug-in list,
 * settings file and temp folders, and checks what ends up in the list, the progress texts and the
 * finish messages. The list, settings and crashed-plug-ins file are shared with the manager, so
 * each test prepares them before makeManager(), whose construction already acts on them. A scan
 * then runs while the test pumps the message loop; the finish message goes through the broadcaster
 * to a counter. The manager has to go before the members its scan callback uses.
 */
#include "app/AppSettings.h"
#include "plugins/PluginManager.h"
#include "plugins/VuxRackPluginScanner.h"
#include "plugins/HostedPluginSupport.h"

#include "app/NotificationNames.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

const juce::File lspPlugin ("/usr/lib/vst/lsp-plugins/comp-delay-stereo.so");

// Counts only the scan-finished message; other messages sent through the same broadcaster leave
// the count alone.
struct FinishCounter : public juce::ActionListener
{
    int count = 0;

    void actionListenerCallback (const juce::String& message) override
    {
        if (message == MSG_PLUGIN_SCAN_FINISHED)
            ++count;
    }
};

/** A plug-in manager over the three hosted formats, its own settings file and folders. */
struct PluginManagerTest : public ::testing::Test
{
    // Declared first and so destroyed last: the settings file, which may still save itself when it
    // is destroyed, lies in this folder.
    test::ScopedTempFolder folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    juce::AudioPluginFormatManager formats;
    KnownPluginList list;
    juce::ActionBroadcaster broadcaster;
    FinishCounter finished;
    std::unique_ptr<PluginManager> manager;
    juce::StringArray progressTexts;

    juce::File vstFolder, vst3Folder;

    // Leaves the manager unbuilt so that a test can still change settings, folders and list. Each
    // format has its own scan path key: LV2 starts on the system's folder, while VST and VST3
    // start on empty folders that hold only what a test puts there.
    PluginManagerTest()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Vuxstage";
        options.filenameSuffix = "settings";
        settings = std::make_unique<juce::PropertiesFile> (folder.get().getChildFile ("Vuxstage.settings"), options);

        formats.addFormat (new juce::LV2PluginFormat());
        formats.addFormat (new juce::VSTPluginFormat());
        formats.addFormat (new juce::VST3PluginFormat());
        // The list takes ownership of the scanner, which is given the scanner program from the
        // build.
        list.setCustomScanner (std::make_unique<VuxRackPluginScanner> (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings));
        broadcaster.addActionListener (&finished);

        vstFolder = folder.get().getChildFile ("vst");
        vst3Folder = folder.get().getChildFile ("vst3");
        vstFolder.createDirectory();
        vst3Folder.createDirectory();

        settings->setValue ("lastPluginScanPath_LV2", "/usr/lib/lv2");
        settings->setValue ("lastPluginScanPath_VST", vstFolder.getFullPathName());
        settings->setValue ("lastPluginScanPath_VST3", vst3Folder.getFullPathName());
    }

    ~PluginManagerTest() override
    {
        // The scan callback captures this fixture and writes to progressTexts, which is declared
        // after the manager and would be destroyed before it. Resetting the manager here ends a
        // running scan while everything it touches still exists.
        manager.reset();
        broadcaster.removeActionListener (&finished);
    }

    juce::File pedalFile() const { return folder.get().getChildFile ("RecentlyCrashedPluginsList"); }

    // Construction alone already sorts the list and takes over the crashed-plug-ins file, so
    // whatever a test wants the manager to find must be in place before this call.
    void makeManager()
    {
        manager = std::make_unique<PluginManager> (formats, list, settings.get(), pedalFile(), &broadcaster);
    }

    // Starts the scan and pumps messages until the manager reports that it is idle. False means
    // that the default limit of two minutes ran out with the scan still going.
    bool scanToTheEnd()
    {
        manager->startScanning ([this] (float, const juce::String& text) { progressTexts.add (text); });
        return test::pumpMessagesUntil ([this] { return ! manager->isScanning(); });
    }

    // Both parts must be in one text: the VST testing prefix at its start and the plug-in's file
    // name anywhere in it.
    bool mentionsTheVstFile() const
    {
        for (auto& text : progressTexts)
            if (text.startsWith ("Scanning for plugins...\nTesting VST plugins: ") && text.contains ("comp-delay-stereo"))
                return true;

        return false;
    }

    bool isListed (const juce::String& name) const
    {
        for (auto& desc : list.getTypes())
            if (desc.name == name)
                return true;

        return false;
    }
};

TEST_F (PluginManagerTest, ScanOfTheDebianFoldersListsTheMdaSetAVst2AndTheTestVst3AndAnnouncesItsEndOnce)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory() || ! lspPlugin.existsAsFile())
        GTEST_SKIP() << "mda-lv2 and lsp-plugins-vst are needed";

    // The link makes this one library the only VST file in the folder, so the rest of the
    // installed set is not scanned. False means that an existing link would not be overwritten.
    lspPlugin.createSymbolicLink (vstFolder.getChildFile (lspPlugin.getFileName()), false);
    test::getTestVst3Bundle().copyDirectoryTo (vst3Folder.getChildFile ("VuxTestTone.vst3"));
    makeManager();

    ASSERT_TRUE (scanToTheEnd());
    // The condition is never true, so this pumps for the full 500 ms. Broadcast messages are
    // delivered asynchronously, and a second announcement would have time to arrive before the
    // count is compared with 1.
    test::pumpMessagesUntil ([] { return false; }, 500);

    EXPECT_EQ (finished.count, 1);
    EXPECT_TRUE (isListed ("MDA ePiano"));
    EXPECT_TRUE (isListed ("MDA Delay"));
    EXPECT_TRUE (isListed ("Delay Compensator Stereo")) << "the VST plug-in by the name it reports";
    EXPECT_TRUE (isListed ("VuxTestTone"));
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty()) << list.getBlacklistedFiles().joinIntoString (", ");
    EXPECT_TRUE (PluginDirectoryScanner::readDeadMansPedalFile (pedalFile()).isEmpty());
    EXPECT_TRUE (mentionsTheVstFile()) << progressTexts.joinIntoString ("|");

    // The VST file is listed and unchanged now: it is reported without a name.
    progressTexts.clear();
    ASSERT_TRUE (scanToTheEnd());
    EXPECT_FALSE (mentionsTheVstFile());
    EXPECT_TRUE (progressTexts.contains ("Scanning for plugins...\n"));
    EXPECT_EQ (finished.count, 2);
}

TEST_F (PluginManagerTest, AScanReplacedOrDeletedWhileItExaminesAFileStopsCleanly)
{
    // A new scan replaces a running one, and the plug-in manager window's scan goes with
    // the window: its thread is then still examining a file.
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is needed";

    makeManager();

    for (int scan = 0; scan < 3; ++scan)
    {
        // Emptied before each start, so that the wait below needs two texts reported since this
        // point. The second and third rounds start while the previous scan is still running.
        progressTexts.clear();
        manager->startScanning ([this] (float, const juce::String& text) { progressTexts.add (text); });
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return progressTexts.size() >= 2; })) << "scan " << scan;
    }

    // The third scan is still running here. The pumping afterwards lets late messages through, so
    // a count of 0 covers the two replaced scans as well as the deleted one.
    manager.reset();
    test::pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (finished.count, 0) << "no scan came to its end";
}

TEST_F (PluginManagerTest, ScanFromTheWindowAnnouncesNothingAndDropsPluginsThatAreGone)
{
    PluginDescription gone;
    gone.name = "Gone";
    gone.pluginFormatName = "VST3";
    // The folder "elsewhere" is not created, so this entry names a file that does not exist.
    gone.fileOrIdentifier = folder.get().getChildFile ("elsewhere/Gone.vst3").getFullPathName();
    list.addType (gone);

    PluginDescription otherSystem;
    otherSystem.name = "Foreign";
    // No format of this name was added to the format manager, so the entry cannot belong to any
    // format being scanned.
    otherSystem.pluginFormatName = "AudioUnit";
    otherSystem.fileOrIdentifier = "AudioUnit:Synths/aumu,abcd,efgh";
    list.addType (otherSystem);

    // LV2 is pointed at the empty VST folder, which leaves no plug-in file in any of the three
    // scan paths.
    settings->setValue ("lastPluginScanPath_LV2", vstFolder.getFullPathName());
    makeManager();
    manager->setNotifyWhenFinished (false);

    ASSERT_TRUE (scanToTheEnd());
    test::pumpMessagesUntil ([] { return false; }, 300);

    EXPECT_EQ (finished.count, 0);
    EXPECT_FALSE (isListed ("Gone"));
    EXPECT_FALSE (isListed ("Foreign"));
    EXPECT_EQ (settings->getValue ("lastPluginScanPath_VST3"), vst3Folder.getFullPathName())
        << "the folders are written back at every scan";
}

TEST_F (PluginManagerTest, FilesLeftInTheCrashedListCountAsFailedAndTheListGoes)
{
    // Written as UTF-16 with a byte order mark and CRLF line ends, with a blank line between the
    // paths. Reading it has to yield exactly two entries, so the blank line may not become one. No
    // scan is started: construction alone moves the paths to the blacklist and deletes the file.
    pedalFile().replaceWithText ("/plugins/crashed-host.so\r\n\r\n/plugins/also.vst3\r\n", true, true, "\r\n");
    makeManager();

    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ("/plugins/crashed-host.so", "/plugins/also.vst3"));
    EXPECT_FALSE (pedalFile().exists());
}

TEST_F (PluginManagerTest, BuildingAManagerSortsTheListByNameAndTheOrderIsTold)
{
    for (const auto* name : { "Cello", "Alto", "Bass" })
    {
        PluginDescription type;
        type.name = type.descriptiveName = name;
        type.pluginFormatName = "VST3";
        type.fileOrIdentifier = juce::String ("/plugins/") + name + ".vst3";
        list.addType (type);
    }

    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } changes;

    // Adding the three types has queued change messages of its own. They are delivered before the
    // listener is attached, so a later change can only come from building the manager.
    test::runPendingMessages();
    list.addChangeListener (&changes);
    makeManager();

    juce::StringArray names;

    for (const auto& type : list.getTypes())
        names.add (type.name);

    EXPECT_EQ (names, (juce::StringArray { "Alto", "Bass", "Cello" })) << "the start-up manager, never shown, sorts too";
    EXPECT_TRUE (test::dispatchUntil ([&changes] { return changes.count > 0; }, 2000)) << "so the sorted list is stored";
    // The listener is a local object and the list outlives it, so it has to be detached before the
    // test returns.
    list.removeChangeListener (&changes);
}

} // namespace
} // namespace vux
