// The RIG_SETUP element in ".rigsetup" files and in the settings: what is written, what is
// read back, and what a damaged or foreign file does.
#include "app/Globals.h"
#include "midi/RigManager.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** Two rigs, Default current, with names, bindings and pairings in both. */
std::unique_ptr<RigManager> makeSetup()
{
    auto setup = std::make_unique<RigManager>();
    // Both names are added before the second rig, which receives empty items for them. Without
    // those items the stage lookups below would return null.
    const auto keys = setup->addDeviceAlias ("Keys", false);
    const auto volume = setup->addControlAlias ("Volume", false);
    setup->addRig ("Stage", nullptr);
    // Adding "Stage" made it current, so the index is put back.
    setup->currentRig = 0;

    auto& home = *setup->rigs[0];
    home.findDeviceItem (keys)->midiDevice = "USB Keys";
    home.findControlItem (volume)->midiDevice = "USB Keys";
    home.findControlItem (volume)->midiMessage = "USB Keys : Controller 7, Channel 1";
    home.findControlItem (volume)->midiData = 0x07b0;
    // The ampersand and angle brackets must be escaped in the file and come back unchanged.
    home.setMidiOutputDeviceFor ("USB Keys", "Synth & <Out>");
    // An entry with no output is put straight into the map, to see that empty pairings survive the
    // round trip too.
    home.midiOutList["Pads"] = "";

    auto& stage = *setup->rigs[1];
    stage.findDeviceItem (keys)->midiDevice = "Stage Keys";
    return setup;
}

void expectEqualSetups (const RigManager& a, const RigManager& b)
{
    EXPECT_EQ (a.currentRig, b.currentRig);
    // This has to stop the function on a mismatch, since the rigs are compared by index further
    // down.
    ASSERT_EQ (a.rigs.size(), b.rigs.size());

    // The walk goes through the names of the first setup, so a name found solely in the second one
    // would go unnoticed here. Comparing the table sizes afterwards catches that.
    for (RigManager::AliasTable::Iterator entry (a.deviceAliases); entry.next();)
        EXPECT_EQ (RigManager::nameOf (b.deviceAliases, entry.getKey()), entry.getValue());

    for (RigManager::AliasTable::Iterator entry (a.controlAliases); entry.next();)
        EXPECT_EQ (RigManager::nameOf (b.controlAliases, entry.getKey()), entry.getValue());

    EXPECT_EQ (a.deviceAliases.size(), b.deviceAliases.size());
    EXPECT_EQ (a.controlAliases.size(), b.controlAliases.size());

    // The lambda returns nothing because a failed ASSERT leaves by a plain return. It ends the
    // lambda alone, so the other lists are still compared.
    const auto sameItems = [] (const juce::OwnedArray<RigItem>& x, const juce::OwnedArray<RigItem>& y)
    {
        ASSERT_EQ (x.size(), y.size());

        for (int i = 0; i < x.size(); ++i)
        {
            EXPECT_EQ (x[i]->type, y[i]->type);
            EXPECT_EQ (x[i]->nameUid, y[i]->nameUid);
            EXPECT_EQ (x[i]->midiDevice, y[i]->midiDevice);
            EXPECT_EQ (x[i]->midiMessage, y[i]->midiMessage);
            EXPECT_EQ (x[i]->midiData, y[i]->midiData);
        }
    };

    for (int r = 0; r < a.rigs.size(); ++r)
    {
        EXPECT_EQ (a.rigs[r]->name, b.rigs[r]->name);
        sameItems (a.rigs[r]->devices, b.rigs[r]->devices);
        sameItems (a.rigs[r]->controls, b.rigs[r]->controls);
        EXPECT_EQ (a.rigs[r]->midiOutList, b.rigs[r]->midiOutList);
    }
}

TEST (RigSetupFile, TheElementListsNamesFirstThenEveryRigWithItsThreeLists)
{
    const auto xml = makeSetup()->createXml();

    EXPECT_EQ (xml->getTagName(), "RIG_SETUP");
    // The current index is the one attribute of the root, so the changed flag is not part of the
    // file.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("currentRig"), "0");

    juce::StringArray tags;

    for (const auto* child : xml->getChildIterator())
        tags.add (child->getTagName());

    // The names precede the rigs. Both names and items use the tags DEVICE and CONTROL, and the
    // level they stand on tells them apart.
    EXPECT_EQ (tags, juce::StringArray ({ "DEVICE", "CONTROL", "RIG", "RIG" }));

    for (const auto* rig : xml->getChildWithTagNameIterator ("RIG"))
    {
        // The second rig has no pairings and still writes its MIDIOUTLIST, so the number of
        // children does not depend on the content.
        ASSERT_EQ (rig->getNumChildElements(), 3) << rig->getStringAttribute ("name");
        EXPECT_EQ (rig->getChildElement (0)->getTagName(), "DEVICE");
        EXPECT_EQ (rig->getChildElement (1)->getTagName(), "CONTROL");
        EXPECT_EQ (rig->getChildElement (2)->getTagName(), "MIDIOUTLIST");
    }

    // getChildByName returns the first match, so this is the "Volume" item of the first rig.
    const auto* item = xml->getChildByName ("RIG")->getChildByName ("CONTROL")->getChildElement (0);
    // The code is written in decimal: 0x07b0 is 7 * 256 + 176 = 1968. The uid is taken from the
    // element because it depends on how many were handed out before.
    EXPECT_EQ (item->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<RIG_ITEM type=\"2\" nameUid=\"" + item->getStringAttribute ("nameUid")
                   + "\" midiDevice=\"USB Keys\" midiMessage=\"USB Keys : Controller 7, Channel 1\" midiData=\"1968\"/>");
}

