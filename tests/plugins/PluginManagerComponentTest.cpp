// The "Available Plugins" table: rows of descriptions and failed entries, removing rows,
// enabling and disabling, sorting by a column, the folders questioned before a scan, and a
// window that stays while its scan runs.
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginListWindow.h"
#include "plugins/PluginManagerComponent.h"
#include "plugins/PluginServices.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"

namespace vux
{
namespace
{
// Makes a description out of thin air: "Cello" gets the path "/plugins/Cello.vst3", and no such
// file has to exist. Differing names and uids keep the entries apart in the list.
PluginDescription makeType (const juce::String& name, const juce::String& category, int uid)
{
    PluginDescription d;
    d.name = d.descriptiveName = name;
    d.category = category;
    d.pluginFormatName = "VST3";
    d.manufacturerName = "Maker";
    d.version = "1.0";
    d.fileOrIdentifier = "/plugins/" + name + ".vst3";
    d.setUid (uid);
    return d;
}

// The tests work on the program's shared plug-in list and settings, so what one test changes is
// still there for the next. SetUp therefore refills the list before building the table.
struct PluginManagerTable : ::testing::Test
{
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so no test meets the null manager.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        // Descriptions and failed files are cleared by separate calls, and both kinds may be left
        // from an earlier test.
        list().clear();
        list().clearBlacklistedFiles();
        // Added out of name order, so that the order Alto, Bass, Cello in the table can only come
        // from sorting.
        list().addType (makeType ("Cello", "Synth", 1));
        list().addType (makeType ("Alto", "Fx", 2));
        list().addType (makeType ("Bass", "Reverb", 3));
        list().addToBlacklist ("/plugins/broken-one.so");
        list().addToBlacklist ("/plugins/broken-two.so");
        manager = std::make_unique<PluginManagerComponent> (services().getPluginManager(), services().getFormatManager(),
                                                            AppSettings::getInstance());
        // Delivers messages still queued from filling the list and building the table, so that
        // they do not arrive in the middle of a test.
        test::runPendingMessages();
    }

    static PluginServices& services() { return Globals::getInstance().getPluginServices(); }
    static KnownPluginList& list() { return services().getKnownPluginList(); }

    // The texts are in row order, the failed entries included, so the joined result checks both
    // the order and the number of rows.
    juce::StringArray column (int columnId) const
    {
        juce::StringArray texts;

        for (int row = 0; row < manager->getNumRows(); ++row)
            texts.add (manager->getCellText (row, columnId));

        return texts;
    }

