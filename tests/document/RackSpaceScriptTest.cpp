// The rackspace as the host of its script: binding blocks and widgets by handle, the
// callbacks the rackspace fires itself, MIDI callbacks of its MIDI In blocks, rebinding when
// handles and script flags change, blocks or widgets that go while a script names them, and
// the built-in functions that take a block, each given every kind of block the rackspace has.
#include "ShowFixture.h"
#include "app/Globals.h"
#include "internal/midi/MidiBlockTestSupport.h"
#include "script/ScriptHostTestSupport.h"

#include "document/RackSpacePlayHead.h"
#include "internal/InternalPluginFormat.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginPrograms.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ScriptBoundWidget.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/VXSDynamicArray.h"
#include "support/MessageLoop.h"

namespace vux
{
namespace
{
// Runs scripts inside real rackspaces and checks what they print and what they do to blocks,
// widgets, MIDI and the show. A test sets handles and script access, compiles a script with
// compile(), causes an event, and then compares the printed lines. Lines logged up to the end of
// Initialization go to compileLog. Later ones stay in log and are read with marksAfterDrain(),
// which leaves them there, so a test that wants just the newest lines must call log.forget()
// first. Callbacks run through the shared scheduler, so nothing is compared before drain() has
// seen the queue through.
struct RackSpaceScript : test::ShowFixture
{
    ~RackSpaceScript() override
    {
        // The body of this destructor runs before log and the base fixture's members are
        // destroyed, so scripts stopped here can still write to the log.
        manager.removeAllRackSpaces (true);
    }

    /** Waits until every callback queued so far has run. */
    static void drain()
    {
        // The event lives on this stack frame, so the function must not return before the closure
        // has signalled it.
        juce::WaitableEvent done;
        // The lambda captures nothing and gets the event through its void pointer argument. It
        // runs behind the callbacks queued earlier, so its signal means that those have finished.
        ScriptCallbackScheduler::getInstance()->scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        // On a timeout ASSERT_TRUE records the failure and leaves drain() alone; the calling test
        // goes on.
        ASSERT_TRUE (done.wait (10000));
    }

    /** What the scripts printed, once every callback queued so far has run. */
    juce::StringArray marksAfterDrain()
    {
        // Without the wait, a callback still in the queue would be missing from the lines. The
        // lines are read and not taken, so a second call returns the earlier ones again, followed
        // by the new ones.
        drain();
        return log.getLines();
    }

    /** Compiles and starts the script; what it logged meanwhile is kept in compileLog, and
        the log starts empty for what follows. */
    ScriptCompileResult compile (RackSpace& r, const juce::String& script)
    {
        // Callers need not clear the log before compiling. Standard output is captured around the
        // run so that compiler messages stay out of the test report.
        r.scriptText = script;
        log.forget();
        ::testing::internal::CaptureStdout();
        auto result = r.CompileAndRun();
        ::testing::internal::GetCapturedStdout();
        // Draining comes before takeLines(), so prints from Initialization land in compileLog and
        // cannot turn up among the marks of a later step.
        drain();
        compileLog = log.takeLines();
        return result;
    }

    /** A rackspace that is not playing, so that the test runs its MIDI In block itself. */
    RackSpace& idleRackSpace()
    {
        auto& r = *manager.getRackSpace (manager.createNewRackSpace (true));
        // The name is part of what tests expect, both in the binding messages and in the result of
        // GetRackspaceName().
        r.name = "RS1";
        return r;
    }

    // Gives the rackspace's own MIDI In block a handle, opens it to scripts and prepares it for
    // 256-sample blocks, since here the test calls processBlock itself. The graph keeps the block;
    // the reference is good as long as the rackspace lives.
    MIDIMessageReceiver& midiIn (RackSpace& r, const juce::String& handle)
    {
        EXPECT_TRUE (r.setNodeHandleName (r.getMidiInNodeId(), handle).wasOk());
        r.setNodeScriptEnabled (r.getMidiInNodeId(), true);
        auto& receiver = *dynamic_cast<MIDIMessageReceiver*> (r.getGraph().getNodeForId (r.getMidiInNodeId())->getProcessor());
        receiver.prepareToPlay (48000.0, 256);
        return receiver;
    }

    /** A message from a device through the block, and what the block sends on. */
    static juce::String play (MIDIMessageReceiver& receiver, const juce::MidiMessage& message)
    {
        // The message is handed over first and picked up by the processBlock call below. The
        // result is the bytes in hex: note 62 at velocity 100 on channel 1 gives "90 3E 64", and
        // an empty string means that the block sent nothing on.
        test::playFromDevice (receiver, "dev", message);
        // No audio channels are needed; the buffer only tells the block that 256 samples pass.
        juce::AudioBuffer<float> audio (0, 256);
        juce::MidiBuffer midi;
        receiver.processBlock (audio, midi);
        return test::hexOf (midi);
    }