TEST (RigSetupFile, WrittenAndReadBackTheSetupIsTheSameAndAnotherToolReadsTheFile)
{
    const auto setup = makeSetup();
    // The temporary file is deleted when this object goes out of scope, so it has to outlive the
    // reads below.
    const juce::TemporaryFile temp (".rigsetup");
    const auto file = temp.getFile();
    ASSERT_TRUE (setup->saveDocument (file).wasOk());

    RigManager read;
    // The flag is tried both ways, set here and cleared before the second load, to tell leaving it
    // alone from forcing it to one value.
    read.setChanged (true);
    ASSERT_TRUE (read.loadDocument (file).wasOk());
    expectEqualSetups (*setup, read);
    EXPECT_TRUE (read.isChanged()) << "reading leaves the flag as it was";

    read.setChanged (false);
    ASSERT_TRUE (read.loadDocument (file).wasOk());
    EXPECT_FALSE (read.isChanged()) << "importing does not mark the setup changed";

    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    juce::ChildProcess xmllint;

    // Skipping ends the test at once, so the checks that don't need the external tool all come
    // before this point.
    if (! xmllint.start (juce::StringArray { "xmllint", "--noout", file.getFullPathName() }))
        GTEST_SKIP() << "xmllint is not installed";

    const auto output = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << output;
}

TEST (RigSetupFile, OnlyARigSetupRootIsAccepted)
{
    const juce::TemporaryFile temp (".rigsetup");
    const auto file = temp.getFile();

    struct Case { const char* text; bool accepted; };
    // The root's tag is compared as a whole and without regard to letter case: the lower-case form
    // passes, but a longer tag that begins the same is refused.
    const Case cases[] {
        { "<rig_setup currentRig=\"0\"><RIG name=\"Lower\"/></rig_setup>", true },
        { "<RIG_SETUPS currentRig=\"0\"><RIG name=\"Other\"/></RIG_SETUPS>", false },
        { "<VUXRACK/>", false },
        { "not xml at all", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        auto setup = makeSetup();
        // The text is taken before loading so that a refused file can be shown to have changed
        // nothing, not even in part.
        const auto before = setup->createXml()->toString();
        ASSERT_TRUE (file.replaceWithText (c.text));

        const auto result = setup->loadDocument (file);
        EXPECT_EQ (result.wasOk(), c.accepted) << c.text;

        if (c.accepted)
            EXPECT_EQ (setup->rigs[0]->name, "Lower");
        else
        {
            EXPECT_EQ (result.getErrorMessage(), "Not a valid Rig Manager file") << c.text;
            EXPECT_EQ (setup->createXml()->toString(), before) << "left as it was: " << c.text;
        }
    }

    RigManager setup;
    // A file that does not exist is reported as a failed result, like one with the wrong content.
    EXPECT_FALSE (setup.loadDocument (file.getSiblingFile ("missing.rigsetup")).wasOk());
    EXPECT_EQ (setup.getDocumentTitle(), "Vuxstage Rig Setup");
}

TEST (RigSetupFile, DeepFoldersAndPipesAreRefusedWithoutBlockingAndLeaveTheSetupAsItWas)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.createDirectory());
    // The helper returns each target with the message expected for it, and the pipe is later
    // picked out of the same list.
    const auto refused = test::makeRefusedFiles (folder, "RIG_SETUP", ".rigsetup", "Not a valid Rig Manager file");

    for (const auto& [target, expected] : refused)
    {
        auto setup = makeSetup();
        const auto before = setup->createXml()->toString();
        // Opening a pipe that nobody writes to can wait for ever, so the load runs inside a helper
        // that watches for that.
        const auto result = test::returnsWithoutBlocking<juce::Result> (
            [&, &target = target] { return setup->loadDocument (target); }, test::pipeOf (refused));

        EXPECT_EQ (result.getErrorMessage(), expected);
        EXPECT_EQ (setup->createXml()->toString(), before) << target.getFullPathName();
    }

    // The folder has files in it, and the temporary file object's own cleanup would not remove a
    // folder that isn't empty.
    folder.deleteRecursively();
}

