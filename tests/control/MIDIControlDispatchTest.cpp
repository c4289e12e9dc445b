// The control listener's dispatch of messages from a device: bank select, the kind and
// channel filters, program changes, and the learned assignments of the active rackspace
// before the global commands.
#include "MIDIControlTestFixture.h"

#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "midi/MIDINoteTrackerCallback.h"
#include "midi/MIDINoteTrackerListener.h"

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::runPendingMessages;

// Sending delivers a message without running the message thread, so widget values can be read at
// once, while rackspace switches show only after the pending messages have run.
struct MIDIControlDispatch : test::MIDIControlTest
{
    RackSpaceManager& show() { return manager; }
};

TEST_F (MIDIControlDispatch, BankSelectSetsTheBankAndReachesNoWidget)
{
    // The bank is MSB * 128 + LSB: 5 and 9 give 649, and a fixed bank of 300 splits into 2 and 44.
    struct Case { const char* what; bool ignore; int fixedBank; std::vector<MidiMessage> messages; int bank; };
    const Case cases[] {
        { "MSB 5",                         false, 0,   { MidiMessage::controllerEvent (1, 0, 5) },  5 * 128 },
        { "MSB 5 then LSB 9",              false, 0,   { MidiMessage::controllerEvent (1, 0, 5), MidiMessage::controllerEvent (1, 32, 9) }, 5 * 128 + 9 },
        { "fixed bank 300 whatever sent",  true,  300, { MidiMessage::controllerEvent (1, 0, 9), MidiMessage::controllerEvent (1, 32, 9) }, 2 * 128 + 44 },
    };

    // Controller 0 is the bank select MSB, which all three cases send with a value above 0. A
    // widget learned on it would move if the message got past the bank handling.
    auto& onBankSelect = knobOn (MidiMessage::controllerEvent (1, 0, 0));
    auto& pc = listener().getProgramChangeSettings();

    for (const auto& c : cases)
    {
        // The bank is kept between messages, so each case has to start from 0.
        show().setBankMSB (0);
        show().setBankLSB (0);
        // pc refers to the listener's live settings, so the change applies to the next message
        // sent.
        pc.ignoreBankSwitch = c.ignore;
        pc.programBank = c.fixedBank;

        for (const auto& m : c.messages)
            send (m);

        EXPECT_EQ (show().getBank(), c.bank) << c.what;
        EXPECT_EQ (onBankSelect.getValue(), 0.0f) << c.what << ": a widget learned on controller 0 stays";
    }
}

