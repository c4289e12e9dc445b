// The rig setup: rigs, the current rig, the global device and control names and each rig's
// bindings and output pairings.
#include "app/Globals.h"
#include "midi/RigManager.h"
#include "platform/MidiDevices.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Works on RigManager directly, without widgets. A setup holds a list of rigs with a current
// index, and two tables of global names, one for devices and one for controls. Each rig ties a
// name's uid to its own hardware through items, so adding or removing a name changes the rigs too,
// and moving a device item rewrites the control items of its rig. The tests on output pairings and
// unassigned inputs also need ports, which they add through the shared Globals instance.
juce::StringArray namesOf (const RigManager& setup)
{
    juce::StringArray names;

    for (const auto* rig : setup.rigs)
        names.add (rig->name);

    return names;
}

// The placeholder turns a missing current rig into a readable mismatch instead of a crash in the
// test.
juce::String currentName (const RigManager& setup)
{
    return setup.getCurrentRig() != nullptr ? setup.getCurrentRig()->name : juce::String ("(none)");
}

/** A setup of the rigs named, the last one current. */
std::unique_ptr<RigManager> setupWith (std::initializer_list<const char*> names)
{
    // A new manager already contains one rig, "Default", so the first name given renames it and
    // the others are added.
    auto setup = std::make_unique<RigManager>();
    auto first = true;

    for (const auto* name : names)
    {
        // std::exchange returns the old value and stores false, so the branch is taken once. For
        // A, B, C that means rename rig 0 to A, add B, add C, which leaves index 2 current.
        if (std::exchange (first, false))
            setup->renameRig (0, name);
        else
            setup->addRig (name, nullptr);
    }

    return setup;
}

TEST (RigManager, RigsComeAndGoAroundACurrentOne)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> rigs;
        int current;
        // The edit returns what the manager's method returned, which is then compared with
        // accepted.
        std::function<bool (RigManager&)> edit;
        bool accepted;
        const char* names;
        const char* currentAfter;
    };

    // Removing the current rig keeps the index if it still fits. With A, B, C and index 1, taking
    // B out leaves A, C and index 1 is now C. With index 2, taking C out leaves two rigs, so the
    // index drops to 1, which is B. Names are compared without regard to letter case, except
    // against the rig being renamed.
    const Case cases[] {
        { "the last rig stays",             { "Default" },              0, [] (RigManager& s) { return s.removeRig (0); },             false, "Default",         "Default" },
        { "a new rig becomes current",      { "Default" },              0, [] (RigManager& s) { return s.addRig ("Stage", nullptr); }, true,  "Default,Stage",   "Stage" },
        { "removing it brings Default back", { "Default", "Stage" },    1, [] (RigManager& s) { return s.removeRig (1); },             true,  "Default",         "Default" },
        { "the next rig follows the removed", { "A", "B", "C" },        1, [] (RigManager& s) { return s.removeRig (1); },             true,  "A,C",             "C" },
        { "the last current one: the one before", { "A", "B", "C" },    2, [] (RigManager& s) { return s.removeRig (2); },             true,  "A,B",             "B" },
        { "names ignore letter case",       { "Default" },              0, [] (RigManager& s) { return s.addRig ("default", nullptr); }, false, "Default",       "Default" },
        { "a rig may rename itself to b",   { "A", "B" },               1, [] (RigManager& s) { return s.renameRig (1, "b"); },        true,  "A,b",             "b" },
        { "but not to another's name",      { "A", "B" },               1, [] (RigManager& s) { return s.renameRig (1, "a"); },        false, "A,B",             "B" },
        { "rig names are not trimmed",      { "Stage" },                0, [] (RigManager& s) { return s.addRig (" Stage", nullptr); }, true,  "Stage, Stage",   " Stage" },
        { "renaming beyond the list",       { "A" },                    0, [] (RigManager& s) { return s.renameRig (5, "X"); },        true,  "A",               "A" },
    };

    for (const auto& c : cases)
    {
        auto setup = setupWith (c.rigs);
        // setupWith leaves the last rig current, so the index the case asks for is set afterwards.
        setup->currentRig = c.current;
        // Building the setup counts as a change. The flag is cleared here so that the check at the
        // end sees the effect of the edit alone.
        setup->setChanged (false);

        EXPECT_EQ (c.edit (*setup), c.accepted) << c.what;
        EXPECT_EQ (namesOf (*setup).joinIntoString (","), c.names) << c.what;
        EXPECT_EQ (currentName (*setup), c.currentAfter) << c.what;
        // The flag goes with acceptance, with one exception: renaming index 5 of a one-rig list
        // reports success although it alters nothing, so the setup stays unmarked.
        EXPECT_EQ (setup->isChanged(), c.accepted && juce::String (c.what) != "renaming beyond the list") << c.what;
    }
}