TEST (RigSetupFile, TheReaderTakesWhatItFindsAndAlwaysLeavesACurrentRig)
{
    struct Case { const char* what; const char* text; const char* rigs; int current; };
    // The index is brought into range after the rigs are read: 7 with two rigs becomes 1, and -2
    // becomes 0. " 1x" is read as 1. A rig without a name is kept with an empty one, hence the
    // leading comma in ",B", and a file with no rigs ends up with "Default".
    const Case cases[] {
        { "no rig at all",              "<RIG_SETUP currentRig=\"3\"/>",                                     "Default", 0 },
        { "current beyond the rigs",    "<RIG_SETUP currentRig=\"7\"><RIG name=\"A\"/><RIG name=\"B\"/></RIG_SETUP>", "A,B", 1 },
        { "negative current",           "<RIG_SETUP currentRig=\"-2\"><RIG name=\"A\"/></RIG_SETUP>",        "A", 0 },
        { "lenient number",             "<RIG_SETUP currentRig=\" 1x\"><RIG/><RIG name=\"B\"/></RIG_SETUP>", ",B", 1 },
        { "tags in lower case",         "<RIG_SETUP><rig name=\"a\"><device><rig_item type=\"1\"/></device></rig></RIG_SETUP>", "a", 0 },
    };

    for (const auto& c : cases)
    {
        RigManager setup;
        setup.restoreFromXml (*juce::parseXML (c.text));

        juce::StringArray names;

        for (const auto* rig : setup.rigs)
            names.add (rig->name);

        EXPECT_EQ (names.joinIntoString (","), c.rigs) << c.what;
        EXPECT_EQ (setup.currentRig, c.current) << c.what;
        EXPECT_NE (setup.getCurrentRig(), nullptr) << c.what;
    }

    RigManager setup;
    // Several gaps are put into one document: a uid with trailing letters, a name without a uid,
    // an item without type or code, and an input listed twice.
    setup.restoreFromXml (*juce::parseXML ("<RIG_SETUP><DEVICE uid=\"12abc\" data=\"Keys\"/><DEVICE data=\"NoUid\"/>"
                                           "<RIG name=\"R\"><CONTROL><RIG_ITEM nameUid=\"12\" midiMessage=\"m\"/></CONTROL>"
                                           "<MIDIOUTLIST><MIDIOUT in=\"A\"/><MIDIOUT in=\"A\" out=\"B\"/></MIDIOUTLIST></RIG></RIG_SETUP>"));
    EXPECT_EQ (RigManager::nameOf (setup.deviceAliases, 12), "Keys") << "leading digits count";
    // A missing uid reads as 0 and the name is stored under that key, not dropped.
    EXPECT_EQ (RigManager::nameOf (setup.deviceAliases, 0), "NoUid");

    const auto* item = setup.rigs[0]->controls[0];
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->type, 0) << "kept although it has no type";
    EXPECT_EQ (item->midiData, 0);
    EXPECT_EQ (item->midiMessage, "m");
    // The first entry for "A" has no output and would leave an empty pairing, and the second
    // overwrites it.
    EXPECT_EQ (setup.rigs[0]->midiOutList.at ("A"), "B") << "a later pairing replaces an earlier one";
}

TEST (RigSetupFile, ReadingRaisesTheUidCounterAndNeverLowersIt)
{
    // Other setups of this process may have handed out uids already.
    const auto stored = RigManager::getLastUid() + 41;

    RigManager setup;
    // The lower uid 3 is listed after the higher one, so the counter must take the largest uid
    // seen and not the last one read.
    setup.restoreFromXml (*juce::parseXML ("<RIG_SETUP><CONTROL uid=\"" + juce::String (stored) + "\" data=\"Knob\"/>"
                                           "<DEVICE uid=\"3\" data=\"Keys\"/></RIG_SETUP>"));
    // If the last uid were 10, stored would be 51 and this name would get 52.
    EXPECT_EQ (setup.addDeviceAlias ("Pedal", false), stored + 1);

    setup.restoreFromXml (*juce::parseXML ("<RIG_SETUP><DEVICE uid=\"1\" data=\"Keys\"/></RIG_SETUP>"));
    // The second document holds nothing above uid 1, yet numbering goes on, to 53 in the same
    // example. Starting again lower could give two names the same uid.
    EXPECT_EQ (setup.addControlAlias ("Slider", false), stored + 2);
}

} // namespace
} // namespace vux
