/*
 * Tests how the plug-in list stores, merges, filters and refreshes its entries. The first tests
 * work on the list alone: reading and writing XML, adding descriptions and building the menu. The
 * ScanThroughScript tests send a scan through VuxRackPluginScanner to a small script whose printed
 * lines decide the outcome, so no real plug-in is needed. Positions matter in several tests: new
 * entries go in at the front, and setTypeFlags picks an entry by its index.
 */
#include "app/AppSettings.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginServices.h"
#include "plugins/VuxRackPluginScanner.h"
#include "plugins/PluginTestSupport.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

// A has neither flag, B is disabled and C asks for delayed loading, so the defaults and both
// explicit flags are covered. The failed entries sit between the plug-ins, and UNKNOWN has to be
// skipped.
const char* const knownListDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<KNOWNPLUGINS>
  <BLACKLISTED id="/plugins/broken.so"/>
  <PLUGIN name="A" format="VST" manufacturer="M1" file="/plugins/a.so" uid="1"/>
  <BLACKLISTED id="/plugins/hangs.so"/>
  <PLUGIN name="B" format="VST3" manufacturer="M2" file="/plugins/b.vst3" uid="2" isEnabled="0"/>
  <UNKNOWN name="ignored"/>
  <PLUGIN name="C" format="LV2" manufacturer="M1" file="urn:c" uid="3" useDelayedLoading="1"/>
</KNOWNPLUGINS>)";

juce::StringArray namesOf (const KnownPluginList& list)
{
    juce::StringArray names;

    for (auto& desc : list.getTypes())
        names.add (desc.name);

    return names;
}

TEST (KnownPluginListTest, DocumentReadsBackNewestFirstWithFailedEntriesAndDefaultFlags)
{
    KnownPluginList list;
    list.recreateFromXml (*juce::parseXML (knownListDocument));

    EXPECT_EQ (namesOf (list), juce::StringArray ("C", "B", "A"));
    EXPECT_EQ (list.getBlacklistedFiles(), juce::StringArray ("/plugins/broken.so", "/plugins/hangs.so"));

    // Index 0 is C, 1 is B and 2 is A, the reverse of the document.
    const auto types = list.getTypes();
    EXPECT_TRUE (types[0].isEnabled);
    EXPECT_TRUE (types[0].useDelayedLoading);
    EXPECT_FALSE (types[1].isEnabled);
    EXPECT_FALSE (types[1].useDelayedLoading);
    EXPECT_TRUE (types[2].isEnabled) << "a missing flag means enabled";
    EXPECT_FALSE (types[2].useDelayedLoading) << "a missing flag means normal loading";

    // Written back: descriptions in list order first, then the failed entries.
    const auto written = list.createXml();
    // Three descriptions and two failed entries make five; the UNKNOWN element was not kept.
    ASSERT_EQ (written->getNumChildElements(), 5);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "C");
    EXPECT_EQ (written->getChildElement (2)->getStringAttribute ("name"), "A");
    EXPECT_TRUE (written->getChildElement (3)->hasTagName ("BLACKLISTED"));
    EXPECT_EQ (written->getChildElement (4)->getStringAttribute ("id"), "/plugins/hangs.so");

    KnownPluginList again;
    again.recreateFromXml (*written);
    EXPECT_EQ (namesOf (again), juce::StringArray ("A", "B", "C")) << "each read inserts at the front";
    EXPECT_EQ (again.getBlacklistedFiles().size(), 2);
}