TEST (RigManager, GlobalNamesAreTrimmedUniqueAndGiveEveryRigABinding)
{
    auto setup = setupWith ({ "A", "B", "C" });
    // "B" is made current so that the skipped rig, checked below, is neither the first nor the
    // last.
    setup->currentRig = 1;

    const auto keys = setup->addDeviceAlias ("  Keyboard 1 \t", false);
    ASSERT_NE (keys, 0u);
    EXPECT_EQ (RigManager::nameOf (setup->deviceAliases, keys), "Keyboard 1");
    EXPECT_EQ (setup->addDeviceAlias ("Keyboard 1", false), 0u) << "the same name again";
    // Device names that differ in letter case are two names, whereas rig names treat them as the
    // same.
    EXPECT_EQ (setup->addDeviceAlias ("keyboard 1", false) != 0u, true) << "letter case counts";

    const auto knob = setup->addControlAlias ("Keyboard 1", true);
    EXPECT_NE (knob, 0u) << "a control may carry a device's name";
    // One counter serves both tables, so a uid given out later is larger whichever table it
    // belongs to.
    EXPECT_GT (knob, keys) << "uids are shared by both tables";

    EXPECT_FALSE (setup->renameDeviceAlias (keys, " Keyboard 1")) << "renaming to itself, trimmed, is refused";
    EXPECT_TRUE (setup->renameDeviceAlias (keys, "Main Keys "));
    EXPECT_EQ (RigManager::nameOf (setup->deviceAliases, keys), "Main Keys");

    for (int i = 0; i < 3; ++i)
    {
        const auto* rig = setup->rigs[i];
        EXPECT_NE (rig->findDeviceItem (keys), nullptr) << rig->name;
        EXPECT_EQ (rig->findDeviceItem (keys)->midiDevice, "") << rig->name;
        // Passing true to addControlAlias left out the rig that was current, index 1. The other
        // two have an item for the control.
        EXPECT_EQ (rig->findControlItem (knob) != nullptr, i != 1) << rig->name << ": the current rig was skipped";
    }

    // Removing the name also has to remove the items that refer to its uid, in the current rig and
    // in the others.
    setup->removeDeviceAlias (keys);
    EXPECT_FALSE (setup->deviceAliases.contains (keys));

    for (const auto* rig : setup->rigs)
        EXPECT_EQ (rig->findDeviceItem (keys), nullptr) << rig->name;
}

TEST (RigManager, ADuplicatedRigKeepsTheTemplatesBindingsUnderItsOwnName)
{
    auto setup = setupWith ({ "Home" });
    const auto keys = setup->addDeviceAlias ("Keys", false);
    auto& home = *setup->rigs[0];
    // At this point "Keys" has no port in this rig, so there are no learned controls to take
    // along.
    home.findDeviceItem (keys)->setMidiDevice ("Port A");
    home.setMidiOutputDeviceFor ("Port A", "Synth Out");

    // The rig list holds pointers, so the reference home is still good after the list has grown
    // and can be compared below.
    ASSERT_TRUE (setup->addRig ("Stage", &home));
    auto& stage = *setup->getCurrentRig();
    EXPECT_EQ (stage.name, "Stage");
    EXPECT_EQ (stage.findDeviceItem (keys)->midiDevice, "Port A");
    // The duplicate has items of its own that point back to the new rig, and does not share those
    // of the template.
    EXPECT_EQ (stage.findDeviceItem (keys)->owner, &stage);
    EXPECT_EQ (stage.midiOutList, home.midiOutList);
}

