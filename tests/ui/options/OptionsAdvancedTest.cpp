// The advanced page on the real settings file: what it stores when it goes, the export
// and import of the whole settings file with their failures, and the legacy setlist made
// from the show's rackspaces.
#include "document/ShowFixture.h"
#include "support/ProgramServicesForTests.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "midi/RigManager.h"
#include "document/RackSpaceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "support/ModalAnswers.h"
#include "ui/options/OptionsPageTesting.h"
#include "ui/options/OptionsAdvanced.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::onDisk;
using test::settings;

// Each test gets a page built on known settings and a scratch folder for exchanged files. The page
// writes its values when it is destroyed, so the tests reset it themselves wherever they want to
// see what it stores.
class OptionsAdvancedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no page is built without a
        // display.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        RackSpaceManager::createInstance();
        // This call only picks a name that is still free; the folder itself is made on the next
        // line.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("exchange", {});
        ASSERT_TRUE (folder.createDirectory());
        // The named plug-in is a marker: the import tests look for it to tell this machine's list
        // from an imported one.
        settings().setValue ("pluginList", "<KNOWNPLUGINS><PLUGIN name=\"Here\"/></KNOWNPLUGINS>");
        // The slider cannot show 8 and snaps to 9. That tells three states apart later on: 8 means
        // untouched, 9 means stored by the page and 21 means imported.
        settings().setValue ("dynamicMaxRackspaces", 8);
        // Saved before the page exists, because several tests compare the file on disk with what
        // was set here.
        AppSettings::getInstance().saveIfNeeded();
        page = std::make_unique<OptionsAdvanced> (test::programServices());
    }

    void TearDown() override
    {
        // Destroying the page can still write settings. After a test that has already reset it,
        // this does nothing.
        page.reset();
        folder.deleteRecursively();
    }

    /** A settings file as another machine exported it. */
    juce::File writeSettings (const juce::String& name, const juce::String& body)
    {
        // The body goes in unescaped, so a caller can pass broken XML on purpose. A second call
        // with the same name replaces the earlier file.
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
        return file;
    }

    /** Runs the action and gives the title of the message box it shows. */
    static juce::String boxShownBy (const std::function<void()>& action)
    {
        // The answer is lined up before the action runs, so it is ready whenever the box appears.
        // The loop then dispatches messages until the box has been answered, for at most 5000 ms.
        test::ModalAnswers answers;
        answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
        action();
        test::dispatchUntil ([&] { return answers.allAnswered(); }, 5000);
        // Joining the titles makes an unexpected second box visible: "Saved" would become
        // "Saved|..." and fail the comparison in the caller.
        return answers.getTitlesSeen().joinIntoString ("|");
    }

    juce::File folder;
    std::unique_ptr<OptionsAdvanced> page;
};

TEST_F (OptionsAdvancedTest, StoresWhatItShowsWhenItGoes)
{
    // The cast gives null both when no control has this name and when it is not a slider, so the
    // one check below covers both.
    auto* slider = dynamic_cast<juce::Slider*> (page->findControl ("sliderMaxDynamicRackspaces"));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getValue(), 9.0) << "a stored 8 snaps to 9";
    EXPECT_FALSE (page->findControl ("tglDoNotSendCrashReports")->isVisible());
    EXPECT_FALSE (page->findControl ("btnCreateSetListFromRackspaces")->isVisible()) << "only with Shift held";

    // The destructor does the storing. The values are then read from the file rather than from
    // memory, which also shows that they were saved.
    page.reset();
    EXPECT_EQ (onDisk ("dynamicMaxRackspaces"), "9");
    EXPECT_EQ (onDisk ("dynamicLoading"), "0");
    EXPECT_EQ (onDisk ("enableMultiInstance"), "0");
    EXPECT_EQ (onDisk ("noCrashRep"), "0");
}

TEST_F (OptionsAdvancedTest, ExportCopiesTheSettingsFileOrSaysItCouldNot)
{
    const auto exported = folder.getChildFile ("mine.vxsettings");
    // The return value is checked inside the action because boxShownBy passes on only the title.
    EXPECT_EQ (boxShownBy ([&] { EXPECT_TRUE (page->exportSettingsTo (exported)); }), "Saved");

    juce::MemoryBlock original, copy;
    ASSERT_TRUE (settings().getFile().loadFileAsData (original));
    ASSERT_TRUE (exported.loadFileAsData (copy));
    EXPECT_EQ (original, copy) << "byte for byte";

    // The parent folders do not exist, so the file cannot be created there and the export has to
    // report failure.
    const auto unwritable = folder.getChildFile ("missing/folder/mine.vxsettings");
    EXPECT_EQ (boxShownBy ([&] { EXPECT_FALSE (page->exportSettingsTo (unwritable)); }), "Export failed");
}