    // Gathers log lines from scripts and from the rackspace alike, so expected texts hold both
    // printed marks and binding complaints.
    test::CapturingLogSink log;
    juce::StringArray compileLog;
};

// Selects a preset and asks for the active one within the same Initialization, so the answer must
// be right before the message loop has run. Only afterwards is the plug-in itself checked.
TEST_F (RackSpaceScript, APresetChosenByNumberIsTheActiveOneAtOnceAndTheSameOneAtEveryStart)
{
    auto& r = idleRackSpace();
    const auto pianoId = test::addLv2Block (r, test::mdaEPiano);

    // The test needs an installed LV2 bundle; id 0 means that the block could not be added.
    if (pianoId == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    r.setNodeHandleName (pianoId, "ep");
    r.setNodeScriptEnabled (pianoId, true);

    const auto result = compile (r, "var ep : PluginBlock\n"
                                    "Initialization\n"
                                    "    SelectPreset(ep, 3)\n"
                                    "    Print(\"active \" + GetActivePreset(ep) + \" of \" + GetPresetCount(ep) + \" \" + GetPresetName(ep, 3))\n"
                                    "End\n");
    ASSERT_EQ (result.status, 2) << result.message;
    // Presets count from 0, so number 3 is the fourth of the five.
    EXPECT_EQ (compileLog, juce::StringArray { "active 3 of 5 Mellow" });

    auto& piano = *r.getGraph().getNodeForId (pianoId)->getProcessor();
    // The plug-in's own program follows later than the script's view of it, so messages are
    // dispatched until its current program has the expected name.
    EXPECT_TRUE (test::dispatchUntil ([&] { return piano.getProgramName (piano.getCurrentProgram()) == "Mellow"; }))
        << "the plug-in itself plays the preset chosen";
    EXPECT_EQ (PluginPrograms::getCurrentProgram (piano), 3);
    r.UnloadScript();
}

// Shows which binding problems stop a script and which are only logged. Status 2 goes with a
// script that was started, status 1 with one refused for a block that is not there.
TEST_F (RackSpaceScript, BlocksAndWidgetsAreFoundByTheirHandles)
{
    auto& r = idleRackSpace();
    midiIn (r, "keys");
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);
    test::addWidget (r).setWidgetHandle ("Vol");

    // A missing plug-in block is an error, while a block of another kind or a missing widget lets
    // the script start and leaves a line in the log. A null in the last column means that the log
    // is not compared.
    const struct { const char* script; int status; const char* message; const char* logged; } cases[] = {
        { "var keys : MidiInBlock\nvar level : PluginBlock\nvar Vol : Widget", 2, "Compilation successful.", nullptr },
        { "var Synth : PluginBlock", 1, "Plugin 'Synth' not found in rackspace 'RS1'", nullptr },
        { "var level : MidiInBlock", 2, "Compilation successful.", "is not a MidiIn Block" },
        { "var K : Widget", 2, "Compilation successful.",
          "The widget 'K' is declared in a script but does not exist in the rackspace called 'RS1'" },
    };

    for (const auto& c : cases)
    {
        // Each case replaces the script of the same rackspace, so a case must bind correctly
        // whatever the one before it had bound.
        const auto result = compile (r, c.script);
        EXPECT_EQ (result.status, c.status) << c.script;
        EXPECT_TRUE (result.message.contains (c.message)) << c.script << ": " << result.message;

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (compileLog.joinIntoString ("\n").contains (c.logged)) << c.script;
        }
    }

    // The block keeps its handle, so it is still found by name; the refusal has its own text,
    // distinct from "not found".
    r.setNodeScriptEnabled (gainId, false);
    EXPECT_EQ (compile (r, "var level : PluginBlock").message, "Plugin 'level' in rackspace 'RS1' is not VXScript enabled");

    // The gain block is absent because its script access was just taken away. The widget is listed
    // although the test set nothing but its handle.
    const auto handles = r.getScriptEnabledNodeHandles();
    ASSERT_EQ (handles.size(), 2);
    EXPECT_EQ (handles[0], std::make_pair (juce::String ("keys"), 13));
    EXPECT_EQ (handles[1], std::make_pair (juce::String ("Vol"), 17));
}

// Runs the same broken script with and without the request to show errors, so the box depends on
// the argument alone while the result stays false.
TEST_F (RackSpaceScript, RecompilingTellsTheUserOfAFailureOnlyWhenAsked)
{
    auto& r = *manager.getRackSpace (0);
    juce::StringArray shown;
    // Replaces the real warning box, which would wait for a user, by a line of title and text
    // joined with a bar.
    manager.prompts.showWarning = [&shown] (const juce::String& title, const juce::String& text) { shown.add (title + "|" + text); };

    // The order matters: the third script starts and the empty fourth one follows it, so a false
    // isRunning() there also proves that the earlier script was stopped. An empty script counts as
    // compiled but has nothing to run.
    const struct { const char* script; bool showError; bool compiles; bool running; const char* box; } cases[] = {
        { "var x : Integer\nvar End", false, false, false, "" },
        { "var x : Integer\nvar End", true,  false, false, "Check script|Compilation failed. Please check your script for errors" },
        { "On Activate\n  Print(\"a\")\nEnd", true, true, true, "" },
        { "", true, true, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        // Boxes of an earlier case must not count for this one; the expected text is the whole
        // list.
        shown.clear();
        r.scriptText = c.script;
        EXPECT_EQ (r.compileScript (c.showError), c.compiles);
        EXPECT_EQ (r.isRunning(), c.running);
        EXPECT_EQ (shown.joinIntoString ("\n"), c.box);
    }
}

// Drives one rackspace through variation, activation, tempo and transport changes and compares the
// printed marks as one ordered string, so a missing, doubled or misplaced callback shows at once.
TEST_F (RackSpaceScript, TheRackspaceFiresItsOwnCallbacks)
{
    ASSERT_TRUE (deviceOpen);
    auto& r = *manager.getRackSpace (0);
    // A second variation is needed so that selecting variation 0 below is a real change.
    r.addVariation ("Verse");

    const auto result = compile (r, "On Activate Print(\"activate\") End\n"
                                    "On Deactivate Print(\"deactivate\") End\n"
                                    "On Variation(a : Integer, b : Integer) Print(\"variation \" + b) End\n"
                                    "On TempoChanged(t : Double) Print(\"tempo \" + t) End\n"
                                    "On SystemEvent(v : Double) Matching PlayheadStateChanged Print(\"playhead \" + v) End\n"
                                    "On BeatChanged(bar : Integer, beat : Integer, tick : Integer) Print(\"beat \" + beat) End\n");
    ASSERT_EQ (result.status, 2) << result.message;

    r.selectVariation (0, false, false);
    r.selectVariation (0, false, false);   // the same variation again calls nothing
    // The second argument is whether to stop the script. With false the script stays loaded, so
    // "deactivate" is printed and the following activate() finds its callback; the end of this
    // test covers true.
    r.deactivate (true, false);
    r.activate();
    // The value comes back through the Double parameter and is printed with one decimal, as "tempo
    // 133.0".
    manager.setTempo (133.0);
    manager.enablePlayhead (true, false);

    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "variation 0|deactivate|activate|tempo 133.0|playhead 1.0");
    EXPECT_FALSE (manager.getPlayHead().isPlaying()) << "a script that handles the play head decides";

    // The log was not cleared, so the expected string is the former one with "beat 3" appended,
    // which also shows that nothing else was called in between.
    r.fireBeatChangedCallback (3);
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "variation 0|deactivate|activate|tempo 133.0|playhead 1.0|beat 3");