    // Held by pointer because the component is built in SetUp, after the check for a display and
    // once the list is filled.
    std::unique_ptr<PluginManagerComponent> manager;
};

TEST_F (PluginManagerTable, DescriptionsThenFailedEntriesAndDeleteRemovesTheSelectedRowOnly)
{
    // Three descriptions take rows 0 to 2 and two failed files rows 3 and 4, so row 3 below is the
    // first failed file.
    ASSERT_EQ (manager->getNumRows(), 5);
    EXPECT_EQ (column (PluginManagerComponent::nameColumn).joinIntoString ("|"),
               "Alto|Bass|Cello|/plugins/broken-one.so|/plugins/broken-two.so") << "sorted by name when built";
    EXPECT_EQ (manager->getCellText (3, PluginManagerComponent::descriptionColumn), "Deactivated after failing to initialise correctly");
    EXPECT_EQ (manager->getCellText (0, PluginManagerComponent::descriptionColumn), "1.0");
    // The alphas are fractions of 255: 51 is 0.2, and 38 is 0.15 rounded down from 38.25.
    EXPECT_EQ (manager->getRowColour (3), juce::Colour (255, 0, 0).withAlpha ((juce::uint8) 51));
    EXPECT_EQ (manager->getRowColour (0), juce::Colour (0, 128, 0).withAlpha ((juce::uint8) 38));

    manager->getTable().selectRow (3);
    // Goes through the table's model, as the Delete key does. The row is selected first because
    // the deletion works on the selection.
    manager->getTable().getModel()->deleteKeyPressed (3);
    EXPECT_EQ (manager->getNumRows(), 4);
    // The second failed file and all three descriptions must survive, which shows that the row was
    // matched to the right kind of entry.
    EXPECT_EQ (list().getBlacklistedFiles().joinIntoString ("|"), "/plugins/broken-two.so");
    EXPECT_EQ (list().getNumTypes(), 3);
}

TEST_F (PluginManagerTable, EveryColumnShowsWhole)
{
    // At the size the window opens with and at its widest, no column is cut at the table's
    // edge, and the fixed ones keep their width.
    for (const auto width : { 800, 1024 })
    {
        SCOPED_TRACE ("width " + juce::String (width));
        manager->setSize (width, 800);
        auto& table = manager->getTable();
        auto& header = table.getHeader();
        // The width left for rows, which a vertical scroll bar makes smaller than the table
        // itself.
        const auto visibleWidth = table.getVisibleRowWidth();

        // Passing true counts just the visible columns, and the index then has to be turned into
        // an id with the same setting.
        for (int i = 0; i < header.getNumColumns (true); ++i)
            EXPECT_LE (header.getColumnPosition (i).getRight(), visibleWidth) << header.getColumnName (header.getColumnIdOfIndex (i, true));

        EXPECT_EQ (header.getColumnWidth (PluginManagerComponent::enabledColumn), 60);
        EXPECT_EQ (header.getColumnWidth (PluginManagerComponent::loadTypeColumn), 60);
        EXPECT_EQ (header.getColumnWidth (PluginManagerComponent::formatColumn), 80);
    }

    // "Enabled" and "Disabled" fit their column in the table's own font.
    const juce::Font font (20.0f * 0.7f);

    // At 0.9 of its natural width, the text must fit into the 54 pixels left of 60 after 6 are
    // taken off. A text up to 60 pixels wide therefore passes.
    for (const auto* text : { "Enabled", "Disabled" })
        EXPECT_LE (font.getStringWidthFloat (text) * 0.9f, 60.0f - 6.0f) << text;
}

TEST_F (PluginManagerTable, DisablingTurnsTheRowRosyBrownAndTakesThePluginOffTheMenus)
{
    // Row 1 is Bass, as the table is sorted by name when built.
    manager->getTable().selectRow (1);
    manager->applyRowMenuItem (PluginManagerComponent::disableItem);
    EXPECT_EQ (manager->getCellText (1, PluginManagerComponent::enabledColumn), "Disabled");
    EXPECT_EQ (manager->getRowColour (1), juce::Colour (188, 143, 143).withAlpha ((juce::uint8) 51));

    // Gathers over the whole menu list, so one entry named Bass anywhere is enough to fail the
    // check.
    bool offered = false;

    for (const auto& type : list().getTypesForMenu())
        offered = offered || type.name == "Bass";

    EXPECT_FALSE (offered);

    // The list is stored with the flag.
    ASSERT_TRUE (test::dispatchUntil ([] { return AppSettings::getInstance().userSettings->getValue ("pluginList").contains ("isEnabled=\"0\""); }));

    // Delayed loading for two rows turns both olive.
    manager->getTable().selectRow (0);
    // The last argument keeps the earlier selection, so rows 0 and 2 are selected together and the
    // menu item applies to both. Row 1, the disabled one, is no longer selected.
    manager->getTable().selectRow (2, false, false);
    manager->applyRowMenuItem (PluginManagerComponent::delayedLoadingItem);
    EXPECT_EQ (manager->getCellText (0, PluginManagerComponent::loadTypeColumn), "Delayed");
    EXPECT_EQ (manager->getCellText (2, PluginManagerComponent::loadTypeColumn), "Delayed");
    EXPECT_EQ (manager->getRowColour (2), juce::Colour (128, 128, 0).withAlpha ((juce::uint8) 38));
}

TEST_F (PluginManagerTable, ClickingCategoryTwiceSortsDescendingAndTheOrderIsSaved)
{
    auto& header = manager->getTable().getHeader();
    // Sorting by category upwards gives the same order as by name, since Alto is Fx, Bass is
    // Reverb and Cello is Synth. The downward sort is the one that moves rows.
    header.setSortColumnId (PluginManagerComponent::categoryColumn, true);
    test::runPendingMessages();
    // The two bars at the end come from the failed entries, whose category is empty.
    EXPECT_EQ (column (PluginManagerComponent::categoryColumn).joinIntoString ("|"), "Fx|Reverb|Synth||");
    header.setSortColumnId (PluginManagerComponent::categoryColumn, false);
    // The descriptions turn round, but the failed entries stay below them, so the empty texts are
    // still last. The header reports its change through the message loop, hence the wait.
    ASSERT_TRUE (test::dispatchUntil ([this] { return column (PluginManagerComponent::categoryColumn).joinIntoString ("|") == "Synth|Reverb|Fx||"; }));

    ASSERT_TRUE (test::dispatchUntil ([]
    {
        const auto stored = AppSettings::getInstance().userSettings->getValue ("pluginList");
        // indexOf gives -1 for a missing name, which would pass as the smallest position. Checking
        // Cello for 0 or more is enough: the two comparisons then fail if Bass or Alto is missing.
        return stored.indexOf ("Cello") >= 0 && stored.indexOf ("Cello") < stored.indexOf ("Bass") && stored.indexOf ("Bass") < stored.indexOf ("Alto");
    }));
}

TEST_F (PluginManagerTable, FoldersThatHoldTheUsersOwnAreQuestioned)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // A folder and whether the user should be asked before it is scanned.
    struct Case { juce::File folder; bool questionable; };

