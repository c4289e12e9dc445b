// MIDI devices plugged in and out while the program runs, on named virtual ports: what the
// user is told, and which ports the program opens and closes.
#include "app/Globals.h"
#include "support/ProgramServicesForTests.h"
#include "osc/OSCServer.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "midi/MIDIControlListener.h"
#include "support/NullAudioDevice.h"
#include "document/RackSpaceManager.h"
#include "platform/MidiDevices.h"
#include "ui/window/MidiDeviceWatcher.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Plugs virtual MIDI ports in and out under a MidiDeviceWatcher and checks what it announces and
// which ports the program then holds open. The fixture starts with Pads and Drums plugged in and
// one silent check done, so a test begins with both already known. A test changes the ports first
// and then calls check(), because the watcher compares device lists only when asked. Messages
// arrive through the announce callback in told, while open inputs are read from the audio device
// manager and open outputs from Globals.
class MidiHotPlug : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RackSpaceManager::createInstance();

        for (const auto* name : { "Pads", "Drums" })
        {
            devices().addVirtualInput (name);
            devices().addVirtualOutput (name);
        }

        // Set before the first check, so that anything the silent check did announce would land in
        // told and fail the first test.
        watcher.announce = [this] (const juce::String& text) { told.add (text); };
        // With false the check takes in the devices without a word; later checks are measured
        // against this list.
        watcher.check (false);
    }

    /** One check; returns what it told the user. */
    juce::StringArray check()
    {
        // Emptied first, so the returned list covers this one check and not the ones before it.
        told.clear();
        watcher.check (true);
        return told;
    }

    void plugIn (const juce::String& name, bool input = true, bool output = true)
    {
        if (input)  devices().addVirtualInput (name);
        if (output) devices().addVirtualOutput (name);
    }

    static MidiDevices& devices()  { return Globals::getInstance().getMidiDevices(); }
    static Globals& globals()      { return Globals::getInstance(); }

    MidiDeviceWatcher watcher { test::programServices() };
    juce::StringArray told;
};

TEST_F (MidiHotPlug, TheFirstCheckIsSilentAndOpensWhatIsThere)
{
    EXPECT_TRUE (told.isEmpty());
    EXPECT_TRUE (globals().getAudioDeviceManager().isMidiInputEnabled ("Pads"));
    EXPECT_NE (globals().getMidiOutput ("Drums"), nullptr);
    EXPECT_TRUE (check().isEmpty()) << "nothing changed";
}

TEST_F (MidiHotPlug, ADeviceWithAnInputAndAnOutputIsAnnouncedOnceEachWay)
{
    plugIn ("KeyLab");
    // KeyLab came as two ports, an input and an output, yet the list must equal a single line.
    EXPECT_EQ (check(), juce::StringArray ("Connected: KeyLab"));
    EXPECT_TRUE (globals().getAudioDeviceManager().isMidiInputEnabled ("KeyLab"));
    EXPECT_NE (globals().getMidiOutput ("KeyLab"), nullptr);

    devices().removeVirtualDevice ("KeyLab");
    EXPECT_EQ (check(), juce::StringArray ("Disconnected: KeyLab"));
    EXPECT_FALSE (globals().getAudioDeviceManager().isMidiInputEnabled ("KeyLab"));
    EXPECT_EQ (globals().getMidiOutput ("KeyLab"), nullptr);
}

TEST_F (MidiHotPlug, OnlyAnOutputOrOnlyAnInputIsAnnouncedToo)
{
    plugIn ("Synth", false, true);
    plugIn ("Pedal", true, false);
    const auto connected = check();
    // The size rules out a second line for either device; the order of the two is left open.
    EXPECT_EQ (connected.size(), 2) << connected.joinIntoString (" | ");
    EXPECT_TRUE (connected.contains ("Connected: Synth"));
    EXPECT_TRUE (connected.contains ("Connected: Pedal"));
}

TEST_F (MidiHotPlug, UnnamedDevicesAndReorderedListsAreNeverAnnounced)
{
    plugIn ("<error>");
    EXPECT_TRUE (check().isEmpty());

    devices().removeVirtualDevice ("<error>");
    EXPECT_TRUE (check().isEmpty());

    // The same devices listed in another order.
    devices().removeVirtualDevice ("Pads");
    // No check runs between the removal and this, so the watcher meets the same names with Pads
    // moved to the end.
    plugIn ("Pads");
    ASSERT_EQ (devices().getInputNames().indexOf ("Pads"), devices().getInputNames().size() - 1);
    EXPECT_TRUE (check().isEmpty());
    EXPECT_TRUE (globals().getAudioDeviceManager().isMidiInputEnabled ("Pads")) << "the device stays open";
    EXPECT_NE (globals().getMidiOutput ("Pads"), nullptr);
}

TEST_F (MidiHotPlug, TheGlobalRackspacesMidiInBlocksTakeADeviceThatComesLater)
{
    ASSERT_TRUE (test::NullAudioDeviceType::openOn (globals().getAudioDeviceManager()));

    // A global rackspace whose MIDI In block names a controller that is not plugged in yet.
    auto global = std::make_unique<RackSpace> ("Global", Globals::getInstance(), OSCServer::getInstance());
    auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (global->getGraph().getNodeForId (global->getMidiInNodeId())->getProcessor());
    ASSERT_NE (midiIn, nullptr);
    midiIn->setDeviceName ("KeyLab");
    global->activate();
    // The manager gets a bare pointer and the test keeps ownership, so the pointer has to be taken
    // back before the rackspace is destroyed.
    RackSpaceManager::getInstance()->setGlobalRackSpace (global.get());

    auto& blockInputs = globals().getMidiControlListener().getBlockInputs();
    const auto before = blockInputs.getNumInputs();
    // Naming the device and activating may have marked the rackspace as changed; cleared here, the
    // flag can only tell of the plugging in.
    global->setChangedFlag (false);

    plugIn ("KeyLab");
    check();
    EXPECT_EQ (blockInputs.getNumInputs(), before + 1) << "the block listens to the controller that came";
    EXPECT_FALSE (global->hasChangedSinceSaved()) << "plugging a controller in changes nothing in the show";

    // Taken down in reverse: out of the manager, deactivated, destroyed, and the audio device
    // closed last.
    RackSpaceManager::getInstance()->setGlobalRackSpace (nullptr);
    global->deactivate (true, false);
    global.reset();
    globals().getAudioDeviceManager().closeAudioDevice();
}

} // namespace
} // namespace vux