    // A script without those blocks leaves every address empty, and the transport moves.
    log.forget();
    ASSERT_EQ (compile (r, "On Variation(a : Integer, b : Integer) Print(\"v\") End").status, 2);
    // An address of -1 means that the script has no such callback; 0 is already a valid address,
    // hence the comparison with 0 for the variation callback.
    EXPECT_EQ (r.getScriptCallbackAddress (RackSpace::ScriptCallback::activate), -1);
    EXPECT_GE (r.getScriptCallbackAddress (RackSpace::ScriptCallback::variation), 0);
    r.activate();
    manager.enablePlayhead (true, false);
    // The same call as before now moves the play head, because this script has no
    // PlayheadStateChanged block that takes the decision over.
    EXPECT_TRUE (manager.getPlayHead().isPlaying());
    manager.enablePlayhead (false, true);

    // Stopping the script on deactivation unloads it first: no "$deactivate".
    ASSERT_EQ (compile (r, "On Deactivate Print(\"deactivate\") End").status, 2);
    // compile() has already emptied the log, so a single line here would mean that the Deactivate
    // block ran although the script was to be stopped.
    r.deactivate (true, true);
    EXPECT_TRUE (marksAfterDrain().isEmpty());
    EXPECT_FALSE (r.isRunning());
    r.activate();
}

// Follows the link between a widget and its callback from the first move through renaming to
// unloading. The widget itself keeps the callback's address, where -1 stands for none.
TEST_F (RackSpaceScript, WidgetCallbacksRunWhenTheWidgetMoves)
{
    auto& r = *manager.getRackSpace (0);
    auto& vol = test::addWidget (r);
    vol.setWidgetHandle ("Vol");

    ASSERT_EQ (compile (r, "var Vol : Widget\nOn WidgetValueChanged(v : Double) From Vol Print(\"vol \" + v) End").status, 2);
    // The values used in this test are exact in binary, so the float prints as "0.5" and not as a
    // long fraction.
    vol.setWidgetValue ({}, 0.5f);
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "vol 0.5");

    // The callback follows the widget's handle: renamed, the widget has none; named back, it
    // runs again.
    ASSERT_TRUE (vol.setWidgetHandle ("Other"));
    EXPECT_EQ (vol.getScriptCallbackAddress(), -1);
    ASSERT_TRUE (vol.setWidgetHandle ("Vol"));
    EXPECT_GE (vol.getScriptCallbackAddress(), 0);
    // "vol 0.5" is still in the log and would come first in the next comparison.
    log.forget();
    vol.setWidgetValue ({}, 0.75f);
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "vol 0.75");

    // Unloading unbinds the widget.
    log.forget();
    r.UnloadScript();
    EXPECT_EQ (vol.getScriptCallbackAddress(), -1);
    // The widget still takes the value; only the script no longer hears of it.
    vol.setWidgetValue ({}, 0.25f);
    EXPECT_TRUE (marksAfterDrain().isEmpty());
}

// Reads a widget from a script and writes it back, which checks that the address bound to the
// variable is one the widget functions can use.
TEST_F (RackSpaceScript, TheWidgetFunctionsReachThePanelsWidgets)
{
    auto& r = *manager.getRackSpace (0);
    auto& knob = test::addWidget (r);
    ASSERT_TRUE (knob.setWidgetHandle ("Pot"));
    knob.setWidgetValue ({}, 0.25f);

    // The variable holds the widget as the functions read it: its name and value come back,
    // and a value set by the script reaches the widget.
    const auto result = compile (r, "var Pot : Widget\n"
                                    "Initialization\n"
                                    "  Print(GetWidgetScriptName(Pot) + \" \" + GetWidgetValue(Pot))\n"
                                    "  SetWidgetValue(Pot, 0.75)\n"
                                    "End\n");
    ASSERT_EQ (result.status, 2) << result.message;
    // The print comes before SetWidgetValue in the script, so it shows the value set by the test,
    // 0.25.
    EXPECT_EQ (compileLog.joinIntoString ("|"), "Pot 0.25");
    // The new value arrives through the message loop, so messages are dispatched for up to ten
    // seconds. The exact comparison works because 0.75 has an exact float value.
    EXPECT_TRUE (test::dispatchUntil ([&] { return knob.getValue() == 0.75f; }, 10000)) << knob.getValue();
    r.UnloadScript();
}