TEST_F (MIDIControlDispatch, ARequiredChannelHoldsBackProgramChangesAndBankSelectButNotControllers)
{
    // The second rackspace makes program 1 a valid target, so staying on index 0 is due to the
    // channel and not to a missing rackspace.
    show().createNewRackSpace (true);
    auto& pc = listener().getProgramChangeSettings();
    pc.useSpecificChannel = true;
    pc.specificChannel = 10;

    auto& onProgram = knobOn (MidiMessage::programChange (1, 1));
    auto& onVolume = knobOn (MidiMessage::controllerEvent (1, 7, 0));

    // Both messages come on channel 1 while channel 10 is required. The filter drops them before
    // either the show or the assignments see them.
    play ({ MidiMessage::programChange (1, 1), MidiMessage::controllerEvent (1, 0, 3) });
    EXPECT_EQ (show().getActiveIndex(), 0) << "no switch";
    EXPECT_EQ (onProgram.getValue(), 0.0f) << "nor handed to assignments";
    EXPECT_EQ (show().getBank(), 0);

    send (MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (onVolume.getValue(), 1.0f) << "a controller on channel 1 still drives its widget";

    play ({ MidiMessage::programChange (10, 1) });
    EXPECT_EQ (show().getActiveIndex(), 1);

    // Channel 0, the setting's default, is channel 1 as the options page shows it.
    pc.specificChannel = 0;
    // The show is on index 1 at this point, so the return to 0 proves that the message on channel
    // 1 was accepted.
    play ({ MidiMessage::programChange (1, 0) });
    EXPECT_EQ (show().getActiveIndex(), 0);
}

TEST_F (MIDIControlDispatch, ProgramChangesCountFromZeroAndSwitchOnlyOnTheMessageThread)
{
    // Together with the first rackspace this makes three, with indexes 0 to 2. Program 2 is the
    // last that finds one, and program 9 below finds none.
    show().createNewRackSpace (true);
    show().createNewRackSpace (true);

    send (MidiMessage::programChange (1, 2));
    EXPECT_EQ (show().getActiveIndex(), 0) << "posted, not switched on the input thread";
    runPendingMessages();
    EXPECT_EQ (show().getActiveIndex(), 2);

    play ({ MidiMessage::programChange (1, 0) });
    EXPECT_EQ (show().getActiveIndex(), 0) << "program 0 is the first rackspace";

    // One that nothing takes is an ordinary assignable message.
    auto& onProgram = knobOn (MidiMessage::programChange (1, 9));
    play ({ MidiMessage::programChange (1, 9) });
    EXPECT_EQ (show().getActiveIndex(), 0);
    // The refused program change falls through to the learned assignments, where it drives its
    // widget to full value.
    EXPECT_EQ (onProgram.getValue(), 1.0f);
}

TEST_F (MIDIControlDispatch, EachMessageDrivesOnlyTheAssignmentOfItsOwnText)
{
    auto& noteOn = knobOn (MidiMessage::noteOn (1, 60, 1.0f));
    auto& noteOff = knobOn (MidiMessage::noteOff (1, 60));
    // This widget is learned on polyphonic aftertouch, yet no case expects it to move: the kind is
    // filtered out before assignments are looked up.
    auto& polyPressure = knobOn (MidiMessage::aftertouchChange (1, 60, 64));
    auto& bend = knobOn (MidiMessage::pitchWheel (2, 8192));
    auto& pressure = knobOn (MidiMessage::channelPressureChange (1, 64));
    auto& padsVolume = knobOn (MidiMessage::controllerEvent (1, 7, 0), "Pads");

    // A null moved means that no widget may react to the message.
    struct Case { const char* what; MidiMessage message; const char* device; VuxRackWidget* moved; float value; };
    // Notes act as switches here, so velocity 0.5 still gives 1.0. A note-on with velocity 0
    // counts as a note-off, as MIDI defines it, and drives that widget instead.
    const Case cases[] {
        { "note-on drives the note-on",       MidiMessage::noteOn (1, 60, 0.5f),               "Keys", &noteOn,    1.0f },
        { "note-off drives only the note-off", MidiMessage::noteOff (1, 60),                    "Keys", &noteOff,   1.0f },
        { "velocity 0 is a note-off",         MidiMessage::noteOn (1, 60, (juce::uint8) 0),    "Keys", &noteOff,   1.0f },
        { "polyphonic aftertouch drives none", MidiMessage::aftertouchChange (1, 60, 64),      "Keys", nullptr,    0.0f },
        { "a bend of any value",              MidiMessage::pitchWheel (2, 16383),              "Keys", &bend,      1.0f },
        { "channel pressure",                 MidiMessage::channelPressureChange (1, 127),     "Keys", &pressure,  1.0f },
        { "the same control of another device", MidiMessage::controllerEvent (1, 7, 127),     "Pads", &padsVolume, 1.0f },
        { "a device nothing is learned on",   MidiMessage::controllerEvent (1, 7, 127),        "Keys", nullptr,    0.0f },
        { "system messages drive none",       MidiMessage::songPositionPointer (4),            "Keys", nullptr,    0.0f },
        { "another key drives none",          MidiMessage::noteOn (1, 61, 0.5f),               "Keys", nullptr,    0.0f },
        { "the note on another channel drives none", MidiMessage::noteOn (2, 60, 0.5f),        "Keys", nullptr,    0.0f },
        { "a bend on another channel drives none", MidiMessage::pitchWheel (3, 16383),         "Keys", nullptr,    0.0f },
        { "the control on another channel drives none", MidiMessage::controllerEvent (2, 7, 127), "Pads", nullptr, 0.0f },
    };

    const juce::Array<VuxRackWidget*> all { &noteOn, &noteOff, &polyPressure, &bend, &pressure, &padsVolume };

    for (const auto& c : cases)
    {
        // Values stay where the last case left them, so all widgets go back to 0 before each
        // message.
        for (auto* w : all)
            w->setWidgetValue ({}, 0.0f);

        send (c.message, c.device);

        // Every widget is checked, not just the expected one, so a message that also reaches a
        // neighbour fails the case.
        for (auto* w : all)
            EXPECT_EQ (w->getValue(), w == c.moved ? c.value : 0.0f) << c.what << ", widget " << all.indexOf (w);
    }
}

TEST_F (MIDIControlDispatch, AWidgetOfTheActiveRackspaceComesBeforeAGlobalCommand)
{
    const auto cc20 = MidiMessage::controllerEvent (1, 20, 127);
    auto& masterFader = command (MIDIControlListener::GlobalMIDIListener::masterFader);
    assign (masterFader, cc20);
    // 0.5 differs from the 0.706 that a full controller value would set, so any action of the
    // command would show.
    Globals::getInstance().setMasterVolume (0.5f);

    auto& knob = knobOn (cc20);
    play ({ cc20 });
    EXPECT_EQ (knob.getValue(), 1.0f);
    EXPECT_EQ (Globals::getInstance().getMasterVolume(), 0.5f) << "the global command is not asked";

    // Without the widget the command takes it.
    rackSpace.getPanel().deleteWidget (&knob);
    // Deleting the widget also takes its assignment away, and the same message now reaches the
    // global command.
    play ({ cc20 });
    EXPECT_FLOAT_EQ (Globals::getInstance().getMasterVolume(), 0.706f);

    // An inactive rackspace's widgets are not served.
    auto& other = *show().getRackSpace (show().createNewRackSpace (true));
    auto& elsewhere = test::addWidget (other);
    assign (elsewhere, MidiMessage::controllerEvent (1, 21, 0));
    send (MidiMessage::controllerEvent (1, 21, 127));
    // Creating a rackspace does not make it active. The first one still is, and only its widgets
    // are looked up.
    EXPECT_EQ (elsewhere.getValue(), 0.0f);
}

TEST_F (MIDIControlDispatch, AssignedMessagesAreClaimedFromTheirDeviceAndFromOmni)
{
    const auto cc7 = MidiMessage::controllerEvent (1, 7, 90);
    auto& knob = knobOn (cc7);
    assign (command (MIDIControlListener::GlobalMIDIListener::tapTempo), MidiMessage::noteOn (1, 36, 1.0f), "Pads");

    struct Case { const char* device; MidiMessage message; bool claimed; };
    // A claim goes by device, kind, number and channel, not by value: the note learned at full
    // velocity is claimed at 0.2 as well, and so is its note-off.
    const Case cases[] {
        { "Keys", cc7, true },
        { "OMNI", cc7, true },
        { "Pads", cc7, false },
        { "Keys", MidiMessage::controllerEvent (1, 8, 90), false },
        { "Pads", MidiMessage::noteOn (1, 36, 0.2f), true },
        { "Pads", MidiMessage::noteOff (1, 36), true },
        { "Keys", MidiMessage::noteOn (1, 36, 0.2f), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (listener().isAssigned (c.device, c.message), c.claimed) << c.device << " " << describeMidiMessage ({}, c.message);

    // Once the rackspace is no longer active, its widgets claim nothing.
    show().switchToRackSpace (show().createNewRackSpace (true), 0, false);
    EXPECT_FALSE (listener().isAssigned ("Keys", cc7));
    // Global commands belong to no rackspace, so their claims survive the switch.
    EXPECT_TRUE (listener().isAssigned ("Pads", MidiMessage::noteOn (1, 36, 0.2f)));
    knob.setWidgetValue ({}, 0.0f);
}

TEST_F (MIDIControlDispatch, WidgetsDeletedWhileTheirControlMovesAreNeverReachedAfterwards)
{
    const auto cc7 = MidiMessage::controllerEvent (1, 7, 64);
    juce::Array<VuxRackWidget*> knobs;

    // All forty widgets share one message, so each message on the input thread visits every widget
    // that is still there.
    for (int i = 0; i < 40; ++i)
        knobs.add (&knobOn (cc7));

    // These two are shared between the input thread and the test, so they are atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::thread input ([&]
    {
        while (! stop)
        {
            devices().sendFromVirtualInput ("Keys", cc7);
            ++sent;
        }
    });

    const auto deleteWhileMoving = [&] (VuxRackWidget* knob)
    {
        const auto before = sent.load();

        // The counter rises after each send, and the first of the five may have been under way
        // already. At least four whole messages therefore reach the widget before it is deleted,
        // with more still arriving.
        while (sent.load() < before + 5)
            std::this_thread::yield();

        rackSpace.getPanel().deleteWidget (knob);
    };

    // The last widget is left out, so that it can be deleted below as the learn target.
    for (int i = 0; i < knobs.size() - 1; ++i)
        deleteWhileMoving (knobs[i]);

    // The last one while it is being learned: the learn step holds it as it goes.
    listener().startLearning (knobs.getLast());
    deleteWhileMoving (knobs.getLast());

    stop = true;
    // The input thread uses locals of this test and must end before they go. The checks below then
    // read a state that no message is changing.
    input.join();
    EXPECT_EQ (rackSpace.getMidiAssignments().getEntries().size(), 0u);
    // Each of the forty assignments counted as one claim on the code, so it is free only if every
    // deletion gave its claim back.
    EXPECT_FALSE (rackSpace.getMidiCodeSets().contains ("Keys", 0x07b0));
    EXPECT_EQ (listener().getLearnTarget(), nullptr);
}

TEST_F (MIDIControlDispatch, ALiftedPedalMovesItsWidgetAndThenReleasesTheNotesLeftSounding)
{
    // A note held through a switch with patch persist waits for its release from the device.
    Globals::getInstance().includeMidiDevice ("Keys", true);
    MIDIMessageReceiver block ("Keys", Globals::getInstance());
    block.prepareToPlay (48000.0, 256);
    block.connectMidiInput();
    // The pedal has to be down before the block disconnects, as this is what leaves a tracker
    // waiting for its release.
    send (MidiMessage::controllerEvent (1, 64, 127));
    ASSERT_TRUE (block.disconnectMidiInput (true));
    ASSERT_EQ (listener().getNumNoteTrackerCallbacks(), 1);

    // A tracker whose listener keeps it filed is told once per release, never again and again.
    struct Keeper : MIDINoteTrackerListener
    {
        // The handler only counts and does not remove its tracker, so the tracker stays filed
        // after the release.
        void handleTrackedNoteMessage (const MidiMessage&, const juce::String&) override { ++calls; }
        int calls = 0;
    } keeper;

    MIDINoteTrackerCallback kept ("Keys", MidiMessage::controllerEvent (1, 64, 0), keeper, listener());
    // The listener keeps a pointer to this local object, so it is removed again at the end of the
    // test.
    listener().addNoteTrackerCallback (&kept);

    auto& pedal = knobOn (MidiMessage::controllerEvent (1, 64, 0));
    // The widget starts at full value, so that the lift to 0 is a visible change.
    pedal.setWidgetValue ({}, 1.0f);
    send (MidiMessage::controllerEvent (1, 64, 0));

    EXPECT_EQ (pedal.getValue(), 0.0f) << "the widget takes the pedal";
    EXPECT_EQ (block.getNumHeldNoteCallbacks(), 0) << "and the held pedal is released";
    EXPECT_EQ (keeper.calls, 1);
    // Two trackers were filed. The block's went with the release, and the keeper's stays because
    // nothing removed it.
    EXPECT_EQ (listener().getNumNoteTrackerCallbacks(), 1) << "only the kept one is left";

    // Bank select and messages the filter drops release nothing.
    send (MidiMessage::controllerEvent (1, 0, 0));
    // The aftertouch carries the same two data bytes as the lifted pedal, 64 and 0, so only its
    // kind tells the two apart.
    send (MidiMessage::aftertouchChange (1, 64, 0));
    EXPECT_EQ (keeper.calls, 1);
    listener().removeNoteTrackerCallback (&kept);
}

TEST_F (MIDIControlDispatch, ObserversSeeEveryMessageFirstEvenThoseNothingElseTakes)
{
    // The device and message are turned into text on arrival, so the two observers can be compared
    // with one list that also shows the order.
    struct Recorder : MIDIControlListener::InputObserver
    {
        void midiMessageArrived (const juce::String& device, const MidiMessage& m) override
        {
            seen.add (describeMidiMessage (device, m));
        }

        juce::StringArray seen;
    };

    Recorder light, recorder;
    listener().setObserver (MIDIControlListener::activityLight, &light);
    listener().setObserver (MIDIControlListener::recorder, &recorder);

    send (MidiMessage::controllerEvent (1, 0, 1));
    send (MidiMessage::aftertouchChange (2, 61, 3), "Pads");
    send (MidiMessage::midiStart());

    // The observers are locals, so they are taken out before they go. The controller sent
    // afterwards must not appear in either list.
    listener().setObserver (MIDIControlListener::activityLight, nullptr);
    listener().setObserver (MIDIControlListener::recorder, nullptr);
    send (MidiMessage::controllerEvent (1, 1, 1));

    // Polyphonic aftertouch has no text of its own and appears as raw bytes: a1 is the kind on
    // channel 2, 3d is key 61 and 03 the pressure. The dispatch takes the bank select and drops
    // the aftertouch, yet both were observed.
    const juce::StringArray expected { "Keys : Controller 0, Channel 1", "Pads : a1 3d 03, Channel 2" };
    EXPECT_EQ (light.seen, expected) << "MIDI Start is the clock's, taken at the entry point";
    EXPECT_EQ (recorder.seen, expected);
}

} // namespace
} // namespace vux
