// Applying a rig setup: widget assignments and global commands bound to a named control
// follow the current rig, plain ones bind to a control carrying their message, and the
// applied setup is kept in the settings.
#include "MIDIControlTestFixture.h"

#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceGraph.h"
#include "internal/InternalPluginFormat.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "support/SettingsFileReader.h"

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::runPendingMessages;

// Each test edits a RigManager of its own, hands it to Globals::applyRigSetup and then looks at
// what that did to widgets, global commands, MIDI In blocks or the settings. Assignments refer to
// a control or device name by uid, and applying looks the uid up in the current rig to find the
// hardware. The tests therefore switch currentRig or change a rig's items, and apply again before
// checking. makeRigs returns with "Stage" current, so a test that wants to begin in "Home" sets
// currentRig to 0 first.
struct RigBinding : test::MIDIControlTest
{
    /** Rigs "Home" (CC 7 of Keys plays "Volume") and "Stage" (the control is unbound), and
        the uid of "Volume". */
    juce::uint64 makeRigs (RigManager& edited)
    {
        // The copy brings along the one rig of the live setup. It is renamed instead of a new rig
        // being added, which is why the settings test can count on two rigs after applying.
        edited.copyFrom (rigs());
        edited.renameRig (0, "Home");
        const auto volume = edited.addControlAlias ("Volume", false);
        // Adding the name with false gives the current rig an item too, so this lookup finds one.
        // With true the current rig is skipped and the pointer would be null.
        auto* control = edited.rigs[0]->findControlItem (volume);
        control->midiDevice = "Keys";
        control->midiMessage = "Keys : Controller 7, Channel 1";
        // The low byte is the MIDI status, 0xb0 for a controller on channel 1, and the high byte
        // is the controller number 7. Controller 11 on channel 2 becomes 0x0bb1 in the same way.
        control->midiData = 0x07b0;
        // Without a template the new rig still gets an item for "Volume", but one with no device
        // or message. Adding also makes the new rig the current one.
        edited.addRig ("Stage", nullptr);
        return volume;
    }
};

TEST_F (RigBinding, ARigThatLeavesTheControlUnboundClearsTheAssignmentButKeepsItsName)
{
    RigManager edited;
    const auto volume = makeRigs (edited);
    edited.currentRig = 0;
    Globals::getInstance().applyRigSetup (edited);

    auto& knob = test::addWidget (rackSpace);
    // Message, device and code are passed empty and just the uid is given, so the text checked
    // next can come from nowhere but the rig.
    knob.setMIDIAssignment ({}, {}, 0, volume, false, nullptr, nullptr, false);
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 7, Channel 1") << "the rig gives the message";
    EXPECT_EQ (knob.getAssignmentText(), "Volume");

    // The top controller value 127 maps to 1.0 and 0 maps to 0.0.
    play ({ MidiMessage::controllerEvent (1, 7, 127) });
    EXPECT_EQ (knob.getValue(), 1.0f);

    edited.currentRig = 1;
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (knob.getMessageText(), "");
    EXPECT_EQ (knob.getRigControlUid(), volume) << "the name stays";
    // The null table shows that the widget is no longer registered, not merely that its text was
    // emptied.
    EXPECT_EQ (knob.getRegisteredTable(), nullptr);
    // The knob stands at 1.0, so a 0 is sent: if the old binding were still at work, the value
    // would drop.
    play ({ MidiMessage::controllerEvent (1, 7, 0) });
    EXPECT_EQ (knob.getValue(), 1.0f) << "nothing moves it";

    edited.currentRig = 0;
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (knob.getMessageText(), "Keys : Controller 7, Channel 1") << "back with the rig that binds it";
    play ({ MidiMessage::controllerEvent (1, 7, 0) });
    EXPECT_EQ (knob.getValue(), 0.0f);

    // A name that is gone takes the binding with it.
    edited.removeControlAlias (volume);
    // This rig left the knob's uid in place earlier although it binds nothing, so the 0 below is
    // due to the missing name and not to the unbound item.
    edited.currentRig = 1;
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (knob.getRigControlUid(), 0u);
}