    // A folder inside the documents folder passes without a question, though the documents folder
    // itself does not: the rule is about these places themselves and those above them.
    for (const auto& c : { Case { juce::File ("/"), true }, Case { home, true }, Case { home.getParentDirectory(), true },
                           Case { documents, true }, Case { documents.getChildFile ("plugins"), false },
                           Case { juce::File ("/usr/lib/vst3"), false },
                           Case { juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory), true } })
        EXPECT_EQ (PluginManagerComponent::isQuestionableFolder (c.folder), c.questionable) << c.folder.getFullPathName();

    test::ModalAnswers answers;
    // The answer is queued beforehand, because confirmFoldersToScan returns only after its box has
    // been answered.
    answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "No"); });
    const auto sub = documents.getChildFile ("plugins").getFullPathName();
    // Answering "No" drops just the folder in question; the other two keep their order.
    const auto kept = PluginManagerComponent::confirmFoldersToScan (juce::StringArray { juce::String ("/usr/lib/vst3"), home.getFullPathName(), sub });
    EXPECT_EQ (answers.getNumAnswered(), 1) << "only the home folder is asked about";
    EXPECT_EQ (answers.getTitlesSeen()[0], "Are you sure?");
    EXPECT_EQ (kept, (juce::StringArray { juce::String ("/usr/lib/vst3"), sub }));
}

TEST_F (PluginManagerTable, AFolderWithASemicolonInItsNameIsStoredAsOneFolder)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    const juce::String key ("lastPluginScanPath_VST");
    // The key belongs to the shared settings, so its value is kept and put back at the end.
    const auto before = settings.getValue (key);
    juce::FileSearchPath folders;
    folders.add (juce::File ("/opt/vux-plug-ins/Synths;Pads"));
    folders.add (juce::File ("/usr/lib/vst"));
    // The text form separates folders with semicolons and puts a path that contains one in quotes.
    // Without the quotes, the two folders would read back as three, split between "Synths" and
    // "Pads".
    settings.setValue (key, folders.toString());

    test::ModalAnswers answers;
    answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "OK"); });
    // The dialog is accepted with nothing edited, so the value has to survive being read into it
    // and written out again.
    manager->handleManageMenuResult (5);
    EXPECT_EQ (answers.getNumAnswered(), 1);

    const juce::FileSearchPath stored (settings.getValue (key));
    EXPECT_EQ (stored.getNumPaths(), 2) << settings.getValue (key);
    EXPECT_EQ (stored[0], juce::File ("/opt/vux-plug-ins/Synths;Pads"));
    EXPECT_EQ (stored[1], juce::File ("/usr/lib/vst"));
    // The checks above are all EXPECTs, which carry on after a failure, so this line is still
    // reached when one fails.
    settings.setValue (key, before);
}

TEST_F (PluginManagerTable, TheWindowStaysOpenWhileItsScanRuns)
{
    // A manager of its own over the system's LV2 folder, which takes a while to scan.
    test::ScopedTempFolder folder;
    juce::PropertiesFile::Options options;
    options.applicationName = "Vuxstage";
    // A settings file in the temporary folder keeps this scan's results out of the program's own
    // settings.
    juce::PropertiesFile settings (folder.get().getChildFile ("scan.settings"), options);
    settings.setValue ("lastPluginScanPath_LV2", "/usr/lib/lv2");
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::LV2PluginFormat());
    KnownPluginList scanList;
    scanList.setCustomScanner (std::make_unique<VuxRackPluginScanner> (test::getBuiltScannerProgram(), AppSettings::getInstance().userSettings));
    // The job works with the formats, list and settings declared above it, and the window with the
    // job. Destruction in reverse order takes the window down first.
    PluginManager scanJob (formats, scanList, &settings, folder.get().getChildFile ("pedal"), nullptr);

    int closeRequests = 0;
    PluginListWindow window (scanJob, formats, AppSettings::getInstance(), [&closeRequests] { ++closeRequests; });
    scanJob.startScanning ([] (float, const juce::String&) {});
    // Without a scan really under way, the refused close below would prove nothing.
    ASSERT_TRUE (scanJob.isScanning());
    window.closeButtonPressed();
    // The close request must not reach the callback while the scan runs.
    EXPECT_EQ (closeRequests, 0);

    // The scan needs the message loop to finish, so the test pumps messages instead of sleeping.
    ASSERT_TRUE (test::pumpMessagesUntil ([&scanJob] { return ! scanJob.isScanning(); }));
    window.closeButtonPressed();
    // The earlier press is not remembered: the count is 1 after the second press, not 2.
    EXPECT_EQ (closeRequests, 1);
}

} // namespace
} // namespace vux