TEST (RigManager, MovingADeviceNameToOtherHardwareTakesItsLearnedControlsAlong)
{
    auto setup = setupWith ({ "Home", "Stage" });
    const auto keys = setup->addDeviceAlias ("Keys", false);
    const auto volume = setup->addControlAlias ("Volume", false);
    const auto pad = setup->addControlAlias ("Pad", false);
    const auto lowC = setup->addControlAlias ("Low C", false);

    for (auto* rig : setup->rigs)
    {
        // The fields are written directly, so nothing is moved while the starting state is being
        // built. The moves under test all go through setMidiDevice.
        rig->findDeviceItem (keys)->midiDevice = "Port A";
        rig->findControlItem (volume)->midiDevice = "Port A";
        rig->findControlItem (volume)->midiMessage = "Port A : Controller 7, Channel 1";
        rig->findControlItem (pad)->midiDevice = "Pads";
        rig->findControlItem (pad)->midiMessage = "Pads : Note ON C3, Channel 10";
    }

    // A device called "C" and notes named C3: only the device's own prefix moves.
    auto& home = *setup->rigs[0];
    home.findControlItem (lowC)->midiDevice = "Port A";
    home.findControlItem (lowC)->midiMessage = "Port A : Note ON C3, Channel 1";

    // The move goes through the controls of this rig that sit on the old device and swaps the
    // device prefix of their messages. The pad control is on "Pads" and the second rig has its own
    // items, so both stay as they were.
    home.findDeviceItem (keys)->setMidiDevice ("C");

    EXPECT_EQ (home.findControlItem (volume)->midiMessage, "C : Controller 7, Channel 1");
    EXPECT_EQ (home.findControlItem (volume)->midiDevice, "C");
    EXPECT_EQ (home.findControlItem (lowC)->midiMessage, "C : Note ON C3, Channel 1");
    EXPECT_EQ (home.findControlItem (pad)->midiMessage, "Pads : Note ON C3, Channel 10") << "another device";
    EXPECT_EQ (setup->rigs[1]->findControlItem (volume)->midiMessage, "Port A : Controller 7, Channel 1") << "another rig";

    // Moving on from "C" leaves the notes named C alone.
    home.findDeviceItem (keys)->setMidiDevice ("Port B");
    // Replacing each "C" would give "Port B : Note ON Port B3, Port Bhannel 1". Just the leading
    // device name may be exchanged.
    EXPECT_EQ (home.findControlItem (lowC)->midiMessage, "Port B : Note ON C3, Channel 1");

    // No device at all: the keys name none and match nothing until learned again.
    home.findDeviceItem (keys)->setMidiDevice ({});
    // The text keeps its separator with nothing in front of it, so a later move can still put a
    // device name there.
    EXPECT_EQ (home.findControlItem (volume)->midiMessage, " : Controller 7, Channel 1");
    EXPECT_TRUE (setup->isChanged());
}