TEST_F (OptionsAdvancedTest, AnImportReplacesTheSettingsKeepsThePluginsAndAppliesTheRigs)
{
    // This rig manager belongs to the test and only supplies the XML to import. The program's own
    // manager is compared with it afterwards.
    RigManager rigs;
    rigs.addRig ("Stage", nullptr);
    // Written without the XML header, since the text is placed inside another document, where a
    // second declaration would not parse.
    const auto rigXml = rigs.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // The file holds both forms of a value: plain text in the val attribute, and XML as a child
    // element, as for the rig set-up. Its plug-in list is empty, so taking it over would lose the
    // "Here" entry.
    const auto file = writeSettings ("other.vxsettings",
        "<PROPERTIES>\n"
        "  <VALUE name=\"dynamicMaxRackspaces\" val=\"21\"/>\n"
        "  <VALUE name=\"songNext\" val=\"Pads : Controller 1, Channel 2\"/>\n"
        "  <VALUE name=\"pluginList\" val=\"&lt;KNOWNPLUGINS/&gt;\"/>\n"
        "  <VALUE name=\"rig_setup\">" + rigXml + "</VALUE>\n"
        "</PROPERTIES>\n");

    // The count belongs to a shared instance that other tests may have raised already, so only the
    // difference is checked.
    const auto importsBefore = AppSettings::getInstance().getSettingsImportCount();
    EXPECT_EQ (boxShownBy ([&] { EXPECT_TRUE (page->importSettingsFrom (file)); }), "Imported!");
    EXPECT_EQ (AppSettings::getInstance().getSettingsImportCount(), importsBefore + 1);

    EXPECT_EQ (settings().getValue ("songNext"), "Pads : Controller 1, Channel 2");
    EXPECT_EQ (onDisk ("songNext"), "Pads : Controller 1, Channel 2");
    EXPECT_EQ (onDisk ("pluginList"), "<KNOWNPLUGINS><PLUGIN name=\"Here\"/></KNOWNPLUGINS>") << "this machine's plug-ins stay";
    EXPECT_EQ (Globals::getInstance().getRigManager().createXml()->toString(), rigs.createXml()->toString());
    // The import goes through a hidden file beside the settings file, named "." + name +
    // ".importing". A successful import must not leave it behind.
    EXPECT_FALSE (settings().getFile().getSiblingFile ("." + settings().getFile().getFileName() + ".importing").exists());

    // The page goes with the dialog: what it showed does not overwrite what was imported.
    page.reset();
    // The page was built with the slider at 9, so a 21 on disk shows that its destructor held back
    // after the import.
    EXPECT_EQ (onDisk ("dynamicMaxRackspaces"), "21");
    // The imported file has no such key, and the import replaces the settings as a whole instead
    // of merging them. A page that still stored its values would have written "0" here, as in the
    // first test.
    EXPECT_EQ (onDisk ("noCrashRep"), "<absent>");
}

