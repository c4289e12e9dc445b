// The value flow of widgets on a real plug-in: the mapping through range and inversion,
// values from outside and from the parameter, echo suppression, the value queue, groups,
// bypass switches and the script hand-off.
#include "WidgetTestFixture.h"

#include "internal/audio/ChameleonAudioProcessor.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptAssembler.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/Opcode.h"
#include "support/AppProcess.h"
#include "support/OscDump.h"

#include <thread>

namespace vux
{
namespace
{
using test::dispatchUntil;
using test::ParameterChangeCounter;
using test::runPendingMessages;

// Checks how a widget's 0 to 1 value becomes a parameter value and comes back, first on the
// mapping alone and then on widgets bound to a real plug-in. A value set on a widget is sent on
// the calling thread, while queued values and the plug-in's own changes arrive through the message
// thread. Tests therefore dispatch messages before they read the latter. A ParameterChangeCounter
// is created after the values that set the scene, since it counts each change reported from then
// on.
TEST (WidgetValueMapping, RangeAndInversionMapBothWays)
{
    struct Case { float min, max; bool invert; float widget, parameter; };
    // The widget value is inverted first and then laid over the range: 0.25 inverted is 0.75, and
    // 0.2 + 0.75 * 0.4 = 0.5. The reversed range gets there without inversion: 0.6 - 0.25 * 0.4 =
    // 0.5.
    const Case cases[] {
        { 0.0f, 1.0f, false, 0.5f,  0.5f },
        { 0.2f, 0.6f, false, 0.5f,  0.4f },
        { 0.2f, 0.6f, false, 0.0f,  0.2f },
        { 0.2f, 0.6f, false, 1.0f,  0.6f },
        { 0.2f, 0.6f, true,  0.25f, 0.5f },
        { 0.6f, 0.2f, false, 0.25f, 0.5f },  // a reversed range runs downwards
    };

    for (const auto& c : cases)
    {
        const WidgetValueMapping mapping { c.min, c.max, c.invert };
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max) + (c.invert ? " inverted" : ""));
        // 0.2 and 0.6 have no exact float form, hence the tolerance in both directions.
        EXPECT_NEAR (mapping.toParameter (c.widget), c.parameter, 1.0e-6f);
        EXPECT_NEAR (mapping.toWidget (c.parameter), c.widget, 1.0e-6f);
    }