// The script names no rackspace in its calls, so right answers mean that the functions found the
// rackspace that runs it.
TEST_F (RackSpaceScript, TheVariationFunctionsWorkOnTheScriptsOwnRackspace)
{
    auto& r = idleRackSpace();
    r.addVariation ("Verse");
    auto* services = ScriptShowServices::getCurrent();
    ASSERT_NE (services, nullptr);
    // Scripts read the show from a published state that follows the real one with a delay.
    // Compiling before it lists both variations could make GetVariationCount() print an old
    // number.
    ASSERT_TRUE (test::dispatchUntil ([&]
    {
        const auto* own = services->getState()->find (&r.getScriptAccess());
        // The entry may not be there yet, so a null is simply a reason to wait on. Two variations
        // are the one that the rackspace starts with and "Verse", which therefore has index 1.
        return own != nullptr && own->variations.size() == 2;
    }));

    const auto result = compile (r, "Initialization\n"
                                    "  Print(GetRackspaceName() + \" \" + GetVariationCount() + \" \" + GetVariationName(1))\n"
                                    "  SetVariation(1)\n"
                                    "End\n");
    ASSERT_EQ (result.status, 2) << result.message;
    EXPECT_EQ (compileLog, juce::StringArray ("RS1 2 Verse"));
    // SetVariation() takes effect once messages are dispatched, so it cannot be checked right
    // after compile().
    EXPECT_TRUE (test::dispatchUntil ([&] { return r.getCurrentVariation() == 1; }, 10000));
    r.UnloadScript();
}

// Unloading the plug-ins leaves the script as it is, while loading them again starts it anew.
TEST_F (RackSpaceScript, LoadingTheDelayedPluginsStartsTheScriptAfresh)
{
    auto& r = idleRackSpace();
    ASSERT_EQ (compile (r, "Initialization\n  Print(\"started\")\nEnd\n").status, 2);
    EXPECT_EQ (compileLog, juce::StringArray ("started"));

    r.unloadPlugins();
    ASSERT_EQ (r.getLoadingState(), RackSpace::placeholdersWaiting);
    EXPECT_TRUE (marksAfterDrain().isEmpty()) << "putting the plug-ins off leaves the script alone";

    ::testing::internal::CaptureStdout();
    // This call compiles the script without going through compile(), so its standard output is
    // captured here and its prints stay in log.
    r.loadDelayedPlugins (false);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ (r.getLoadingState(), RackSpace::loaded);
    EXPECT_TRUE (r.isRunning());
    // The log was empty before the loading, so exactly one "started" means exactly one new start.
    EXPECT_EQ (marksAfterDrain(), juce::StringArray ("started")) << "compiled again against the loaded plug-ins";
    r.UnloadScript();
}

// Checks which messages the script takes from the block and which still go on into the graph. A
// message claimed by a callback leaves the block's output empty; one without a matching callback
// passes unchanged.
TEST_F (RackSpaceScript, TheMidiInBlockHandsClaimedMessagesToTheScript)
{
    auto& r = idleRackSpace();
    auto& keys = midiIn (r, "keys");

    ASSERT_EQ (compile (r, "var keys : MidiInBlock\n"
                           "On NoteOnEvent(m : NoteMessage) Matching C3 From keys Print(\"claimed\") End\n"
                           "On ControlChangeEvent(m : ControlChangeMessage) From keys Print(\"cc\") End").status, 2);

    // C3 is note 60 here, so this note matches the callback and is held back. Note 62 in the next
    // line has no match and comes out as 90 3E 64. The controller callback has no Matching part
    // and takes controller 7.
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "");
    EXPECT_EQ (play (keys, test::noteOn (1, 62, 100)), "90 3E 64");
    EXPECT_EQ (play (keys, test::controller (1, 7, 10)), "");
    // Two marks for three messages: the unmatched note called nothing.
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "claimed|cc");

    // Taking the block's script access away unbinds it at once; giving it back binds again.
    r.setNodeScriptEnabled (r.getMidiInNodeId(), false);
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "90 3C 64");
    r.setNodeScriptEnabled (r.getMidiInNodeId(), true);
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "");

    // A new handle no longer matches the script's block name.
    r.setNodeHandleName (r.getMidiInNodeId(), "pads");
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "90 3C 64");

    // A Block switch stops the kind whatever the script says.
    r.setNodeHandleName (r.getMidiInNodeId(), "keys");
    keys.setParameterValue (MIDIMessageReceiver::firstBlockSwitchParameter, 1.0f);
    // Note 62 is used because the script does not claim it; with note 60 an empty output would
    // prove nothing about the switch.
    EXPECT_EQ (play (keys, test::noteOn (1, 62, 100)), "");

    // Unloading gives every message back to the graph.
    keys.setParameterValue (MIDIMessageReceiver::firstBlockSwitchParameter, 0.0f);
    r.UnloadScript();
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "90 3C 64");
}


