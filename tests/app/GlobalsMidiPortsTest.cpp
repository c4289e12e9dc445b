// The MIDI port services on named virtual ports: excluding and including ports, keeping the
// open outputs in line with the system's list, the stored excluded ports, and look-ups.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "platform/MidiDevices.h"
#include "ui/window/MainPanel.h"
#include "ui/commands/CommandDispatcher.h"
#include "ui/window/MainWindow.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Fixture that puts the program's shared services on virtual ports. Everything goes through the
// Globals singleton and its MidiDevices, so a test can compare what Globals answers, what the port
// layer has open, what the rack spaces regard as enabled and what was written to disk.
class GlobalsMidiPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RackSpaceManager::createInstance();

        for (const auto* name : { "A", "B" })
            devices().addVirtualOutput (name);

        // The false makes a port that is listed but cannot be opened. It separates being in the
        // list (an index of 0 or more) from being usable (a non-null output).
        devices().addVirtualOutput ("Busy", false);
        devices().addVirtualInput ("Keys");
        // Outputs are handed over as one list of names after the last one is added. The same call
        // has to follow later changes to the virtual outputs, as the removal test shows.
        globals().updateMidiOutputs (devices().getOutputNames());
    }

    static Globals& globals()              { return Globals::getInstance(); }
    static MidiDevices& devices()          { return Globals::getInstance().getMidiDevices(); }
    static RackSpaceManager& rackspaces()  { return *RackSpaceManager::getInstance(); }

    /** The stored excluded ports as (tag, name) lines, read from the file on disk. */
    static juce::StringArray storedExcludedPorts()
    {
        // Reading the settings file and not the settings object in memory proves that the change
        // reached the disk.
        const auto text = test::readStoredValue (AppSettings::getInstance().userSettings->getFile(), "disabledMIDIDevices");

        // The markers in angle brackets keep a missing or foreign value apart from a valid element
        // without children, which gives an empty array.
        if (! text.has_value())
            return { "<absent>" };

        const auto xml = juce::parseXML (*text);

        if (xml == nullptr || ! xml->hasTagName ("DISABLED_MIDI_PORTS"))
            return { "<not DISABLED_MIDI_PORTS>" };

        juce::StringArray lines;

        // Lines keep the order of the elements, so comparing the arrays also checks the order in
        // which ports are stored.
        for (auto* child : xml->getChildIterator())
            lines.add (child->getTagName() + " " + child->getStringAttribute ("name"));

        return lines;
    }
};

TEST_F (GlobalsMidiPorts, ExcludingAnOutputClosesOnlyThatOutputAndStoresIt)
{
    // The output must be open beforehand, otherwise the null pointer after the exclusion would
    // prove nothing.
    ASSERT_NE (globals().getMidiOutput ("A"), nullptr);
    globals().excludeMidiDevice ("A", false);

    EXPECT_EQ (globals().getMidiOutput ("A"), nullptr);
    EXPECT_EQ (devices().getNumOpenConnections ("A"), 0) << "the port itself is closed";
    EXPECT_EQ (globals().getMidiOutputIndex ("A"), -1) << "although the system still lists it";
    EXPECT_FALSE (rackspaces().isMidiOutputDeviceEnabled ("A"));

    auto* b = globals().getMidiOutput ("B");
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (devices().getNumOpenConnections ("B"), 1);
    EXPECT_TRUE (rackspaces().isMidiOutputDeviceEnabled ("B"));

    // A message sent through B shows that its connection still works, which the pointer and the
    // connection count alone would not.
    b->sendMessageNow (juce::MidiMessage::noteOn (1, 60, 0.5f));
    ASSERT_EQ (devices().getMessagesSentTo ("B").size(), 1);
    EXPECT_TRUE (devices().getMessagesSentTo ("B")[0].isNoteOn());

    EXPECT_EQ (storedExcludedPorts(), juce::StringArray ({ "OUTPUTDEVICE A" }));
    EXPECT_TRUE (globals().takeMidiDevicesChanged());
    EXPECT_FALSE (globals().takeMidiDevicesChanged()) << "the flag is read once";
}

TEST_F (GlobalsMidiPorts, IncludingAnOutputAgainReopensItInSystemOrder)
{
    globals().excludeMidiDevice ("A", false);
    // The repeat is deliberate: were the name kept twice, the single inclusion below would leave
    // one copy behind and A would stay excluded.
    globals().excludeMidiDevice ("A", false);
    globals().includeMidiDevice ("A", false);

    EXPECT_NE (globals().getMidiOutput ("A"), nullptr);
    EXPECT_TRUE (rackspaces().isMidiOutputDeviceEnabled ("A"));
    // An index of -1 for A would also pass this comparison. It is the non-null check above that
    // shows A is back.
    EXPECT_LT (globals().getMidiOutputIndex ("A"), globals().getMidiOutputIndex ("B"))
        << "the order of the system's list, not the order of inclusion";
    EXPECT_TRUE (globals().getExcludedMidiOutputs().isEmpty()) << "excluding twice stored the name once";
    EXPECT_EQ (storedExcludedPorts(), juce::StringArray()) << "an empty DISABLED_MIDI_PORTS element";
}

