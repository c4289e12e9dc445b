// The global MIDI mappings page on the real MIDI control listener, fed through a virtual
// input port: learning the fixed commands, duplicates, the momentary flags, clearing, and
// the program-change settings that the MIDI input thread reads.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "platform/MidiDevices.h"
#include "support/ModalAnswers.h"
#include "ui/options/OptionsPageTesting.h"
#include "ui/options/OptionsMIDIAssignmentList.h"
#include "ui/options/OptionsMIDIMappings.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::onDisk;
using test::settings;

// Drives the page against the shared listener and device manager that Globals hands out. SetUp
// opens the virtual port "Keys", attaches the listener to it and then builds the page, so a
// message sent from "Keys" takes the same route as one from a real controller: device, listener,
// mapping, row.
class OptionsMIDIMappingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp before the page exists. GoogleTest still calls TearDown
        // after a skip, where resetting the empty pointer does nothing.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        RackSpaceManager::createInstance();
        Globals::getInstance().getMidiDevices().addVirtualInput ("Keys");
        devices().setMidiInputEnabled ("Keys", true);
        // TearDown has to pass the same empty name and the same listener to detach this callback
        // again.
        devices().addMidiInputCallback ({}, &midi());
        page = std::make_unique<OptionsMIDIMappings> (test::programServices());
        page->setSize (550, 600);
        test::runPendingMessages();
    }

    void TearDown() override
    {
        // The page goes first because destroying it ends a learn still in progress, which should
        // happen while the listener is attached and the port is open.
        page.reset();
        devices().removeMidiInputCallback ({}, &midi());
        devices().setMidiInputEnabled ("Keys", false);
    }

    static VuxAudioDeviceManager& devices()   { return Globals::getInstance().getAudioDeviceManager(); }
    static MIDIControlListener& midi()        { return Globals::getInstance().getMidiControlListener(); }
    // Returns the listener's own object, not a copy, so a test can change a mapping behind the
    // page's back or compare its address with the learn target. Indices 0 to 9 are the page's
    // rows; higher ones belong to other pages.
    static MIDIControlListener::GlobalMIDIListener& mapping (int index) { return *midi().getGlobalListener (index); }

    OptionsMIDIAssignmentList::Row& row (int index) { return *page->getAssignmentList().findRow (index); }

    template <typename Type>
    Type& control (const juce::String& name)
    {
        // The cast makes a component with the right name but another type count as not found.
        auto* found = dynamic_cast<Type*> (page->findControl (name));
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    /** Learns what the controller sends for the mapping, as the user does: Learn, move the
        control, Learn again. */
    void learn (int index, const juce::MidiMessage& message)
    {
        test::press (*row (index).learn);
        ASSERT_TRUE (row (index).learn->getToggleState());
        ASSERT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput ("Keys", message));
        // The message reaches the mapping asynchronously, so the messages have to be dispatched
        // until its text appears. This works for a mapping that is empty beforehand; with an older
        // text in place the wait would end at once.
        ASSERT_TRUE (test::dispatchUntil ([&] { return mapping (index).getMessageText().isNotEmpty(); }));
        // The second press ends the learn, and that is the moment at which a duplicate is looked
        // for.
        test::press (*row (index).learn);
    }

    std::unique_ptr<OptionsMIDIMappings> page;
};

TEST_F (OptionsMIDIMappingsTest, ALearnedControllerIsShownStoredAndDuplicatesAreRefused)
{
    test::ModalAnswers answers;
    // The answer has to be queued before the learn that opens the warning, since it is given while
    // that box is up. It closes the box with result 0.
    answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
    learn (4, juce::MidiMessage::controllerEvent (1, 64, 127));
    EXPECT_FALSE (row (4).learn->getToggleState());
    EXPECT_FALSE (midi().isLearning());
    EXPECT_EQ (row (4).assignment->getText(), "Keys : Controller 64, Channel 1");
    // The code holds the status byte in the low eight bits and the controller number above it:
    // 0xB0 | 64 << 8 is 0x40B0. The value 127 is not part of it, which is why the same controller
    // sent with value 0 further down counts as the same control.
    EXPECT_EQ (mapping (4).getMessageCode(), 0xB0 | 64 << 8);

    // The file is written some time after the learn ends, so the first key is polled. The device
    // and data keys are then read directly, as they must arrive in the same save.
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("playStopMidi") == "Keys : Controller 64, Channel 1"; }));
    EXPECT_EQ (onDisk ("playStopMidiDevice"), "Keys");
    EXPECT_EQ (onDisk ("playStopMidiData").getIntValue(), 0xB0 | 64 << 8);

    // The same control for Panic: refused when learning ends, Play/Stop keeps it.
    learn (5, juce::MidiMessage::controllerEvent (1, 64, 0));
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.getTitlesSeen().contains ("Duplicate MIDI assignment"); }));
    // Lets the row update after the box has closed, before its text is compared.
    test::runPendingMessages();
    EXPECT_EQ (row (5).assignment->getText(), OptionsMIDIAssignmentList::notAssignedText);
    EXPECT_EQ (row (4).assignment->getText(), "Keys : Controller 64, Channel 1");
    EXPECT_EQ (mapping (5).getMessageText(), "");
}

