// Learned MIDI control of widgets: pick-up, inversion, the move behaviours, and feedback to
// a MIDI output (a virtual output of the MIDI layer captures what is sent).
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "platform/MidiDevices.h"
#include "support/ActivityLights.h"

#include <thread>

namespace vux
{
namespace
{
using test::runPendingMessages;

// Feeds control values straight into widgets and checks which of them move the widget, when they
// reach a bound parameter, and what is sent back to a MIDI output. The pick-up tests rely on state
// a knob keeps from one value to the next, so both the order of the values and the resets between
// them matter. The feedback tests need a fixed order of set-up: register the virtual output,
// refresh the list of outputs, assign the control, then name the output, because a new assignment
// clears that name. Threads are used where the difference between the MIDI thread and the message
// thread is the point.
struct WidgetMIDI : test::WidgetTest
{
    /** An unbound knob resting at a value, its pick-up waiting. */
    VuxRackWidget& knobAt (float value, int behaviour)
    {
        // Behaviour 1 makes the knob wait for the control to reach it; with 2, as used further
        // down, it is expected to ignore the control altogether.
        auto& knob = test::addWidget (rackSpace);
        knob.setWidgetValue ({}, value);
        knob.widgetMoveBehavior = behaviour;
        return knob;
    }

    /** Whether each control value in turn moved the knob. */
    static std::vector<bool> play (VuxRackWidget& knob, std::initializer_list<float> values)
    {
        std::vector<bool> applied;

        for (auto v : values)
        {
            const auto before = knob.getValue();
            knob.midiControllerChanged (v);
            // A move is recognised by a changed value, so a control value equal to the one the
            // knob already holds would be reported as not applied.
            applied.push_back (knob.getValue() != before);
        }

        return applied;
    }
};

TEST_F (WidgetMIDI, PickUpWaitsUntilTheControlReachesTheWidget)
{
    struct Case { const char* what; std::initializer_list<float> values; std::vector<bool> applied; };
    // Being within 0.08 counts only for the first value after a reset; later ones have to pass the
    // knob's value. That is why 0.58 catches on its own but not after 0.59, which lies on the same
    // side of 0.5. In the second row 0.40 waits, 0.55 passes 0.5 and catches, and 0.2 is then
    // followed although it is far away.
    const Case cases[] {
        { "near at once",            { 0.45f },                      { true } },
        { "passes the value later",  { 0.30f, 0.40f, 0.55f, 0.2f },  { false, false, true, true } },
        { "passes from above",       { 0.80f, 0.60f, 0.45f },        { false, false, true } },
        { "0.07 away",               { 0.57f },                      { true } },
        { "0.08 above counts as near", { 0.58f },                    { true } },
        { "0.08 below counts as near", { 0.42f },                    { true } },
        { "0.09 away",               { 0.59f, 0.58f },               { false, false } },
    };

    for (const auto& c : cases)
    {
        // Every row gets a new knob, because a pick-up already caught or a remembered earlier
        // value would change the outcome of the next row.
        auto& knob = knobAt (0.5f, 1);
        EXPECT_EQ (play (knob, c.values), c.applied) << c.what;
        rackSpace.getPanel().deleteWidget (&knob);
    }
}

TEST_F (WidgetMIDI, ResetsMakeThePickUpWaitAgainAndInversionComesFirst)
{
    auto& knob = knobAt (0.5f, 1);
    // 0.48 is 0.02 away and catches at once, after which the jump to 0.9 is followed. This shows
    // the pick-up is caught before the reset below is tried.
    ASSERT_EQ (play (knob, { 0.48f, 0.9f }), std::vector<bool> ({ true, true }));

    knob.setWidgetValue ({}, 0.2f);
    EXPECT_EQ (play (knob, { 0.9f }), std::vector<bool> ({ false })) << "a value from outside: waiting again";

    // The refused 0.9 has already used up the first value after the last reset. Resetting makes
    // the next value a first one again, so that being near is enough to catch.
    rackSpace.getPanel().resetMIDIPickup();
    knob.invertMIDI = true;
    EXPECT_EQ (play (knob, { 0.75f }), std::vector<bool> ({ true })) << "0.75 inverted is 0.25, near 0.2";
    EXPECT_FLOAT_EQ (knob.getValue(), 0.25f);

    // 0.5 would leave the value unchanged in any case; it is 0.9 that shows the control being
    // ignored.
    auto& ignoring = knobAt (0.5f, 2);
    EXPECT_EQ (play (ignoring, { 0.5f, 0.9f }), std::vector<bool> ({ false, false })) << "any other behaviour ignores MIDI";
}

TEST_F (WidgetMIDI, ABoundWidgetSetsItsParameterOnTheMidiThreadAndShowsItLater)
{
    const auto piano = addEPiano();

    if (piano == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& knob = addBoundWidget (piano, 3);
    auto& slider = dynamic_cast<ContinuousWidget&> (knob).getSlider();

    // The test itself runs on the message thread, so a second thread plays the MIDI input. Joining
    // it before the checks means the call has finished while no message has been handled yet.
    std::thread midiThread ([&] { knob.midiControllerChanged (64.0f / 127.0f); });
    midiThread.join();

    // The parameter has the new value already, about 0.504. The slider, which runs from 0 to 100,
    // reaches about 50.4 only once the messages have run.
    EXPECT_NEAR (parameterOf (piano, 3).getValue(), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_NE (slider.getValue(), 100.0 * 64.0 / 127.0);
    runPendingMessages();
    EXPECT_NEAR (slider.getValue(), 100.0 * 64.0 / 127.0, 1.0e-3);
}

TEST_F (WidgetMIDI, FeedbackMessagesCarryTheValueInTheAssignmentsOwnShape)
{
    struct Case { int code; float value; std::vector<juce::uint8> bytes; };
    // The low byte of a code is the MIDI status with its channel, and the high byte is the
    // controller, note or program number. Values are scaled and cut off: 0.5 * 127 = 63.5 becomes
    // 63, or 0x3f. Pitch bend uses 14 bits, so 0.5 * 16383 becomes 8191, sent low part first as
    // 0x7f, 0x3f.
    const Case cases[] {
        { 0x07b0, 0.5f, { 0xb0, 0x07, 0x3f } },   // controller 7, channel 1
        { 0x07b3, 1.0f, { 0xb3, 0x07, 0x7f } },
        { 0x00e0, 1.0f, { 0xe0, 0x7f, 0x7f } },   // pitch bend
        { 0x00e0, 0.5f, { 0xe0, 0x7f, 0x3f } },
        { 0x3c80, 1.0f, { 0x80, 0x3c, 0x7f } },   // a note is keyed by its note-off status
        { 0x00d0, 0.5f, { 0xd0, 0x3f } },         // channel pressure: two bytes
        { 0x05c0, 1.0f, { 0xc0, 0x05 } },         // program change: the learned program
    };

    for (const auto& c : cases)
    {
        const auto message = VuxRackWidget::createFeedbackMessage (c.code, c.value);
        ASSERT_TRUE (message.has_value()) << juce::String::toHexString (c.code);
        EXPECT_EQ (std::vector<juce::uint8> (message->getRawData(), message->getRawData() + message->getRawDataSize()), c.bytes)
            << juce::String::toHexString (c.code);
    }

    // 0x70 lacks the status bit, 0xf8 and 0xf0 are system messages without a channel, and 0 is an
    // empty code. None of them can carry a value, so the result is empty.
    for (const auto code : { 0x0070, 0x00f8, 0x00f0, 0 })
        EXPECT_FALSE (VuxRackWidget::createFeedbackMessage (code, 0.5f).has_value()) << "status " << code;
}

TEST_F (WidgetMIDI, FeedbackGoesToItsOutputOncePerValue)
{
    auto& devices = Globals::getInstance().getMidiDevices();
    devices.addVirtualOutput ("Feedback Out");
    auto& globals = Globals::getInstance();
    // Registering the virtual output is not the last step: the list of outputs is refreshed from
    // the device names before it is looked up by name.
    globals.updateMidiOutputs (devices.getOutputNames());
    ASSERT_NE (globals.getMidiOutput ("Feedback Out"), nullptr);

    auto& knob = test::addWidget (rackSpace);
    knob.setMIDIAssignment ("Keys : Controller 7, Channel 1", "Keys", 0x07b0, 0, false,
                            &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(), false);
    knob.setReflectMIDIOn (true);
    knob.setReflectMIDI ("Feedback Out");

    // Four calls give two messages, 63 for the pair at 0.5 and 127 for the pair at 1.0. The rule
    // is the same for values set from outside and for those from the learned control.
    knob.setWidgetValue ({}, 0.5f);
    knob.setWidgetValue ({}, 0.5f);
    knob.midiControllerChanged (1.0f);
    knob.midiControllerChanged (1.0f);

    const auto sent = devices.getMessagesSentTo ("Feedback Out");
    ASSERT_EQ (sent.size(), 2) << "a repeated value is sent once";
    EXPECT_EQ (sent[0].getRawData()[2], 0x3f);
    EXPECT_TRUE (sent[1].isControllerOfType (7));
    EXPECT_EQ (sent[1].getControllerValue(), 127);

    knob.setMIDIAssignment ("Keys : Pitch Bend, Channel 1", "Keys", 0x00e0, 0, false,
                            &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(), false);
    EXPECT_TRUE (knob.getReflectMIDI().isEmpty()) << "a new assignment forgets the old output";
    knob.setReflectMIDI ("Feedback Out");
    // 1.0 was also the last value sent, yet it goes out again, so the memory of the last value
    // does not outlive the assignment. As a pitch bend it fills all 14 bits, 16383.
    knob.setWidgetValue ({}, 1.0f);
    ASSERT_EQ (devices.getMessagesSentTo ("Feedback Out").size(), 3) << "the same value again after a new assignment";
    EXPECT_EQ (devices.getMessagesSentTo ("Feedback Out")[2].getPitchWheelValue(), 16383);

    knob.setReflectMIDI ("Nowhere");
    knob.setWidgetValue ({}, 0.3f); // no such output: nothing sent, nothing broken
    EXPECT_EQ (devices.getMessagesSentTo ("Feedback Out").size(), 3);
}

TEST_F (WidgetMIDI, FeedbackFlashesTheMidiOutLightForItsHold)
{
    auto* light = test::makeMidiOutLight();
    ASSERT_NE (light, nullptr);

    auto& devices = Globals::getInstance().getMidiDevices();
    devices.addVirtualOutput ("Feedback Light");
    Globals::getInstance().updateMidiOutputs (devices.getOutputNames());

    auto& knob = test::addWidget (rackSpace);
    knob.setMIDIAssignment ("Keys : Controller 7, Channel 1", "Keys", 0x07b0, 0, false,
                            &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(), false);
    knob.setReflectMIDIOn (true);
    knob.setReflectMIDI ("Nowhere");

    // No such output: nothing is sent, and the light stays dark.
    std::thread ([&] { knob.midiControllerChanged (0.25f); }).join();
    // Success here means that the waiting time runs out, so this line takes its full limit on
    // every passing run.
    EXPECT_FALSE (test::dispatchUntil ([&] { return light->isLit(); }, 300));

    // The learned control moves the knob on the MIDI input thread; the feedback lights the light.
    knob.setReflectMIDI ("Feedback Light");
    std::thread ([&] { knob.midiControllerChanged (0.75f); }).join();
    // The message has been captured by the time the thread is joined, before any messages are
    // dispatched. The light, by contrast, needs the message loop to run.
    ASSERT_EQ (devices.getMessagesSentTo ("Feedback Light").size(), 1);
    ASSERT_TRUE (test::dispatchUntil ([&] { return light->isLit(); }, 5000)) << "feedback does not flash the MIDI-out light";

    // The clock starts when the test notices the light, which can be a little after it came on.
    // The measured time may therefore fall short of the real one, and 25 ms are allowed for that.
    const auto litAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (test::dispatchUntil ([&] { return ! light->isLit(); }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - litAt, ActivityIndicatorComponent::defaultBlinkPeriod - 25.0)
        << "held for its 150 ms";
}

TEST_F (WidgetMIDI, AssignmentsAreFiledInTheRackspaceTablesAndLeaveThemWithTheWidget)
{
    auto& callbacks = rackSpace.getMidiAssignments();
    auto& codes = rackSpace.getMidiCodeSets();
    auto* knob = &test::addWidget (rackSpace);
    auto& other = test::addWidget (rackSpace);

    // Both widgets claim the same control. The callback table then has two entries under one text,
    // and the code is counted twice under the device name and twice under "OMNI".
    for (auto* w : { knob, &other })
        w->setMIDIAssignment ("Keys : Controller 7, Channel 1", "Keys", 0x07b0, 0, false, &callbacks, &codes, false);

    const juce::String text ("Keys : Controller 7, Channel 1");
    EXPECT_EQ (callbacks.getEntries().at (text).size(), 2);
    EXPECT_EQ (codes.getCount ("Keys", 0x07b0), 2) << "each assignment counts";
    EXPECT_EQ (codes.getCount ("OMNI", 0x07b0), 2);

    rackSpace.getPanel().deleteWidget (knob);
    EXPECT_EQ (callbacks.getEntries().at (text).size(), 1) << "no pointer to a deleted widget stays";
    EXPECT_TRUE (codes.contains ("Keys", 0x07b0)) << "the other widget still claims the control";

    // An empty assignment withdraws the last claim. The text itself has to vanish from the table,
    // not just its entries, and the code has to go from "OMNI" as well as from the device.
    other.setMIDIAssignment ({}, {}, 0, 0, false, &callbacks, &codes, false);
    EXPECT_EQ (callbacks.getEntries().count (text), 0u);
    EXPECT_FALSE (codes.contains ("Keys", 0x07b0));
    EXPECT_FALSE (codes.contains ("OMNI", 0x07b0));
}

} // namespace
} // namespace vux