TEST (KnownPluginListTest, StoredListIsReadOnlyWhenTheGuardedReaderTakesIt)
{
    // The refused texts include nesting 30,000 deep, an entity that would expand to a plug-in
    // entry, and well-formed XML with the wrong root. A refusal must also leave the list empty,
    // which the count below checks.
    const std::pair<juce::String, bool> cases[] = {
        { knownListDocument, true },
        { test::deeplyNested ("KNOWNPLUGINS", 30000), false },
        { "<!DOCTYPE K [ <!ENTITY e \"<PLUGIN name='X'/>\"> ]><KNOWNPLUGINS>&e;</KNOWNPLUGINS>", false },
        { "<PLUGINS/>", false },
        // Sent the class library's parser into an endless loop (found by fuzzing).
        { juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/known-list-instruction-in-element.xml").loadFileAsString(), false },
        { juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/known-list-instruction-in-declaration.xml").loadFileAsString(), false },
        { "", false },
    };

    for (const auto& [text, isList] : cases)
    {
        KnownPluginList list;
        // Only the first 80 characters go into the failure message, since the nested text is very
        // long.
        EXPECT_EQ (PluginServices::readStoredList (text, list), isList) << text.substring (0, 80);
        EXPECT_EQ (list.getNumTypes(), isList ? 3 : 0);
    }
}

TEST (KnownPluginListTest, AddTypeOverwritesTheSameFileAndIdOnly)
{
    KnownPluginList list;
    PluginDescription a;
    a.name = "A";
    a.fileOrIdentifier = "/p/a.so";
    a.setUid (7);

    EXPECT_TRUE (list.addType (a));

    auto renamed = a;
    renamed.name = "A2";
    renamed.isEnabled = false;
    // False means an entry was replaced, not that the call failed: the new name and the disabled
    // flag are both taken over.
    EXPECT_FALSE (list.addType (renamed));
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "A2");
    EXPECT_FALSE (list.getTypes()[0].isEnabled);

    auto otherCase = a;
    otherCase.fileOrIdentifier = "/P/A.so";
    EXPECT_TRUE (list.addType (otherCase)) << "file names compare with letter case";

    auto otherId = a;
    otherId.setUid (8);
    EXPECT_TRUE (list.addType (otherId));
    EXPECT_EQ (list.getNumTypes(), 3);
}

TEST (KnownPluginListTest, DisabledShellHidesAllItsPluginsFromTheMenuButADisabledSecondOnlyItself)
{
    KnownPluginList list;

    for (auto name : { "B", "A" }) // A ends up first
    {
        PluginDescription desc;
        desc.name = name;
        desc.pluginFormatName = "VST";
        desc.manufacturerName = "Shell Maker";
        desc.fileOrIdentifier = "/plugins/shell.so";
        // The character code serves as the id (65 for A, 66 for B), so the two share a file
        // without one overwriting the other.
        desc.setUid (name[0]);
        list.addType (desc);
    }

    PluginDescription other;
    other.name = "Solo";
    other.manufacturerName = "Other";
    other.fileOrIdentifier = "/plugins/solo.so";
    list.addType (other);

    auto menuNames = [&list]
    {
        juce::StringArray names;

        for (auto& desc : list.getTypesForMenu())
            names.add (desc.name);

        names.sort (false);
        return names;
    };

    EXPECT_EQ (menuNames(), juce::StringArray ("A", "B", "Solo"));

    // The list is now Solo, A, B. A is the first entry of the shell's file, so disabling it hides
    // B as well.
    ASSERT_EQ (list.getTypes()[1].name, "A");
    list.setTypeFlags (1, false, false);
    EXPECT_EQ (menuNames(), juce::StringArray ("Solo"));

    list.setTypeFlags (1, true, false);
    // B comes second in its file, so disabling it leaves A in the menu.
    list.setTypeFlags (2, false, false);
    EXPECT_EQ (menuNames(), juce::StringArray ("A", "Solo"));

    // B is still disabled, so the tree's Shell Maker folder holds A alone.
    const auto tree = list.createTree (juce::KnownPluginList::sortByManufacturer);
    ASSERT_EQ (tree->subFolders.size(), 2);
    EXPECT_EQ (tree->subFolders[0]->folder, "Other");
    EXPECT_EQ (tree->subFolders[1]->folder, "Shell Maker");
    EXPECT_EQ (tree->subFolders[1]->plugins.size(), 1);
    // The plug-in menu: one sub-menu per maker, holding only what may be offered.
    juce::PopupMenu menu;
    const auto menuTypes = list.addToMenu (menu, juce::KnownPluginList::sortByManufacturer);
    juce::StringArray makers;
    int chosenId = 0;

    // The iterator does not enter sub-menus by default, so an inner one looks through each maker's
    // entries; chosenId stays 0 if A is not found.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        auto& entry = item.getItem();

        if (entry.subMenu == nullptr)
            continue;

        makers.add (entry.text);

        for (juce::PopupMenu::MenuItemIterator inner (*entry.subMenu); inner.next();)
            if (inner.getItem().text == "A")
                chosenId = inner.getItem().itemID;
    }

    EXPECT_EQ (makers, juce::StringArray ("Other", "Shell Maker"));
    // Item ids are looked up in the types addToMenu returned for this menu; an id outside them
    // gives no description instead of a wrong one.
    const auto chosen = KnownPluginList::getDescriptionChosenByMenu (menuTypes, chosenId);
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->name, "A");
    EXPECT_FALSE (KnownPluginList::getDescriptionChosenByMenu (menuTypes, 99999).has_value());
}