TEST_F (RigBinding, ControlsFollowTheRigToOtherHardwareAndPlainOnesBindByTheirMessage)
{
    RigManager edited;
    const auto volume = makeRigs (edited);
    edited.currentRig = 0;
    Globals::getInstance().applyRigSetup (edited);

    // Learned on the message the rig names "Volume": it becomes bound to the name.
    auto& knob = knobOn (MidiMessage::controllerEvent (1, 7, 0));
    auto& fader = command (MIDIControlListener::GlobalMIDIListener::masterFader);
    // A global command is assigned alongside the widget because applying a setup has to reach both
    // kinds.
    assign (fader, MidiMessage::controllerEvent (1, 7, 0));
    // Neither assignment mentioned the name. The uid was found by matching the learned message
    // with the one the current rig holds for "Volume".
    EXPECT_EQ (knob.getRigControlUid(), volume);
    EXPECT_EQ (fader.getRigControlUid(), volume);

    // In the stage rig "Volume" is CC 11 of the pads.
    auto* stageVolume = edited.rigs[1]->findControlItem (volume);
    stageVolume->midiDevice = "Pads";
    stageVolume->midiMessage = "Pads : Controller 11, Channel 2";
    stageVolume->midiData = 0x0bb1;
    edited.currentRig = 1;
    Globals::getInstance().applyRigSetup (edited);

    EXPECT_EQ (knob.getMessageText(), "Pads : Controller 11, Channel 2");
    EXPECT_EQ (knob.getDeviceName(), "Pads");
    EXPECT_EQ (knob.getMessageCode(), 0x0bb1);
    EXPECT_EQ (fader.getMessageText(), "Pads : Controller 11, Channel 2");
    // The old message must be released as well as the new one registered, or the first keyboard
    // would go on moving the controls. The assignment was learned with value 0 and is asked for
    // here with 5, so the controller's value plays no part in the match.
    EXPECT_FALSE (listener().isAssigned ("Keys", MidiMessage::controllerEvent (1, 7, 5)));
    EXPECT_TRUE (listener().isAssigned ("Pads", MidiMessage::controllerEvent (2, 11, 5)));

    play ({ MidiMessage::controllerEvent (2, 11, 127) }, "Pads");
    EXPECT_EQ (knob.getValue(), 1.0f);
}