// Looks into the script's global memory to see that variables and arrays lose their pointers when
// the object goes. A pointer left behind would let the script use a deleted widget or block.
TEST_F (RackSpaceScript, ReferencesToRemovedWidgetsAndBlocksAreEmptied)
{
    auto& r = idleRackSpace();
    auto& vol = test::addWidget (r);
    vol.setWidgetHandle ("Vol");
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);

    ASSERT_EQ (compile (r, "var Vol : Widget\nvar level : PluginBlock").status, 2);
    auto& engine = r.getEngine();
    // Global variables lie in the order of their declaration, eight bytes each: the first at the
    // base and the second at base + 8.
    const auto widgetSlot = engine.getGlobalBase();
    const auto blockSlot = engine.getGlobalBase() + 8;
    // The slot holds the address of the widget's ScriptBoundWidget part. With several base classes
    // that can differ from the address of the widget, so the cast must come before the conversion
    // to void pointer.
    ASSERT_EQ (test::readPointer (engine, widgetSlot), static_cast<void*> (static_cast<ScriptBoundWidget*> (&vol)));
    // For a block the variable holds the graph node, not the processor inside it.
    ASSERT_EQ (test::readPointer (engine, blockSlot), static_cast<void*> (r.getGraph().getNodeForId (gainId)));

    r.getPanel().deleteWidget (&vol);
    // Only the slot of the deleted widget is emptied; the next line makes sure that the block's
    // slot was left alone. From here on vol must not be used.
    EXPECT_EQ (test::readPointer (engine, widgetSlot), nullptr);
    EXPECT_NE (test::readPointer (engine, blockSlot), nullptr);

    // An array of widgets the program keeps is emptied of the widget as well.
    auto& knob = test::addWidget (r);
    knob.setWidgetHandle ("Pot");
    // Puts the widget into the array twice, so emptying must go through every element and not stop
    // at the first match.
    const auto withArray = compile (r, "var Pot : Widget\nvar knobs : Widget Array\nInitialization knobs = [Pot, Pot] End");
    ASSERT_EQ (withArray.status, 2) << withArray.message;
    // The array variable is the second global, and its slot holds a pointer to the array on the
    // heap. That pointer stays usable after the deletion below because the script is still loaded.
    auto* knobs = test::readPointer<VXSDynamicArray> (engine, engine.getGlobalBase() + 8);
    ASSERT_NE (knobs, nullptr);
    ASSERT_EQ (knobs->count, 2);
    ASSERT_EQ (knobs->getReference (1), static_cast<void*> (static_cast<ScriptBoundWidget*> (&knob)));
    r.getPanel().deleteWidget (&knob);
    EXPECT_EQ (knobs->getReference (0), nullptr);
    EXPECT_EQ (knobs->getReference (1), nullptr);

    // Brings the block variable back to base + 8. "Vol" no longer exists, which is only logged for
    // a widget, so the status is still 2.
    ASSERT_EQ (compile (r, "var Vol : Widget\nvar level : PluginBlock").status, 2);

    r.removeNode (gainId);
    EXPECT_EQ (test::readPointer (engine, blockSlot), nullptr);
}

// Checks the listener and the callback side by side: the rackspace listens to a block's parameters
// only while script, handle and script access all fit together.
TEST_F (RackSpaceScript, ParameterChangesOfAScriptedBlockReachItsCallback)
{
    auto& r = idleRackSpace();
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);
    auto* processor = r.getGraph().getNodeForId (gainId)->getProcessor();
    // setValueNotifyingHost informs the parameter's listeners, which is the path that the callback
    // depends on.
    auto change = [processor] (float value) { processor->getParameters()[0]->setValueNotifyingHost (value); };

    ASSERT_EQ (compile (r, "var level : PluginBlock\n"
                           "On ParameterValueChanged(n : Integer, v : Double) From level Print(\"param \" + n) End").status, 2);
    ASSERT_NE (r.getScriptParameterListener (processor), nullptr);
    change (0.5f);
    // The callback's first argument is the parameter's index, 0 for the one that was changed.
    EXPECT_EQ (marksAfterDrain(), juce::StringArray ("param 0"));

    // Script access, handle and program decide, each rebinding that block alone.
    const struct { const char* step; std::function<void()> act; bool bound; } steps[] = {
        { "access taken away", [&] { r.setNodeScriptEnabled (gainId, false); }, false },
        { "access given back", [&] { r.setNodeScriptEnabled (gainId, true); }, true },
        { "renamed",           [&] { r.setNodeHandleName (gainId, "volume"); }, false },
        { "named back",        [&] { r.setNodeHandleName (gainId, "level"); }, true },
        { "script unloaded",   [&] { r.UnloadScript(); }, false },
    };

    for (const auto& step : steps)
    {
        step.act();
        // Clears after the step and before the change, so that the count below belongs to this
        // change alone.
        log.forget();
        // Every step sends the same 0.25, so a bound block must call the script even when the
        // value is the one it already had.
        change (0.25f);
        EXPECT_EQ (r.getScriptParameterListener (processor) != nullptr, step.bound) << step.step;
        EXPECT_EQ (marksAfterDrain().size(), step.bound ? 1 : 0) << step.step;
    }

    // A removed block takes its listener with it.
    ASSERT_EQ (compile (r, "var level : PluginBlock\n"
                           "On ParameterValueChanged(n : Integer, v : Double) From level Print(\"param \" + n) End").status, 2);
    ASSERT_NE (r.getScriptParameterListener (processor), nullptr);
    r.removeNode (gainId);
    EXPECT_EQ (r.getScriptParameterListener (processor), nullptr);
}