//==============================================================================
/** The list driving the real out-of-process path, with a script as the scanner program. */
struct ScanThroughScript : public ::testing::Test
{
    test::ScopedTempFolder folder;
    juce::VST3PluginFormat format;
    KnownPluginList list;
    juce::StringArray reports;

    // The file exists and is newer than any description the scripts report, so every scan
    // examines it again.
    ScanThroughScript() { folder.get().getChildFile ("Lead.vst3").replaceWithText ("plug-in"); }

    void useScanner (const juce::File& program)
    {
        // Setting a new scanner leaves the list object in place, which lets a test change the
        // scanner's answer between two scans of the same file.
        list.setCustomScanner (std::make_unique<VuxRackPluginScanner> (program, AppSettings::getInstance().userSettings, [this] (const juce::String& message)
        {
            reports.add (message);
        }));
    }

    juce::String pluginFile() const { return folder.get().getChildFile ("Lead.vst3").getFullPathName(); }

    bool scan (const juce::String& file)
    {
        juce::OwnedArray<PluginDescription> found;
        return list.scanAndAddFile (file, format, found);
    }
};

TEST_F (ScanThroughScript, RescanKeepsTheUsersFlags)
{
    // The script prints Lead's description and then vrplscn_true. A scanner that prints neither,
    // as in the next test, counts as having failed the file.
    useScanner (test::writeFakeScanner (folder.get(),
                                        "echo '" + test::descriptionsLine ({ "Lead" }, pluginFile()) + "'; echo vrplscn_true"));

    ASSERT_TRUE (scan (pluginFile()));
    ASSERT_EQ (list.getNumTypes(), 1);
    // addType alone takes over the incoming isEnabled, so a rescan has to carry the user's choices
    // across to the fresh description.
    list.setTypeFlags (0, false, true);

    ASSERT_TRUE (scan (pluginFile()));
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_FALSE (list.getTypes()[0].isEnabled);
    EXPECT_TRUE (list.getTypes()[0].useDelayedLoading);
}

TEST_F (ScanThroughScript, FailedFileIsTriedAgainAndGoesBackWhenItStillFindsNothing)
{
    // Each run of the script adds a line here, which proves that the second scan started the
    // scanner again and did not just repeat the stored failure.
    const auto marker = folder.get().getChildFile ("runs");
    useScanner (test::writeFakeScanner (folder.get(), "echo run >> '" + marker.getFullPathName() + "'"));

    EXPECT_FALSE (scan (pluginFile()));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (pluginFile()));

    EXPECT_FALSE (scan (pluginFile()));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (pluginFile()));

    juce::StringArray runs;
    marker.readLines (runs);
    runs.removeEmptyStrings();
    EXPECT_EQ (runs.size(), 2) << "a failed file is examined again by the next scan";

    // Now the file yields a plug-in, and that takes it off the failed list.
    useScanner (test::writeFakeScanner (folder.get(),
                                        "echo '" + test::descriptionsLine ({ "Lead" }, pluginFile()) + "'; echo vrplscn_true"));
    EXPECT_TRUE (scan (pluginFile()));
    EXPECT_FALSE (list.getBlacklistedFiles().contains (pluginFile()));
}

TEST_F (ScanThroughScript, MissingScannerIsReportedOnceAndFailsNoFile)
{
    useScanner (folder.get().getChildFile ("no-such-scanner"));

    // Several files are scanned to show that the report is not repeated for each one.
    for (auto name : { "a.vst3", "b.vst3", "c.vst3" })
        EXPECT_FALSE (scan (folder.get().getChildFile (name).getFullPathName()));

    EXPECT_EQ (reports.size(), 1);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty()) << "a missing scanner is not every plug-in crashing";
}

TEST_F (ScanThroughScript, ScannerThatCannotBeExecutedIsReportedLikeAMissingOne)
{
    auto notExecutable = folder.get().getChildFile ("scanner");
    // A file written as text has no execute permission, so it exists but cannot be started. Since
    // the scanner never ran, the plug-in must not be listed as failed.
    notExecutable.replaceWithText ("not a program");

    useScanner (notExecutable);
    EXPECT_FALSE (scan (pluginFile()));
    EXPECT_FALSE (scan (pluginFile()));

    EXPECT_EQ (reports.size(), 1);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

} // namespace
} // namespace vux