TEST_F (RigBinding, TheAppliedSetupIsKeptInTheSettingsOnOneLine)
{
    RigManager edited;
    makeRigs (edited);
    // The flag is raised on purpose: the live setup must come out unmarked even when the edited
    // one was marked changed.
    edited.setChanged (true);
    Globals::getInstance().applyRigSetup (edited);

    EXPECT_FALSE (rigs().isChanged());
    EXPECT_EQ (rigs().rigs.size(), 2);

    const auto stored = AppSettings::getInstance().userSettings->getValue ("rig_setup");
    EXPECT_TRUE (stored.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The index is 1 because makeRigs added "Stage" last and nothing set it back.
    EXPECT_TRUE (stored.contains ("<RIG_SETUP currentRig=\"1\">"));
    EXPECT_FALSE (stored.containsChar ('\n'));
    // The value is read from the file itself, since the settings object would return it from
    // memory even if nothing had been saved.
    const auto onDisk = test::readStoredValue (AppSettings::getInstance().userSettings->getFile(), "rig_setup");
    ASSERT_TRUE (onDisk.has_value()) << "written to disk at once";
    EXPECT_TRUE (onDisk->contains ("<RIG name=\"Stage\">"));

    RigManager readBack;
    readBack.restoreFromXml (*juce::parseXML (stored));
    // Comparing the whole text covers uids, order, bindings and pairings in one go.
    EXPECT_EQ (readBack.createXml()->toString(), rigs().createXml()->toString());
}

TEST_F (RigBinding, AWidgetEchoesToTheOutputTheRigPairsWithItsInput)
{
    devices().addVirtualOutput ("Keys");
    devices().addVirtualOutput ("Lights");
    Globals::getInstance().updateMidiOutputs (devices().getOutputNames());

    auto& knob = test::addWidget (rackSpace);
    // Echoing is switched on before the assignment, and no output is ever named by the test, so
    // the one reported is worked out from the input.
    knob.setReflectMIDIOn (true);
    assign (knob, MidiMessage::controllerEvent (1, 7, 0));
    EXPECT_EQ (knob.getReflectMIDI(), "Keys") << "an input's namesake output by default";

    RigManager edited;
    edited.copyFrom (rigs());
    edited.getCurrentRig()->setMidiOutputDeviceFor ("Keys", "Lights");
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (knob.getReflectMIDI(), "Lights");
}

TEST_F (RigBinding, MidiInBlocksOfferedInMenusCarryTheNamesTheRigGivesTheirDevices)
{
    RigManager edited;
    edited.copyFrom (rigs());
    const auto keys = edited.addDeviceAlias ("Main Keyboard", false);
    edited.getCurrentRig()->findDeviceItem (keys)->midiDevice = "Keys";
    Globals::getInstance().applyRigSetup (edited);

    InternalPluginFormat format { Globals::getInstance() };
    juce::OwnedArray<juce::PluginDescription> types;
    format.getAllTypes (types);

    juce::StringArray entries;

    for (const auto* type : types)
        if (type->name.startsWith ("MIDI In"))
            entries.add (type->name + "|" + type->descriptiveName);

    EXPECT_TRUE (entries.contains ("MIDI In (Main Keyboard)|Keys"));
    EXPECT_TRUE (entries.contains ("MIDI In (Pads)|Pads"));
}

TEST_F (RigBinding, AMidiInBlockFollowsTheInputTheRigPlaysItsDeviceNameOn)
{
    for (const auto* port : { "Port A", "Port B" })
    {
        // A port has to exist in the device list and be included in Globals as well before a block
        // can use it.
        devices().addVirtualInput (port);
        Globals::getInstance().includeMidiDevice (port, true);
    }

    // "Piano" is Port A at home and Port B on stage.
    RigManager edited;
    edited.copyFrom (rigs());
    edited.renameRig (0, "Home");
    const auto piano = edited.addDeviceAlias ("Piano", false);
    edited.rigs[0]->findDeviceItem (piano)->midiDevice = "Port A";
    edited.addRig ("Stage", nullptr);
    edited.rigs[1]->findDeviceItem (piano)->midiDevice = "Port B";
    edited.currentRig = 0;

    // The graph takes ownership of the block below. The raw pointer is kept for the checks and is
    // good for as long as the node stays in the rackspace.
    auto* block = new MIDIMessageReceiver ("Port A", Globals::getInstance());
    const auto id = rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (block))->nodeId;
    // This is the name the block would have from its port, so it doesn't count as chosen by the
    // user and may follow the rig. "Left hand" further down does count.
    rackSpace.setNodeName (id, "MIDI In (Port A)");
    // Connecting before the setup is applied is what gives the later check its meaning: a block
    // that was listening must be listening again after the move.
    block->connectMidiInput();

    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (block->getRigUid(), piano) << "an input the rig names binds the block to the name";
    EXPECT_EQ (rackSpace.getNodeDisplayName (id), "MIDI In (Piano)");

    edited.currentRig = 1;
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (block->getDeviceName(), "Port B");
    EXPECT_EQ (block->getRigUid(), piano);
    EXPECT_TRUE (block->isMidiInputConnected()) << "listening again, now on the new input";
    EXPECT_EQ (rackSpace.getNodeDisplayName (id), "MIDI In (Piano)");

    // A rig that plays the name nowhere leaves the block where it is, still following it.
    edited.rigs[1]->findDeviceItem (piano)->midiDevice = {};
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (block->getDeviceName(), "Port B");
    EXPECT_EQ (block->getRigUid(), piano);

    // A name that is gone frees the block; a block the user renamed keeps its name.
    rackSpace.setNodeName (id, "Left hand");
    edited.removeDeviceAlias (piano);
    Globals::getInstance().applyRigSetup (edited);
    EXPECT_EQ (block->getRigUid(), 0u);
    // The block's own name falls back to its port, while the node's display name is kept apart
    // from it and stays as the user set it.
    EXPECT_EQ (block->getName(), "MIDI In (Port B)");
    EXPECT_EQ (rackSpace.getNodeDisplayName (id), "Left hand");

    // A state saved while bound reads back bound, on the input the current rig gives.
    edited.currentRig = 0;
    // The first "Piano" was removed, so adding it again hands out a new uid. The checks below must
    // compare with home and not with piano.
    const auto home = edited.addDeviceAlias ("Piano", false);
    edited.rigs[0]->findDeviceItem (home)->midiDevice = "Port A";
    Globals::getInstance().applyRigSetup (edited);
    MIDIMessageReceiver saved ("Port A", Globals::getInstance());
    // This block is not part of the rackspace and was made after the setup was applied, so it has
    // to look itself up in the rig.
    saved.updateDeviceFromRig();
    ASSERT_EQ (saved.getRigUid(), home);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    // It starts on the other port, so that "Port A" can't simply be left over from construction.
    MIDIMessageReceiver restored ("Port B", Globals::getInstance());
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getDeviceName(), "Port A");
    EXPECT_EQ (restored.getRigUid(), home);
}

} // namespace
} // namespace vux