TEST (RigManager, ADeviceBindingListedAmongTheControlsDoesNotFollowAMove)
{
    // Found by fuzzing: a file listing a device binding among the controls, on the moved
    // device, sent the move round in a loop until the stack ran out.
    std::unique_ptr<juce::XmlElement> element;
    const juce::File fixture (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/rig-device-binding-among-controls.rigsetup");
    // parseDocument fills element when it succeeds, and element is dereferenced below, so a
    // failure has to end the test here.
    ASSERT_TRUE (RigManager::parseDocument (fixture.loadFileAsString(), element).wasOk());
    RigManager setup;
    setup.restoreFromXml (*element);

    auto& home = *setup.rigs[0];
    // The count is asserted first because both entries are then reached by index.
    ASSERT_EQ (home.controls.size(), 2);
    home.devices[0]->setMidiDevice ("Port B");

    EXPECT_EQ (home.controls[0]->midiDevice, "USB Keys") << "the device binding stays where it is";
    // The real control on the same device does move, so the device binding is passed over without
    // ending the walk through the list.
    EXPECT_EQ (home.controls[1]->midiDevice, "Port B");
    EXPECT_EQ (home.controls[1]->midiMessage, "Port B : Controller 64, Channel 1");
}

TEST (RigManager, AnInputIsPairedWithItsNamesakeOutputUnlessTheRigSaysOtherwise)
{
    auto& devices = Globals::getInstance().getMidiDevices();
    devices.addVirtualOutput ("Port A");
    devices.addVirtualOutput ("Port B");
    // Adding the virtual outputs changes the device list. This call hands the new names to
    // Globals, whose list the lookups below are given.
    Globals::getInstance().updateMidiOutputs (devices.getOutputNames());

    RigManager setup;
    auto& rig = *setup.getCurrentRig();
    // Cleared up front for the last check: neither looking up an output nor setting a pairing
    // through the rig marks the setup as changed.
    setup.setChanged (false);

    EXPECT_EQ (rig.getMidiOutputDeviceFor ("Port A", {}, Globals::getInstance().getMidiOutputNames()), "Port A");
    EXPECT_EQ (rig.midiOutList.count ("Port A"), 1u) << "looked up, so written with the rig";
    // No output is called "Keys" and the rig stores no pairing for it, so the fallback is
    // returned.
    EXPECT_EQ (rig.getMidiOutputDeviceFor ("Keys", "Fallback", Globals::getInstance().getMidiOutputNames()), "Fallback");

    rig.setMidiOutputDeviceFor ("Port A", "Port B");
    EXPECT_EQ (rig.getMidiOutputDeviceFor ("Port A", {}, Globals::getInstance().getMidiOutputNames()), "Port B");

    rig.setMidiOutputDeviceFor ("Port A", "Port A");
    // An empty entry stands for the namesake rule. Going from "Port B" back to "Port A" therefore
    // empties the entry, and the next lookup finds the output with the input's own name.
    EXPECT_EQ (rig.midiOutList["Port A"], "") << "pairing with the namesake stores no pairing";
    EXPECT_EQ (rig.getMidiOutputDeviceFor ("Port A", {}, Globals::getInstance().getMidiOutputNames()), "Port A");
    EXPECT_FALSE (setup.isChanged());
}

TEST (RigManager, NamesSortByCodePointCapitalsFirst)
{
    RigManager setup;

    // The names go in unsorted. By code point the order is A 65, B 66, a 97, b 98, where a sort
    // that ignores case would put both forms of a letter side by side.
    for (const auto* name : { "b", "A", "a", "B" })
        setup.addControlAlias (name, false);

    RigManager::AliasList list;
    setup.getSortedAliasList (list, setup.controlAliases);

    juce::StringArray names;

    for (const auto& entry : list)
        names.add (entry.second);

    EXPECT_EQ (names, juce::StringArray ({ "A", "B", "a", "b" }));
}

TEST (RigManager, UnassignedInputsAreTheSystemsInputsNoDeviceBindingUses)
{
    auto& devices = Globals::getInstance().getMidiDevices();

    // The ports are added out of order, so the expected result shows that the list is sorted as
    // well as filtered.
    for (const auto* name : { "zeta", "Alpha", "beta" })
    {
        devices.addVirtualInput (name);
        Globals::getInstance().includeMidiDevice (name, true);
    }

    RigManager setup;
    const auto keys = setup.addDeviceAlias ("Keys", false);
    // Binding "beta" in the current rig is what takes it off the list, leaving "Alpha" and "zeta".
    setup.getCurrentRig()->findDeviceItem (keys)->midiDevice = "beta";

    juce::OwnedArray<RigItem> unassigned;
    setup.getCurrentRig()->getUnassignedMidiInputDevices (unassigned, Globals::getInstance().getMidiInputNames());

    juce::StringArray names;

    // The machine's own ports may be listed too; only the test's are looked at.
    for (const auto* item : unassigned)
    {
        // The items come with a type of their own, which sets them apart from items that bind a
        // name.
        EXPECT_EQ (item->type, RigItem::unassignedDevice);

        if (juce::StringArray ({ "zeta", "Alpha", "beta" }).contains (item->midiDevice))
            names.add (item->midiDevice);
    }

    EXPECT_EQ (names, juce::StringArray ({ "Alpha", "zeta" }));
}

} // namespace
} // namespace vux