/** A rackspace that holds a block of every kind, each open to scripts under its handle: its
    MIDI In block "keys" (key range from 36, transposing up an octave), a MIDI Out block "port"
    at a virtual output, a gain block "level", an audio mixer "mixer", an audio file player
    "player", a MIDI filter "filter" and its audio output block "out". */
struct RackSpaceScriptBlocks : RackSpaceScript
{
    // The members below are initialised before this body runs, in the order of their declaration,
    // so the rackspace, the "keys" block and the output name are ready here.
    RackSpaceScriptBlocks()
    {
        // The virtual output must exist before the MIDI Out block is created with its name.
        test::addMidiOutput (outputName);
        keys.setParameterValue (MIDIMessageReceiver::minNoteParameter, test::noteValue (36));
        keys.setParameterValue (MIDIMessageReceiver::transposeParameter, test::transposeValue (12));
        // Those messages would otherwise appear in the first output that a test compares.
        test::processThrough (keys, {}); // what the block sends when its settings change
        open (r.getAudioOutputNodeId(), "out");
        add (std::make_unique<MIDIMessageSender> (outputName, Globals::getInstance()), "port");

        InternalPluginFormat format { Globals::getInstance() };

        // These blocks are made by the internal format from their descriptions, so they come from
        // the plug-in format and not from a direct constructor call.
        for (auto [description, handle] : { std::pair { &format.gainStereoDesc, "level" }, { &format.mixer8Desc, "mixer" },
                                            { &format.audioFilePlayerDesc, "player" }, { &format.midiFilterDesc, "filter" } })
        {
            juce::String error;
            auto block = format.createBlock (*description, 48000.0, 256, error);
            EXPECT_NE (block, nullptr) << handle << ": " << error;
            add (std::move (block), handle);
        }
    }

    // Goes from handle to node id to processor without checks, so the handle must be one that a
    // block has at that moment.
    juce::AudioProcessor& block (const juce::String& handle) const
    {
        return *r.getGraph().getNodeForId (r.getNodeIdForHandleName (handle))->getProcessor();
    }

    // Preparing must come first because addNode() takes the processor over and leaves the pointer
    // here empty.
    void add (std::unique_ptr<juce::AudioProcessor> processor, const juce::String& handle)
    {
        processor->prepareToPlay (48000.0, 256);
        open (r.addNode (std::move (processor))->nodeId, handle);
    }

    // Both settings are needed: a script finds a block by its handle, but is refused if the block
    // has no script access.
    void open (juce::uint32 nodeId, const juce::String& handle)
    {
        EXPECT_TRUE (r.setNodeHandleName (nodeId, handle).wasOk());
        r.setNodeScriptEnabled (nodeId, true);
    }

    /** What the script logged from its start to the end of its Initialization. */
    juce::StringArray run (const juce::String& script)
    {
        const auto result = compile (r, script);
        EXPECT_EQ (result.status, 2) << result.message << "\n" << script;
        return compileLog;
    }

    // The random number keeps the port apart from those of other test runs on the same machine.
    // The name is declared before the watcher because the watcher is built from it.
    const juce::String outputName = "Blocks" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    test::OutputWatcher sent { outputName };
    RackSpace& r = idleRackSpace();
    // Must stay below r, which it uses in its initialiser.
    MIDIMessageReceiver& keys = midiIn (r, "keys");
    // The test of all functions walks through this list, so a block added to the constructor is
    // only covered once its handle stands here too.
    const juce::StringArray handles { "keys", "port", "level", "mixer", "player", "filter", "out" };
};

/** A script that declares the block as the type and calls the functions on it in its
    Initialization; $ stands for the block's handle. */
juce::String blockScript (const juce::String& handle, const char* type, const char* calls)
{
    // All three helper variables are declared for every script, so one frame serves each list of
    // calls. The closing "done" proves that Initialization reached its end and was not cut short
    // by a call on an unsuitable block.
    const auto script = juce::String ("var $ : ") + type + "\nvar sm : SysexManager\nvar nt : NoteTracker\nvar sus : AutoSustainer\n"
                      + "Initialization\n" + calls + "\n    Print(\"done\")\nEnd\n";
    // Replaces every $ in the declaration and in the calls, so the calls cannot use that character
    // for anything else.
    return script.replace ("$", handle);
}