TEST_F (OptionsMIDIMappingsTest, ClosingDuringADuplicateLearnStillWarns)
{
    learn (4, juce::MidiMessage::controllerEvent (1, 20, 127));
    // Pressed by hand instead of through learn(), because the second press must not happen: here
    // closing the page has to end the learn.
    test::press (*row (5).learn);
    ASSERT_TRUE (Globals::getInstance().getMidiDevices().sendFromVirtualInput ("Keys", juce::MidiMessage::controllerEvent (1, 20, 127)));
    ASSERT_TRUE (test::dispatchUntil ([&] { return mapping (5).getMessageText().isNotEmpty(); }));

    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { modal.exitModalState (0); });
    // Destroying the page while row 5 holds the duplicate triggers the check. The warning is
    // awaited after the page is gone, so it must not depend on the page still existing, and the
    // duplicate must be removed from mapping 5 while mapping 4 keeps its own.
    page.reset();
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.getTitlesSeen().contains ("Duplicate MIDI assignment"); }));
    EXPECT_FALSE (midi().isLearning());
    EXPECT_EQ (mapping (5).getMessageText(), "");
    EXPECT_EQ (mapping (4).getMessageText(), "Keys : Controller 20, Channel 1");
}

TEST_F (OptionsMIDIMappingsTest, LearningMovesWithTheClickedButtonAndAClickOnTheLitOneEndsIt)
{
    test::press (*row (2).learn);
    EXPECT_TRUE (row (2).learn->getToggleState());
    // Pressing another row's button moves the learn there without ending it first; pressing the
    // lit button, as below, ends it.
    test::press (*row (3).learn);
    EXPECT_FALSE (row (2).learn->getToggleState()) << "one learn at a time";
    EXPECT_TRUE (row (3).learn->getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), &mapping (3));
    test::press (*row (3).learn);
    EXPECT_FALSE (row (3).learn->getToggleState());
    EXPECT_FALSE (midi().isLearning());
}

TEST_F (OptionsMIDIMappingsTest, AMomentaryBoxSavesEveryMapping)
{
    // A song part mapping changed in memory only: the next save of the page writes it too.
    mapping (20).setMomentary (true);
    // One click saves the whole set of mappings. Index 20 is stored under "songPart6", so a song
    // part's number is its index minus 14; likewise index 38 is "songPart24" in the clearing test.
    test::press (*row (0).momentary);
    EXPECT_TRUE (mapping (0).isMomentary());
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("variationMidiDownMomentary") == "1"; }));
    EXPECT_EQ (onDisk ("songPart6Momentary"), "1");

    test::press (*row (0).momentary);
    EXPECT_FALSE (mapping (0).isMomentary());
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("variationMidiDownMomentary") == "0"; }));
}

TEST_F (OptionsMIDIMappingsTest, ClearAllEmptiesTheTenRowsOnly)
{
    // Rows 0, 6 and 9 are the first, a middle and the last row of the page; 10 is the first
    // mapping beyond it and 38 a song part. The index goes into the code, for example 0x0690 for
    // row 6, so the five codes differ although the text is the same.
    for (auto index : { 0, 6, 9, 10, 38 })
        mapping (index).setMIDIAssignment ("Keys : Note On C3, Channel 1", "Keys", 0x90 | index << 8, 0, false,
                                           nullptr, nullptr, true);

    test::runPendingMessages();
    EXPECT_EQ (row (6).assignment->getText(), "Keys : Note On C3, Channel 1");
    EXPECT_TRUE (row (6).momentary->getToggleState());

    test::press (control<juce::Button> ("btnClearMIDIAssignments"));
    test::runPendingMessages();

    for (auto index : { 0, 6, 9 })
    {
        EXPECT_EQ (row (index).assignment->getText(), OptionsMIDIAssignmentList::notAssignedText) << index;
        EXPECT_FALSE (row (index).momentary->getToggleState()) << index;
    }

    EXPECT_EQ (mapping (10).getMessageText(), "Keys : Note On C3, Channel 1") << "the setlist page's mappings stay";
    EXPECT_EQ (mapping (38).getMessageText(), "Keys : Note On C3, Channel 1");
    // A cleared mapping stays in the file as an empty value. onDisk() would return "<absent>" if
    // the key itself had been removed.
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("masterFaderMidi") == ""; }));
    EXPECT_EQ (onDisk ("songPart24"), "Keys : Note On C3, Channel 1");
}