TEST_F (GlobalsMidiPorts, AnOutputThatFailsToOpenIsListedButNeverReportedUsable)
{
    EXPECT_GE (globals().getMidiOutputIndex ("Busy"), 0);
    EXPECT_EQ (globals().getMidiOutput ("Busy"), nullptr);
    EXPECT_FALSE (rackspaces().isMidiOutputDeviceEnabled ("Busy"));

    // A round trip through exclusion and inclusion must not turn a port that fails to open into an
    // enabled one, nor keep the others from opening.
    globals().excludeMidiDevice ("Busy", false);
    globals().includeMidiDevice ("Busy", false);
    EXPECT_FALSE (rackspaces().isMidiOutputDeviceEnabled ("Busy"));
    EXPECT_NE (globals().getMidiOutput ("A"), nullptr) << "the other outputs were reopened";
}

TEST_F (GlobalsMidiPorts, OutputsThatLeaveTheSystemListAreClosed)
{
    // Removing the device changes only the system's side. Globals learns of it through the new
    // list passed on the next line.
    devices().removeVirtualDevice ("B");
    globals().updateMidiOutputs (devices().getOutputNames());

    EXPECT_EQ (globals().getMidiOutput ("B"), nullptr);
    EXPECT_EQ (globals().getMidiOutputIndex ("B"), -1);
    EXPECT_FALSE (rackspaces().isMidiOutputDeviceEnabled ("B"));
    EXPECT_NE (globals().getMidiOutput ("A"), nullptr);
    EXPECT_EQ (devices().getNumOpenConnections ("A"), 1) << "an output still listed is not reopened";
}

TEST_F (GlobalsMidiPorts, LookUpsOfUnknownOrEmptyNamesFindNothing)
{
    EXPECT_EQ (globals().getMidiOutput ({}), nullptr);
    EXPECT_EQ (globals().getMidiOutput ("a"), nullptr) << "names compare with letter case";
    EXPECT_EQ (globals().getMidiOutputIndex ("Nowhere"), -1);
    EXPECT_EQ (globals().getMidiInputIndex ("Nowhere"), -1);
}

TEST_F (GlobalsMidiPorts, ExcludingAnInputClosesItAndStoresInputsBeforeOutputs)
{
    auto& manager = globals().getAudioDeviceManager();
    // The input is switched on explicitly first, because the set-up opens outputs only. The two
    // assertions then give the later "closed" checks a real change to detect.
    globals().includeMidiDevice ("Keys", true);
    ASSERT_TRUE (manager.isMidiInputEnabled ("Keys"));
    ASSERT_GE (globals().getMidiInputIndex ("Keys"), 0);

    // The output is excluded before the input, so the expected text with INPUTDEVICE first can
    // only come from ordering by kind, not from the order of the calls.
    globals().excludeMidiDevice ("B", false);
    globals().excludeMidiDevice ("Keys", true);

    EXPECT_FALSE (manager.isMidiInputEnabled ("Keys"));
    EXPECT_EQ (globals().getMidiInputIndex ("Keys"), -1);
    // Sending from the virtual port returns false once nothing receives it, which confirms the
    // closing from the port's side as well.
    EXPECT_FALSE (devices().sendFromVirtualInput ("Keys", juce::MidiMessage::noteOn (1, 60, 0.5f)));
    EXPECT_EQ (storedExcludedPorts(), juce::StringArray ({ "INPUTDEVICE Keys", "OUTPUTDEVICE B" }));

    globals().includeMidiDevice ("Keys", true);
    EXPECT_TRUE (manager.isMidiInputEnabled ("Keys"));
    EXPECT_EQ (storedExcludedPorts(), juce::StringArray ({ "OUTPUTDEVICE B" }));
}

TEST_F (GlobalsMidiPorts, TheMainPanelTellsWhichPortWasSwitched)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    juce::ApplicationCommandManager commands;
    // The window is built before the ports are switched so that its panel exists when the messages
    // arise. It is declared after the command manager it uses, and is therefore destroyed first.
    const MainWindow window (commands, test::programServices(), CommandDispatcher::forWindow);
    globals().excludeMidiDevice ("Keys", true);
    globals().includeMidiDevice ("B", false);

    auto& panel = *window.getMainPanel();
    EXPECT_EQ (panel.getMessagesShown(), juce::StringArray ({ "Excluded: Keys" }));
    EXPECT_EQ (panel.getMessageQueue(), juce::StringArray ({ "Included: B" })) << "the second waits for the first";
}

} // namespace
} // namespace vux