// Tries each of the seven blocks under each of three variable types and compares the whole log, so
// an unexpected complaint fails as surely as a missing one.
TEST_F (RackSpaceScriptBlocks, EveryBlockFunctionReadsTheBlockItsVariableNames)
{
    // Readers print what they found; senders whose block is not of their kind log it. A
    // MidiInBlock variable that names another kind of block holds no block; a MidiOutBlock or
    // PluginBlock variable holds whatever block it names, and the functions that take any
    // block (Block parameters) work on it.
    const char* const midiInCalls =
        "    Print(\"range \" + GetMinNoteFromMidiInBlock($) + \" \" + GetMaxNoteFromMidiInBlock($) + \" \" + GetTransposeFromMidiInBlock($))\n"
        "    Print(\"parameters \" + GetParameterCount($))\n"
        "    ScheduleMidiEvent($, MakeNoteMessage(60, 1), 0)\n"
        "    SendLater($, MakeNoteMessage(61, 1), 0)\n"
        "    SendSysexInternal($, #F0 01 F7)\n"
        "    SM_SendMidiIn(sm, $)\n"
        "    SendNow($, MakeNoteMessage(62, 1))\n"
        "    AllNotesOff($)\n"
        "    SendNowRespectingParameters($, MakeNoteMessage(63, 1))\n"
        "    SendNoteMessageWithTranspositionsNow($, MakeNoteMessage(64, 1), [0])\n"
        "    SendNoteMessagesNow($, [65], 1, 1)\n"
        "    PlayNote($, 66, 1, 1, 0, 1)\n"
        "    SendNoteMessageWithTranspositionsLater($, MakeNoteMessage(67, 1), [0], 0)\n"
        "    SendNoteMessagesLater($, [68], 1, 1, 0)\n"
        "    AutoSustainer_SetTarget(sus, $)\n"
        "    GotNoteOn(nt, 69)\n"
        "    StopAllPendingNotes($, nt)";
    const char* const midiOutCalls =
        "    Print(\"parameters \" + GetParameterCount($))\n"
        "    SendNowExternal($, MakeNoteMessage(60, 1))\n"
        "    SendSysexExternal($, #F0 01 F7)\n"
        "    SM_SendMidiOut(sm, $)";
    const char* const pluginCalls =
        "    Print(\"parameters \" + GetParameterCount($) + \" \" + GetParameterName($, 0) + \" \" + GetParameterText($, 0))\n"
        "    SetParameter($, 0, GetParameter($, 0))\n"
        "    Print(\"presets \" + GetPresetCount($) + \" \" + GetActivePreset($) + \" \" + GetPresetName($, 0))\n"
        "    Print(\"bypassed \" + IsPluginBypassed($))\n"
        "    ClosePlugin($)";

    // For each block the expected lines are put together from the processor itself, in the order
    // in which the script makes its calls.
    for (const auto& handle : handles)
    {
        auto& processor = block (handle);
        const auto parameters = processor.getParameters();
        const auto parameterCount = juce::String (parameters.size());
        const bool isMidiIn = handle == "keys", isMidiOut = handle == "port";

        juce::StringArray midiIn;

        if (! isMidiIn)
            midiIn.add (processor.getName() + " is not a MidiIn Block");

        // 36 and 12 are the settings made by the fixture and 127 is the untouched upper limit. A
        // variable without a block reads as the full range 0 to 127 with no transposition.
        midiIn.add (isMidiIn ? "range 36 127 12" : "range 0 127 0");
        // A variable that holds no block reports 0 parameters, whatever the real block has.
        midiIn.add ("parameters " + (isMidiIn ? parameterCount : "0"));

        // There are fewer complaints than sending calls in the script, since some of the functions
        // ignore an empty block silently.
        for (int i = 0; i < 7 && ! isMidiIn; ++i)
            midiIn.add ("Midi Plugin does not exist");

        midiIn.add ("done");
        EXPECT_EQ (run (blockScript (handle, "MidiInBlock", midiInCalls)), midiIn) << handle;

        // Here the count is the block's real one for every kind, because a MidiOutBlock variable
        // keeps whatever it names.
        juce::StringArray midiOut { "parameters " + parameterCount };

        // One line for each of the three senders; the last one, from the SysexManager call, has a
        // different wording.
        if (! isMidiOut)
            midiOut.addArray ({ "MidiOut Block does not exist", "MidiOut Block does not exist", "Midi Plugin does not exist" });

        midiOut.add ("done");
        EXPECT_EQ (run (blockScript (handle, "MidiOutBlock", midiOutCalls)), midiOut) << handle;
        // The three messages are note 60 at velocity 1, the sysex from the script and an empty
        // sysex from the SysexManager, which was given no data. For the other blocks the port must
        // stay silent.
        EXPECT_EQ (sent.takeNew(), isMidiOut ? "90 3C 01, F0 01 F7, F0 F7" : "") << handle;

        // Indexing a JUCE array out of range gives a null pointer, so a block without parameters
        // takes the second branch: name and text are empty and only the space between them is
        // left.
        auto* first = parameters[0];
        const auto programs = processor.getNumPrograms();
        // The expected text is built before the script runs. It stays right because the script
        // writes parameter 0 back with the value it has just read.
        const juce::StringArray plugin {
            "parameters " + parameterCount + " " + (first != nullptr ? first->getName (1024) + " " + first->getCurrentValueAsText() : " "),
            "presets " + juce::String (programs) + " " + juce::String (processor.getCurrentProgram()) + " "
                + (programs > 0 ? processor.getProgramName (0) : ""),
            "bypassed False",
            "done"
        };
        EXPECT_EQ (run (blockScript (handle, "PluginBlock", pluginCalls)), plugin) << handle;
    }

    r.UnloadScript();
}