TEST_F (OptionsAdvancedTest, AFileThatIsNotASettingsDocumentChangesNothing)
{
    // The file is kept as raw bytes, so even a rewrite with the same values but another layout
    // would count as a change.
    juce::MemoryBlock before;
    ASSERT_TRUE (settings().getFile().loadFileAsData (before));

    // The three bodies fail in different ways: a root element with the wrong name, a value that
    // mixes text with an element, and XML that breaks off in the middle of a tag.
    for (const auto& body : { juce::String ("<VUX><VALUE name=\"dynamicMaxRackspaces\" val=\"21\"/></VUX>"),
                              juce::String ("<PROPERTIES><VALUE name=\"a\">text<X/></VALUE></PROPERTIES>"),
                              juce::String ("<PROPERTIES><VALUE name=") })
    {
        const auto file = writeSettings ("bad.vxsettings", body);
        EXPECT_EQ (boxShownBy ([&] { EXPECT_FALSE (page->importSettingsFrom (file)); }), "Import failed") << body;

        juce::MemoryBlock after;
        ASSERT_TRUE (settings().getFile().loadFileAsData (after));
        EXPECT_EQ (after, before) << body;
        // The values in memory are checked as well as the file, since an import could disturb the
        // one and leave the other alone.
        EXPECT_EQ (settings().getIntValue ("dynamicMaxRackspaces"), 8);
    }

    // Bytes that are not UTF-8: the class library reads the settings file as it stands when it
    // loads it again, and runs past the end of a sequence cut short (found by fuzzing).
    const char notUtf8[] = "<PROPERTIES><VALUE name=\"dynamicMaxRackspaces\" val=\"21\"/></PROPERTIES>\xf6\xf6";
    // This call only provides the file; its content is replaced as a whole on the next line.
    const auto file = writeSettings ("latin.vxsettings", {});
    // Written as raw data so that the bytes reach the disk unchanged. The - 1 leaves out the
    // terminating zero of the array, which would otherwise become part of the file.
    ASSERT_TRUE (file.replaceWithData (notUtf8, sizeof (notUtf8) - 1));
    // Goes past the page to the settings class, because the reason is in the returned text while
    // the box helper gives only a title.
    EXPECT_TRUE (AppSettings::getInstance().importSettingsFile (file).contains ("The XML is not UTF-8 text."));

    juce::MemoryBlock after;
    ASSERT_TRUE (settings().getFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (settings().getIntValue ("dynamicMaxRackspaces"), 8);
}

TEST_F (OptionsAdvancedTest, AFailedCopyRestoresTheSettingsAndSaysSo)
{
    // Something in the way of the copy beside the settings file.
    const auto target = settings().getFile();
    // This is the name the import uses for its copy. A folder standing there keeps the copy from
    // being written.
    const auto obstacle = target.getSiblingFile ("." + target.getFileName() + ".importing");
    ASSERT_TRUE (obstacle.createDirectory());
    // The file inside makes the folder non-empty, so a plain delete cannot clear it out of the
    // way.
    ASSERT_TRUE (obstacle.getChildFile ("keep").replaceWithText ("x"));

    const auto file = writeSettings ("other.vxsettings", "<PROPERTIES><VALUE name=\"dynamicMaxRackspaces\" val=\"21\"/></PROPERTIES>");
    // An import that works returns no error text to look for; here the text must also say that the
    // old state is back. The checks below confirm that in memory and on disk.
    const auto error = AppSettings::getInstance().importSettingsFile (file);
    EXPECT_TRUE (error.contains ("previous settings and plug-in list were restored")) << error;
    EXPECT_EQ (settings().getIntValue ("dynamicMaxRackspaces"), 8);
    EXPECT_EQ (settings().getValue ("pluginList"), "<KNOWNPLUGINS><PLUGIN name=\"Here\"/></KNOWNPLUGINS>");
    EXPECT_EQ (onDisk ("dynamicMaxRackspaces"), "8");

    // Through the page, the user is told.
    EXPECT_EQ (boxShownBy ([&] { EXPECT_FALSE (page->importSettingsFrom (file)); }), "Import failed");
    EXPECT_EQ (onDisk ("dynamicMaxRackspaces"), "8");
    // The obstacle lies beside the settings file, not in the scratch folder, so TearDown would not
    // remove it and later imports would fail on it.
    obstacle.deleteRecursively();

    // The page writes as usual when nothing was imported.
    page.reset();
    // Counterpart of the import test: after two failed imports the page still stores its 9 over
    // the 8.
    EXPECT_EQ (onDisk ("dynamicMaxRackspaces"), "9");
}

//==============================================================================
using OptionsAdvancedOnAShow = test::ShowFixture;

TEST_F (OptionsAdvancedOnAShow, TheLegacySetlistHasASongPerRackspaceAndAPartPerVariation)
{
    // The size checks below show that a rackspace of this show starts with two variations. Two
    // more for "Pads" give 2 and 4, so parts counted from the wrong rackspace would be noticed.
    buildShow (2);
    manager.getRackSpace (0)->name = "Keys";
    auto& pads = *manager.getRackSpace (1);
    pads.name = "Pads";
    pads.addVariation ("Bridge");
    pads.addVariation ("Outro");
    ASSERT_EQ (manager.getRackSpace (0)->getVariations().size(), 2);
    ASSERT_EQ (pads.getVariations().size(), 4);
    // Three default parts match neither 2 nor 4, so any left over in a song would upset the part
    // counts.
    settings().setValue ("defaultParts", "Intro,Verse,Chorus");

    auto& setlists = SetlistManager::createInstance();
    // The count before the call is also the index of the new setlist, because it is added at the
    // end.
    const auto setlistsBefore = setlists.getNumSetlists();
    {
        // The page lives only for this block, so the checks see what remains once it is gone.
        OptionsAdvanced page (test::programServices());
        page.createSetlistFromRackspaces();
    }

    ASSERT_EQ (setlists.getNumSetlists(), setlistsBefore + 1);
    auto* made = setlists.getSetlist (setlistsBefore);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (setlists.getActiveSetlist(), made) << "the new setlist is selected";
    EXPECT_TRUE (made->name.startsWith ("New setlist")) << made->name;
    ASSERT_EQ (made->getNumSongs(), 2);

    // The default parts a new song starts with are gone: only the variations are left.
    for (int index = 0; index < 2; ++index)
    {
        const auto& rackspace = *manager.getRackSpace (index);
        const auto& song = *made->getSong (index);
        EXPECT_EQ (song.songName, rackspace.name);
        ASSERT_EQ (song.parts.size(), rackspace.getVariations().size()) << rackspace.name;

        // A part points to its rackspace and variation by index, so the parts have to follow the
        // order of the variations exactly.
        for (int variation = 0; variation < song.parts.size(); ++variation)
        {
            const auto& part = *song.parts[variation];
            EXPECT_EQ (part.songPartName, rackspace.getVariations()[variation]->name) << rackspace.name << " " << variation;
            EXPECT_EQ (part.rackspace, index) << rackspace.name << " " << variation;
            EXPECT_EQ (part.variation, variation) << rackspace.name << " " << variation;
        }
    }
}

} // namespace
} // namespace vux