TEST_F (OptionsMIDIMappingsTest, BankAndChannelReachTheMidiThreadAtOnce)
{
    auto& pc = midi().getProgramChangeSettings();
    auto& bank = control<juce::Slider> ("sbProgramBankNumber");
    // The synchronous notification runs the page's handler before setValue returns, so the checks
    // below need no waiting: the setting, the current bank and the file must already agree.
    bank.setValue (300, juce::sendNotificationSync);
    EXPECT_EQ (pc.programBank.load(), 300);
    EXPECT_EQ (RackSpaceManager::getInstance()->getBank(), 2 * 128 + 44) << "MSB 2, LSB 44";
    EXPECT_EQ (onDisk ("ProgramBankNumber"), "300");

    test::press (control<juce::Button> ("cbIgnoreBankSwitching"));
    EXPECT_TRUE (pc.ignoreBankSwitch.load());
    EXPECT_EQ (onDisk ("IgnoreBankSwitchMessages"), "1");

    // No channel stored: the slider shows 1 and nothing is written until it moves; a stored
    // 0 still takes program changes on channel 1.
    auto& channel = control<juce::Slider> ("sbSpecificPCMIDIChannelNumber");
    EXPECT_EQ (channel.getValue(), 1.0);
    EXPECT_EQ (onDisk ("SpecificPCMIDIChannelNumber"), "<absent>");
    // Switching the filter on with no channel stored must give channel 1, the one the slider
    // shows, and not 0.
    test::press (control<juce::Button> ("cbSpecificPCChannel"));
    EXPECT_TRUE (pc.useSpecificChannel.load());
    EXPECT_EQ (pc.getChannel(), 1);

    channel.setValue (16, juce::sendNotificationSync);
    EXPECT_EQ (pc.specificChannel.load(), 16);
    EXPECT_EQ (onDisk ("SpecificPCMIDIChannelNumber"), "16");
}

TEST_F (OptionsMIDIMappingsTest, ProgramChangeDevicesAndFlags)
{
    auto& mode = control<juce::ComboBox> ("cbProgramChangeDeviceMode");
    // While any device is accepted, the page reports a port as selected although nobody picked it.
    EXPECT_TRUE (page->isDeviceSelected ("Keys", true)) << "any device";

    // Id 2 accepts program changes from the chosen devices alone. The list is still empty, so
    // "Keys" is no longer selected until it is toggled in; id 1 below goes back to any device.
    mode.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (Globals::getInstance().isAcceptingAnyPCMessages());
    EXPECT_EQ (onDisk ("acceptAnyPCMessages"), "0");
    EXPECT_FALSE (page->isDeviceSelected ("Keys", true));

    page->toggleDeviceSelection ("Keys", true);
    EXPECT_TRUE (page->isDeviceSelected ("Keys", true));
    EXPECT_FALSE (page->isDeviceSelected ("keys", true)) << "names compare exactly";
    EXPECT_TRUE (onDisk ("acceptPCFrom").contains ("<DEVICE name=\"Keys\"/>")) << onDisk ("acceptPCFrom");
    page->toggleDeviceSelection ("Keys", true);
    EXPECT_FALSE (page->isDeviceSelected ("Keys", true));

    mode.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (Globals::getInstance().isAcceptingAnyPCMessages());

    auto& restrict = page->getAssignmentList().getVariationSwitchingOnly();
    test::press (restrict);
    EXPECT_TRUE (AppSettings::getInstance().restrictMoveToVariations.load());
    EXPECT_EQ (onDisk ("restrictMoveToVariations"), "1");

    test::press (control<juce::Button> ("tglStartPCAtZero"));
    EXPECT_EQ (onDisk ("zeroBasedPC"), "1");
    test::press (control<juce::Button> ("tglPassUnusedPCMessages"));
    EXPECT_EQ (onDisk ("passUnusedPCMessages"), "1");
}

} // namespace
} // namespace vux