// Checks effects in place of log lines: one script sends notes, changes a parameter and bypasses a
// block, and the test then looks at the blocks themselves.
TEST_F (RackSpaceScriptBlocks, TheBlockFunctionsActOnTheBlocksTheVariablesName)
{
    const auto logged = run ("var keys : MidiInBlock\nvar port : MidiOutBlock\nvar level : PluginBlock\nvar sus : AutoSustainer\n"
                             "Initialization\n"
                             "    SendNow(keys, MakeNoteMessage(64, 90))\n"
                             "    SendNowRespectingParameters(keys, MakeNoteMessage(48, 90))\n"
                             "    AutoSustainer_SetTarget(sus, keys)\n"
                             "    AutoSustainer_Play(sus, MakeNoteMessage(62, 100))\n"
                             "    SendNowExternal(port, MakeNoteMessage(60, 1))\n"
                             "    SetParameter(level, 0, 0.25)\n"
                             "    SetPluginBypassed(level, True)\n"
                             "End\n");
    // The script prints nothing, so any line here would be a complaint from one of the functions.
    EXPECT_TRUE (logged.isEmpty()) << logged.joinIntoString ("|");

    // Sent now and by the sustainer: as they are; through the block's settings: an octave up.
    const auto output = play (keys, test::noteOn (1, 61, 100));
    juce::StringArray heard;
    heard.addTokens (output, ",", {});
    heard.trim();
    // Sorting makes the comparison independent of the order in which the notes stand in the
    // buffer.
    heard.sort (false);
    // Note 48 sent with the block's settings becomes 60 (3C), and the played 61 becomes 73 (49).
    // Notes 64 (40) and 62 (3E) keep their pitch. Velocity 90 is 5A and 100 is 64.
    EXPECT_EQ (heard.joinIntoString (", "), "90 3C 5A, 90 3E 64, 90 40 5A, 90 49 64");

    EXPECT_EQ (sent.takeNew(), "90 3C 01");
    EXPECT_NEAR (block ("level").getParameters()[0]->getValue(), 0.25f, 1.0e-5f);
    // Bypassing from a script shows up as the processor being suspended.
    EXPECT_TRUE (block ("level").isSuspended());
    r.UnloadScript();
}

// Queues callbacks of two rackspaces and removes one right away, so the removal meets callbacks
// that may be waiting or running. Only those of the removed rackspace may be affected.
TEST_F (RackSpaceScript, DeletingARackspaceWaitsForItsRunningCallbackAndKeepsOthersQueued)
{
    auto& doomed = idleRackSpace();
    auto& other = *manager.getRackSpace (0);

    ASSERT_EQ (compile (other, "On Variation(a : Integer, b : Integer) Print(\"other\") End").status, 2);
    ASSERT_EQ (compile (doomed, "On Activate Print(\"doomed\") End").status, 2);

    doomed.fireActivateCallback();
    other.fireVariationCallback (0, 1);
    manager.removeRackSpace (manager.indexOfRackSpace (&doomed));

    const auto marks = marksAfterDrain();
    // Nothing is said about "doomed", since its callback may run before the removal or be dropped
    // by it.
    EXPECT_TRUE (marks.contains ("other"));
}

// Saves a show in which one of two scripts is broken and loads it under both values of the
// setting. The setting decides about the warning alone; the rest of the outcome must be the same.
TEST_F (RackSpaceScript, AShowWithABrokenScriptLoadsWholeAndSaysWhere)
{
    // The error is in the third line, where "End" is used as a variable name. It follows "var "
    // and so begins at column 5, which is the place that the warning has to give.
    const juce::String broken = "var x : Integer\nvar y : Integer\nvar End";
    buildShow (2);
    manager.getRackSpace (0)->scriptText = "On Activate Print(\"fine\") End";
    manager.getRackSpace (1)->name = "Broken";
    manager.getRackSpace (1)->scriptText = broken;
    ASSERT_TRUE (manager.saveAs (file ("scripts.vux"), false, false, false) == juce::FileBasedDocument::savedOk);

    juce::StringArray titles;
    // The titles name the rackspace and the texts the place of the error, so they are kept apart.
    manager.prompts.showWarning = [&] (const juce::String& title, const juce::String& text) { titles.add (title); warnings.add (text); };

    for (const bool ignoreErrors : { false, true })
    {
        titles.clear();
        warnings.clear();
        log.forget();
        settings().setValue ("VXScript_IgnoreScriptErrorsWhenLoading", ignoreErrors);

        ::testing::internal::CaptureStdout();
        const auto loaded = manager.loadDocument (file ("scripts.vux"));
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
        // The broken script must not cost the show its second rackspace.
        ASSERT_EQ (manager.getNumRackSpaces(), 2);

        if (ignoreErrors)
        {
            EXPECT_TRUE (titles.isEmpty());
        }
        else
        {
            ASSERT_EQ (titles, juce::StringArray ("Script error in rackspace: Broken"));
            EXPECT_TRUE (warnings[0].startsWith ("The script associated with this rackspace has errors and cannot be compiled.")) << warnings[0];
            EXPECT_TRUE (warnings[0].contains ("Line 3, Col 5")) << warnings[0];
        }

        // The rackspaces are fetched from the manager again because loading has replaced the ones
        // built above.
        EXPECT_TRUE (manager.getRackSpace (0)->isRunning());
        EXPECT_FALSE (manager.getRackSpace (1)->isRunning());
        EXPECT_EQ (manager.getRackSpace (1)->scriptText, broken) << "the script is kept for the user to mend";

        // The show's first rackspace starts its script once the show is whole, once.
        EXPECT_EQ (marksAfterDrain(), juce::StringArray ("fine"));
    }

    // The last pass left the setting on, so it is put back here.
    settings().setValue ("VXScript_IgnoreScriptErrorsWhenLoading", false);
    const auto saved = manager.createXml (false);
    // The broken script belongs to the second rackspace, hence the step to the next element of the
    // same name. Saving must write its text unchanged although it never compiled.
    auto* element = saved->getChildByName ("RACKSPACE")->getNextElementWithTagName ("RACKSPACE");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), broken);
}

} // namespace
} // namespace vux