    // Unclamped this would be (0.9 - 0.2) / 0.4 = 1.75.
    EXPECT_EQ (WidgetValueMapping ({ 0.2f, 0.6f, false }).toWidget (0.9f), 1.0f) << "beyond the range the widget stops at its end";
    // The width of this range is 0, so the usual division has no usable result.
    EXPECT_EQ (WidgetValueMapping ({ 0.5f, 0.5f, false }).toWidget (0.7f), 0.0f) << "an empty range shows 0";
    // Inversion does not turn the 0 of an empty range into a 1.
    EXPECT_EQ (WidgetValueMapping ({ 0.5f, 0.5f, true }).toWidget (0.7f), 0.0f);
    // NaN compares false with both limits, so limiting by comparison alone could let it through.
    EXPECT_EQ (WidgetValueMapping().toWidget (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (WidgetValueMapping, BypassSwitchesAboveTheMiddleOfTheRange)
{
    struct Case { float min, max; float below, above; };
    const Case cases[] {
        { 0.0f, 1.0f, 0.5f, 0.51f },
        { 0.6f, 1.0f, 0.5f, 0.51f },  // parameter 0.8 and 0.804: the middle of 0.6..1
        { 1.0f, 0.0f, 0.51f, 0.49f }, // reversed: low widget values bypass
    };

    for (const auto& c : cases)
    {
        const WidgetValueMapping mapping { c.min, c.max, false };
        SCOPED_TRACE (juce::String (c.min) + ".." + juce::String (c.max));
        // The middle itself does not bypass, only a value beyond it. For 1..0 a widget value of
        // 0.51 gives parameter 0.49, and 0.49 gives 0.51.
        EXPECT_FALSE (mapping.bypasses (c.below));
        EXPECT_TRUE (mapping.bypasses (c.above));
    }

    // Bypass on is the end of the range where the parameter is highest. Reversing or inverting the
    // range moves that end from widget value 1 to 0.
    EXPECT_EQ (WidgetValueMapping ({ 0.0f, 1.0f, false }).fromBypass (true), 1.0f);
    EXPECT_EQ (WidgetValueMapping ({ 1.0f, 0.0f, false }).fromBypass (true), 0.0f);
    EXPECT_EQ (WidgetValueMapping ({ 0.0f, 1.0f, true }).fromBypass (true), 0.0f);
}

//==============================================================================
struct WidgetOnPlugin : test::WidgetTest
{
    void SetUp() override
    {
        piano = addEPiano();

        // The check is in SetUp because a skip here keeps the test body from running; piano is
        // then never used as 0.
        if (piano == 0)
            GTEST_SKIP() << "mda-lv2 is not installed";
    }

    juce::uint32 piano = 0;
};

TEST_F (WidgetOnPlugin, ValuesReachTheParameterThroughTheRangeAndComeBack)
{
    auto& knob = addBoundWidget (piano, 0);
    knob.setRange (0.2f, 0.6f);
    auto& parameter = parameterOf (piano, 0);

    // The parameter is read right after this without dispatching, since the send happens inside
    // the call.
    knob.setWidgetValue ({}, 0.5f);
    EXPECT_NEAR (parameter.getValue(), 0.4f, 1.0e-6f) << "0.5 sends 0.4";
    EXPECT_FLOAT_EQ (knob.getValue(), 0.5f);

    // The plug-in changes the parameter itself.
    parameter.setValueNotifyingHost (0.3f);
    // (0.3 - 0.2) / 0.4 = 0.25. The plug-in's change needs the message thread, so this dispatches
    // until it has arrived.
    ASSERT_TRUE (dispatchUntil ([&] { return std::abs (knob.getValue() - 0.25f) < 1.0e-4f; }, 5000));
    EXPECT_NEAR (parameter.getValue(), 0.3f, 1.0e-6f) << "a parameter change is never sent back";

    knob.setInvert (true);
    knob.setWidgetValue ({}, 0.25f);
    // 1 - 0.25 = 0.75, and 0.2 + 0.75 * 0.4 = 0.5.
    EXPECT_NEAR (parameter.getValue(), 0.5f, 1.0e-6f) << "inverted, 0.25 sends 0.5";
}

TEST_F (WidgetOnPlugin, TheEchoOfAnOwnSendIsIgnoredAndThePluginsOwnChangeRightAfterItIsNot)
{
    auto& knob = addBoundWidget (piano, 0);
    // The second widget never sends in this test; it shows that only the sender ignores an echo.
    auto& other = addBoundWidget (piano, 0);
    auto& parameter = parameterOf (piano, 0);

    // What the widget passes on (to OSC, the script and MIDI feedback alike) shows at the
    // remote client.
    test::OscDump client;
    ASSERT_TRUE (client.isReady()) << "oscdump (liblo-tools) is needed";
    sendOSCTo (client.getPort());
    knob.setWidgetHandle ("Knob1");
    ASSERT_TRUE (knob.setEnableOSC (true));

    // Gives the values sent so far since the dump started, so the expected lists below grow from
    // check to check. Captions are filtered out by their address.
    const auto passedOn = [&]
    {
        // An ASSERT cannot stand in a function that returns a value, so this is an EXPECT.
        EXPECT_TRUE (client.sync());
        juce::StringArray values;

        for (const auto& message : client.getMessages())
            if (message.startsWith ("/Knob1/SetValue f "))
                values.add (message.fromLastOccurrenceOf (" ", false, false));

        return values;
    };

    // The widget moves, and before the message thread has delivered the echo of that move,
    // the plug-in moves the parameter itself (a preset, its own editor, a modulation).
    knob.setWidgetValue ({}, 0.5f);
    // No messages may be dispatched between these two calls. With both changes pending, a widget
    // that simply skipped the next report would lose the 0.2.
    parameter.setValueNotifyingHost (0.2f);
    ASSERT_TRUE (dispatchUntil ([&] { return knob.getValue() == 0.2f; }, 5000)) << "the plug-in's own change arrives";
    EXPECT_FLOAT_EQ (other.getValue(), 0.2f);
    EXPECT_EQ (passedOn(), juce::StringArray ({ "0.500000", "0.200000" })) << "the echo of 0.5 is not passed on again";

    knob.setWidgetValue ({}, 0.8f);
    runPendingMessages();
    EXPECT_FLOAT_EQ (knob.getValue(), 0.8f) << "its own send, reported back, changes nothing";
    EXPECT_FLOAT_EQ (other.getValue(), 0.8f) << "another widget on the parameter hears the move";
    EXPECT_EQ (passedOn(), juce::StringArray ({ "0.500000", "0.200000", "0.800000" }));

    // If the widget were still waiting for an echo of 0.8, it would drop this change.
    parameter.setValueNotifyingHost (0.7f);
    ASSERT_TRUE (dispatchUntil ([&] { return knob.getValue() == 0.7f; }, 5000)) << "and the plug-in's next change too";

    // The settings outlast this test, and this fixture does not switch OSC off by itself.
    sendOSCTo (client.getPort(), false);
}

TEST_F (WidgetOnPlugin, QueuedValuesCollapseIntoTheLastAndMarkedOnesAreOnlyShown)
{
    auto& knob = addBoundWidget (piano, 0);
    auto& parameter = parameterOf (piano, 0);
    // Starts away from the queued values, and before the counter exists, so this send is not
    // counted.
    knob.setWidgetValue ({}, 0.9f);
    ParameterChangeCounter changes (*processorOf (piano));

    // Each call replaces the value still waiting; nothing is applied until messages run.
    knob.queueValue (0.1f);
    knob.queueValue (0.2f);
    knob.queueValue (0.3f);
    runPendingMessages();
    EXPECT_FLOAT_EQ (knob.getValue(), 0.3f);
    EXPECT_NEAR (parameter.getValue(), 0.3f, 1.0e-6f);
    EXPECT_EQ (changes.count (0), 1) << "only the last of three queued values is sent";

    // The marker is an offset added to the value to show, so the offset alone stands for 0.
    knob.queueValue (VuxRackWidget::displayOnlyOffset);
    runPendingMessages();
    EXPECT_EQ (knob.getValue(), 0.0f) << "442 shows 0";
    EXPECT_NEAR (parameter.getValue(), 0.3f, 1.0e-6f) << "and sends nothing";
    // The count is the stronger proof, as a resend of 0.3 would leave the parameter looking
    // untouched.
    EXPECT_EQ (changes.count (0), 1);
}

TEST_F (WidgetOnPlugin, ValuesFromOutsideAreRefusedOrClampedSoNoneForgesTheMarker)
{
    auto& knob = addBoundWidget (piano, 0);
    knob.setRange (0.2f, 0.6f);
    auto& parameter = parameterOf (piano, 0);
    knob.setWidgetValue ({}, 0.5f);
    ParameterChangeCounter changes (*processorOf (piano));

    // The non-finite values are dropped, not limited: infinity does not become 1.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        knob.setWidgetValue ({}, bad);
        runPendingMessages();
        EXPECT_FLOAT_EQ (knob.getValue(), 0.5f) << bad;
        EXPECT_NEAR (parameter.getValue(), 0.4f, 1.0e-6f) << bad;
    }

    EXPECT_EQ (changes.count (0), 0) << "values that are not numbers send nothing";

    struct Case { float value, widget, parameter; };
    // Finite values are limited to 0..1 before anything else. 442.5 could otherwise pass for "show
    // 0.5 only"; it becomes 1 and is sent as 0.6. The parameter stands at 0.2 from the row before,
    // so a value that was merely shown would be noticed.
    for (const auto& c : { Case { 1.5f, 1.0f, 0.6f }, Case { -442.0f, 0.0f, 0.2f }, Case { 442.5f, 1.0f, 0.6f } })
    {
        knob.setWidgetValue ({}, c.value);
        runPendingMessages();
        EXPECT_FLOAT_EQ (knob.getValue(), c.widget) << c.value;
        EXPECT_NEAR (parameter.getValue(), c.parameter, 1.0e-6f) << c.value;
    }
}

TEST_F (WidgetOnPlugin, AGroupOfThreeSetsEachParameterOnceThroughItsOwnBinding)
{
    auto& a = addBoundWidget (piano, 0);
    auto& b = addBoundWidget (piano, 1);
    auto& c = addBoundWidget (piano, 2);
    // Only b gets a range of its own, so that a shared widget value and a shared parameter value
    // can be told apart.
    b.setRange (0.0f, 0.5f);

    for (auto* w : { &a, &b, &c })
        ASSERT_TRUE (w->setGroupName ("Tone"));

    // Delivers whatever the setup left pending, so that it does not reach the counter created
    // next.
    runPendingMessages();
    ParameterChangeCounter changes (*processorOf (piano));

    a.setWidgetValue ({}, 0.8f);
    runPendingMessages();

    // Exactly one each: the echoes from the other members' parameters must not set off another
    // round through the group.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ (changes.count (index), 1) << "parameter " << index;

    EXPECT_NEAR (parameterOf (piano, 0).getValue(), 0.8f, 1.0e-6f);
    // Half of 0.8, because b covers 0..0.5. The members share the widget value, not the parameter
    // value.
    EXPECT_NEAR (parameterOf (piano, 1).getValue(), 0.4f, 1.0e-6f) << "each member maps through its own range";
    EXPECT_NEAR (parameterOf (piano, 2).getValue(), 0.8f, 1.0e-6f);

    for (auto* w : { &a, &b, &c })
        EXPECT_FLOAT_EQ (w->getValue(), 0.8f);

    // A move of one member's control spreads the same way, once.
    changes.counts.clear();
    // The slider runs from 0 to 100, so 20 is a widget value of 0.2. The synchronous notification
    // runs the widget's reaction inside this call.
    dynamic_cast<ContinuousWidget&> (b).getSlider().setValue (20.0, juce::sendNotificationSync);
    runPendingMessages();

    for (int index = 0; index < 3; ++index)
        EXPECT_EQ (changes.count (index), 1) << "parameter " << index << " after a move";

    EXPECT_FLOAT_EQ (a.getValue(), 0.2f);
    EXPECT_FLOAT_EQ (c.getValue(), 0.2f);

    // A change the plug-in makes to one member's parameter moves the others.
    changes.counts.clear();
    parameterOf (piano, 2).setValueNotifyingHost (0.6f);
    // b shows 0.6 as well, which its range turns into a parameter value of 0.3.
    ASSERT_TRUE (dispatchUntil ([&] { return a.getValue() == 0.6f && b.getValue() == 0.6f; }, 5000));
    EXPECT_EQ (changes.count (0), 1);
    EXPECT_EQ (changes.count (1), 1);
    EXPECT_EQ (changes.count (2), 1) << "the plug-in's own change, not sent back";
}

TEST_F (WidgetOnPlugin, AGroupRefusesASecondWidgetOnOneParameter)
{
    auto& a = addBoundWidget (piano, 0);
    auto& b = addBoundWidget (piano, 0);
    auto& c = addBoundWidget (piano, 1);

    ASSERT_TRUE (a.setGroupName ("G"));
    // A group holds at most one member per parameter, and a already has parameter 0. The refused
    // widget is left without a group.
    EXPECT_FALSE (b.setGroupName ("G"));
    EXPECT_TRUE (b.getGroupName().isEmpty());
    EXPECT_EQ (rackSpace.getWidgetGroup ("G").size(), 1);

    ASSERT_TRUE (c.setGroupName ("G"));
    // Parameter 2 is held by no other member, so the group's rule still holds.
    c.setParamIndex (2);
    EXPECT_EQ (c.getGroupName(), "G") << "another parameter keeps the widget in its group";
    // The new binding wins over the membership: c gets parameter 0 and leaves the group.
    c.setParamIndex (0);
    EXPECT_TRUE (c.getGroupName().isEmpty()) << "the parameter another member holds takes it out";
    EXPECT_EQ (rackSpace.getWidgetGroup ("G").size(), 1);
}

TEST_F (WidgetOnPlugin, ABypassWidgetSwitchesItsBlockAboveTheMiddleOfItsRange)
{
    // This index addresses the bypass state of the block and not one of the plug-in's parameters,
    // so the result is read from isSuspended().
    auto& widget = addBoundWidget (piano, VuxRackWidget::bypassParameter);
    auto* block = processorOf (piano);

    struct Case { float min, max, value; bool bypassed; };
    // For 0.6..1 the middle is 0.8: 0.51 gives 0.804 and bypasses, 0.5 gives 0.8 and does not. 0.2
    // gives 0.68, which is above 0.5 but below that middle. The rows that expect false after true
    // also check switching back.
    const Case cases[] { { 0.0f, 1.0f, 0.51f, true }, { 0.0f, 1.0f, 0.5f, false },
                         { 0.6f, 1.0f, 0.51f, true }, { 0.6f, 1.0f, 0.2f, false }, { 0.6f, 1.0f, 0.5f, false } };

    for (const auto& c : cases)
    {
        widget.setRange (c.min, c.max);
        widget.setWidgetValue ({}, c.value);
        EXPECT_EQ (block->isSuspended(), c.bypassed) << c.min << ".." << c.max << " at " << c.value;
    }

    // The wiring view's bypass reaches the widget as a notification.
    Globals::getInstance().getActionBroadcaster().addActionListener (&widget);
    // The loop ended on the range 0.6..1; with 0..1 a bypass shows as exactly 1.
    widget.setRange (0.0f, 1.0f);
    rackSpace.setNodeBypassed (piano, true);
    ASSERT_TRUE (dispatchUntil ([&] { return widget.getValue() == 1.0f; }, 5000));
    EXPECT_EQ (widget.getCaption(), widget.getCaptionTemplate()) << "a bypass notification does not flash the value";
}

TEST_F (WidgetOnPlugin, AWidgetOfADeletedBlockSendsNothingAndOneOfAReloadedBlockFollowsIt)
{
    auto& knob = addBoundWidget (piano, 0);
    // The rackspace is taken out of use before its plug-ins are unloaded.
    rackSpace.deactivate (true, false);
    rackSpace.unloadPlugins();
    // The node keeps its id and holds a placeholder processor, so the widget's binding still leads
    // somewhere.
    ASSERT_NE (dynamic_cast<ChameleonAudioProcessor*> (processorOf (piano)), nullptr);
    knob.setWidgetValue ({}, 0.7f); // the placeholder takes it, the plug-in is gone

    rackSpace.loadDelayedPlugins (false);
    knob.setWidgetValue ({}, 0.6f);
    // The widget has to find the processor through the node id at each send; a pointer kept from
    // before the unload would miss the new plug-in.
    EXPECT_NEAR (parameterOf (piano, 0).getValue(), 0.6f, 1.0e-6f) << "the reloaded plug-in";

    rackSpace.removeNode (piano);
    knob.setWidgetValue ({}, 0.3f);
    // Only the widget can be checked now, as processorOf gives null for a removed node.
    EXPECT_FLOAT_EQ (knob.getValue(), 0.3f) << "shown, sent nowhere";
}

TEST_F (WidgetOnPlugin, SettingAValueOffTheMessageThreadNeverWaitsForIt)
{
    auto& knob = addBoundWidget (piano, 0);
    auto& slider = dynamic_cast<ContinuousWidget&> (knob).getSlider();
    std::atomic<bool> done { false };
    // -1 lies outside the widget range, so it cannot be mistaken for a value that was read.
    std::atomic<float> seen { -1.0f };

    // The message thread is busy here (it waits for the thread) and runs no messages.
    std::thread scriptThread ([&]
    {
        knob.setWidgetValue ({}, 0.65f);
        seen = knob.getValue();
        // Set last, so that seen is filled in once done is true.
        done = true;
    });

    // If setWidgetValue waited for the message thread, each side would wait for the other and this
    // would run into its limit.
    EXPECT_TRUE (test::waitFor ([&] { return done.load(); }, 10000)) << "the sending thread did not wait";
    scriptThread.join();

    EXPECT_FLOAT_EQ (seen.load(), 0.65f) << "the value is current at once";
    EXPECT_NEAR (parameterOf (piano, 0).getValue(), 0.65f, 1.0e-6f) << "sent on the calling thread";
    EXPECT_NE (slider.getValue(), 65.0) << "the display waits for the message thread";
    runPendingMessages();
    // The expected value is built from the float: 0.65f widened to double is not exactly 0.65, so
    // comparing with 65.0 would fail.
    EXPECT_DOUBLE_EQ (slider.getValue(), 100.0 * (double) 0.65f);
}

//==============================================================================
struct ScriptProbe
{
    // Static, because record is registered as a plain function and has no object to keep results
    // in. Atomic, because the test reads them while the callback may run elsewhere.
    static inline std::atomic<double> value { -1.0 };
    static inline std::atomic<int> runs { 0 };

    static void record (RuntimeEngine& engine)
    {
        // The widget callback's value is the first thing on its stack.
        double v = 0.0;
        // The stack is raw memory, and copying the bytes avoids any demand on alignment.
        std::memcpy (&v, engine.getMemory() + engine.getStackBase(), sizeof (v));
        value = v;
        // Counted after the value is stored, so a test that sees the new count also sees the value
        // that belongs to it.
        ++runs;
    }
};

TEST_F (WidgetOnPlugin, AScriptCallbackGetsTheValueSentOutAndNoneWhileAShowLoads)
{
    ScriptCallbackScheduler scheduler;
    auto& engine = rackSpace.getScriptEngine();
    engine.registerSystemFunction ("Probe", ScriptProbe::record);

    ScriptAssembler code;
    // The callback does nothing but call Probe, so the value passed to it is still at the stack
    // base when record reads it.
    code.entry ("knobChanged").emit (op::Enter, { 0 }).emit (op::CallExternalFunction, { code.external ("Probe") })
        .emit (op::Leave, { 0 }).emit (op::Stop);
    engine.loadProgram (code.build());
    int entry = -1;
    ASSERT_TRUE (engine.GetFunctionAddress ("knobChanged", entry));

    auto& knob = addBoundWidget (piano, 0);
    // Inverted so that the value set and the value sent differ: 0.25 goes out as 0.75.
    knob.setInvert (true);
    knob.setScriptCallbackAddress (entry);

    knob.setWidgetValue ({}, 0.25f);
    // The callback does not run inside setWidgetValue, so the test waits for the count before it
    // reads the value.
    ASSERT_TRUE (test::waitFor ([] { return ScriptProbe::runs.load() == 1; }, 10000));
    EXPECT_DOUBLE_EQ (ScriptProbe::value.load(), 0.75) << "the script hears the value as it goes out";

    manager.setLoading (true);
    knob.setWidgetValue ({}, 0.5f);
    // Loading ends before the pause, so a callback that was merely held back would show up as
    // well.
    manager.setLoading (false);
    // The absence of a call cannot be waited for; this gives one time to appear.
    juce::Thread::sleep (100);
    EXPECT_EQ (ScriptProbe::runs.load(), 1) << "no callback for a value set while a show loads";
    // 0.5 is its own inverse, so inversion does not change the expected value.
    EXPECT_NEAR (parameterOf (piano, 0).getValue(), 0.5f, 1.0e-6f) << "though the parameter takes it";
}

} // namespace
} // namespace vux
