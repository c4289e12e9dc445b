// The rackspace as the host of its script: binding blocks and widgets by handle, the
// callbacks the rackspace fires itself, MIDI callbacks of its MIDI In blocks, rebinding when
// handles and script flags change, and blocks or widgets that go while a script names them.
#include "../document/ShowFixture.h"
#include "../internal/midi/MidiBlockTestSupport.h"
#include "../script/ScriptHostTestSupport.h"

#include "document/RackSpacePlayHead.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "script/runtime/ScriptBoundWidget.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/VXSDynamicArray.h"
#include "support/MessageLoop.h"

namespace vux
{
namespace
{
// The tests share one pattern: compile a script, do something to the rackspace, then compare what
// the script printed. Callbacks run from the scheduler's queue and not within the call that fires
// them, so the log may only be read after a drain.
struct RackSpaceScript : test::ShowFixture
{
    ~RackSpaceScript() override
    {
        // Runs before log and compileLog are destroyed, so the rackspaces and their scripts are
        // gone while the log still exists.
        manager.removeAllRackSpaces (true);
    }

    /** Waits until every callback queued so far has run. */
    static void drain()
    {
        // The closure joins the same queue behind the callbacks already there, so its signal means
        // they are done. The event lives on this stack frame, which is why the function waits for
        // it here.
        juce::WaitableEvent done;
        ScriptCallbackScheduler::getInstance()->scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        ASSERT_TRUE (done.wait (10000));
    }

    /** What the scripts printed, once every callback queued so far has run. */
    juce::StringArray marksAfterDrain()
    {
        // Reading does not empty the log: marks pile up over several calls until forget() or the
        // next compile.
        drain();
        return log.getLines();
    }

    /** Compiles and starts the script; what it logged meanwhile is kept in compileLog, and
        the log starts empty for what follows. */
    ScriptCompileResult compile (RackSpace& r, const juce::String& script)
    {
        r.scriptText = script;
        log.forget();
        ::testing::internal::CaptureStdout();
        auto result = r.CompileAndRun();
        ::testing::internal::GetCapturedStdout();
        // Comes before the log is taken, so that what the script prints as it starts ends up in
        // compileLog and not among the marks of the test's first action.
        drain();
        compileLog = log.takeLines();
        return result;
    }

    /** A rackspace that is not playing, so that the test runs its MIDI In block itself. */
    RackSpace& idleRackSpace()
    {
        // The name appears in the compiler's messages that the tests compare.
        auto& r = *manager.getRackSpace (manager.createNewRackSpace (true));
        r.name = "RS1";
        return r;
    }

    // Gives the rackspace's own MIDI In block a handle and script access, both of which a script
    // needs to bind to it. Nothing else prepares the block of an idle rackspace, so it is prepared
    // here, for the 256 samples that play() renders. The graph keeps ownership of the receiver.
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
        // Stamped with the current time in seconds, as JUCE stamps messages from a real device.
        receiver.getCollector().handleIncomingMidiMessage ("dev", message.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
        // No audio channels, only a length: the block is run for its MIDI. An empty result means
        // that nothing was sent on.
        juce::AudioBuffer<float> audio (0, 256);
        juce::MidiBuffer midi;
        receiver.processBlock (audio, midi);
        return test::hexOf (midi);
    }

    test::CapturingLogSink log;
    juce::StringArray compileLog;
};

TEST_F (RackSpaceScript, BlocksAndWidgetsAreFoundByTheirHandles)
{
    auto& r = idleRackSpace();
    midiIn (r, "keys");
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);
    test::addWidget (r).setWidgetHandle ("Vol");

    // A missing plug-in block fails the compilation (status 1), while a missing widget or a block
    // of the wrong kind still compiles (status 2) and is only logged. A null logged text means the
    // log is not checked.
    const struct { const char* script; int status; const char* message; const char* logged; } cases[] = {
        { "var keys : MidiInBlock\nvar level : PluginBlock\nvar Vol : Widget", 2, "Compilation successful.", nullptr },
        { "var Synth : PluginBlock", 1, "Plugin 'Synth' not found in rackspace 'RS1'", nullptr },
        { "var level : MidiInBlock", 2, "Compilation successful.", "is not a MidiIn Block" },
        { "var K : Widget", 2, "Compilation successful.",
          "The widget 'K' is declared in a script but does not exist in the rackspace called 'RS1'" },
    };

    for (const auto& c : cases)
    {
        const auto result = compile (r, c.script);
        EXPECT_EQ (result.status, c.status) << c.script;
        EXPECT_TRUE (result.message.contains (c.message)) << c.script << ": " << result.message;

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (compileLog.joinIntoString ("\n").contains (c.logged)) << c.script;
        }
    }

    // The block still exists under its handle, so the message differs from the one for an unknown
    // plug-in.
    r.setNodeScriptEnabled (gainId, false);
    EXPECT_EQ (compile (r, "var level : PluginBlock").message, "Plugin 'level' in rackspace 'RS1' is not VXScript enabled");

    // The gain block has lost its script access by now, so only the MIDI In block and the widget
    // are listed, the block first.
    const auto handles = r.getScriptEnabledNodeHandles();
    ASSERT_EQ (handles.size(), 2);
    EXPECT_EQ (handles[0], std::make_pair (juce::String ("keys"), 13));
    EXPECT_EQ (handles[1], std::make_pair (juce::String ("Vol"), 17));
}

TEST_F (RackSpaceScript, TheRackspaceFiresItsOwnCallbacks)
{
    ASSERT_TRUE (deviceOpen);
    auto& r = *manager.getRackSpace (0);
    r.addVariation ("Verse");

    const auto result = compile (r, "On Activate Print(\"activate\") End\n"
                                    "On Deactivate Print(\"deactivate\") End\n"
                                    "On Variation(a : Integer, b : Integer) Print(\"variation \" + b) End\n"
                                    "On TempoChanged(t : Double) Print(\"tempo \" + t) End\n"
                                    "On SystemEvent(v : Double) Matching PlayheadStateChanged Print(\"playhead \" + v) End\n"
                                    "On BeatChanged(bar : Integer, beat : Integer, tick : Integer) Print(\"beat \" + beat) End\n");
    ASSERT_EQ (result.status, 2) << result.message;

    // Variation 0 is selected twice but must give one mark; the script prints its second argument,
    // here the variation selected.
    r.selectVariation (0, false, false);
    r.selectVariation (0, false, false);   // the same variation again calls nothing
    // The second argument is false, so the script stays loaded and its Deactivate block can run.
    // The end of this test passes true.
    r.deactivate (true, false);
    r.activate();
    manager.setTempo (133.0);
    // The script has a block for this event, so the call only reports 1.0 to it and the transport
    // itself stays where it is.
    manager.enablePlayhead (true, false);

    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "variation 0|deactivate|activate|tempo 133.0|playhead 1.0");
    EXPECT_FALSE (manager.getPlayHead().isPlaying()) << "a script that handles the play head decides";

    r.fireBeatChangedCallback (3);
    // The log was not emptied since the last check, so the earlier marks come first and only the
    // beat is new.
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "variation 0|deactivate|activate|tempo 133.0|playhead 1.0|beat 3");

    // A script without those blocks leaves every address empty, and the transport moves.
    log.forget();
    ASSERT_EQ (compile (r, "On Variation(a : Integer, b : Integer) Print(\"v\") End").status, 2);
    // An address of -1 means that the program has no such block; a block that exists has an
    // address of 0 or more.
    EXPECT_EQ (r.getScriptCallbackAddress (RackSpace::ScriptCallback::activate), -1);
    EXPECT_GE (r.getScriptCallbackAddress (RackSpace::ScriptCallback::variation), 0);
    r.activate();
    manager.enablePlayhead (true, false);
    EXPECT_TRUE (manager.getPlayHead().isPlaying());
    // Stops the transport again, so the rest of the test does not run with the play head moving.
    manager.enablePlayhead (false, true);

    // Stopping the script on deactivation unloads it first: no "$deactivate".
    ASSERT_EQ (compile (r, "On Deactivate Print(\"deactivate\") End").status, 2);
    r.deactivate (true, true);
    EXPECT_TRUE (marksAfterDrain().isEmpty());
    EXPECT_FALSE (r.isRunning());
    r.activate();
}

TEST_F (RackSpaceScript, WidgetCallbacksRunWhenTheWidgetMoves)
{
    auto& r = *manager.getRackSpace (0);
    auto& vol = test::addWidget (r);
    vol.setWidgetHandle ("Vol");

    ASSERT_EQ (compile (r, "var Vol : Widget\nOn WidgetValueChanged(v : Double) From Vol Print(\"vol \" + v) End").status, 2);
    // The values used here are exact in binary, so they print without rounding digits.
    vol.setWidgetValue ({}, 0.5f);
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "vol 0.5");

    // The callback follows the widget's handle: renamed, the widget has none; named back, it
    // runs again.
    ASSERT_TRUE (vol.setWidgetHandle ("Other"));
    EXPECT_EQ (vol.getScriptCallbackAddress(), -1);
    ASSERT_TRUE (vol.setWidgetHandle ("Vol"));
    EXPECT_GE (vol.getScriptCallbackAddress(), 0);
    // Removes the "vol 0.5" of the first move, which would otherwise come before the new mark.
    log.forget();
    vol.setWidgetValue ({}, 0.75f);
    EXPECT_EQ (marksAfterDrain().joinIntoString ("|"), "vol 0.75");

    // Unloading unbinds the widget.
    log.forget();
    r.UnloadScript();
    EXPECT_EQ (vol.getScriptCallbackAddress(), -1);
    vol.setWidgetValue ({}, 0.25f);
    EXPECT_TRUE (marksAfterDrain().isEmpty());
}

TEST_F (RackSpaceScript, TheWidgetFunctionsReachThePanelsWidgets)
{
    auto& r = *manager.getRackSpace (0);
    auto& knob = test::addWidget (r);
    ASSERT_TRUE (knob.setWidgetHandle ("Pot"));
    // Set before compiling, because Initialization reads the value while the script starts.
    knob.setWidgetValue ({}, 0.25f);

    // The variable holds the widget as the functions read it: its name and value come back,
    // and a value set by the script reaches the widget.
    const auto result = compile (r, "var Pot : Widget\n"
                                    "Initialization\n"
                                    "  Print(GetWidgetScriptName(Pot) + \" \" + GetWidgetValue(Pot))\n"
                                    "  SetWidgetValue(Pot, 0.75)\n"
                                    "End\n");
    ASSERT_EQ (result.status, 2) << result.message;
    // Initialization runs inside compile(), so its output is in compileLog and not in the log.
    EXPECT_EQ (compileLog.joinIntoString ("|"), "Pot 0.25");
    // The value set by the script need not have reached the widget when compile() returns, so
    // messages are dispatched until it shows, for at most ten seconds.
    EXPECT_TRUE (test::dispatchUntil ([&] { return knob.getValue() == 0.75f; }, 10000)) << knob.getValue();
    r.UnloadScript();
}

TEST_F (RackSpaceScript, TheMidiInBlockHandsClaimedMessagesToTheScript)
{
    auto& r = idleRackSpace();
    auto& keys = midiIn (r, "keys");

    ASSERT_EQ (compile (r, "var keys : MidiInBlock\n"
                           "On NoteOnEvent(m : NoteMessage) Matching C3 From keys Print(\"claimed\") End\n"
                           "On ControlChangeEvent(m : ControlChangeMessage) From keys Print(\"cc\") End").status, 2);

    // Note 60 is the script's C3: the callback claims it and nothing leaves the block.
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "");
    // Note 62 does not match C3 and passes unchanged: 90 is a note-on on channel 1, 3E is 62 and
    // 64 is the velocity 100.
    EXPECT_EQ (play (keys, test::noteOn (1, 62, 100)), "90 3E 64");
    // The controller callback has no Matching part, so it claims any controller from this block.
    EXPECT_EQ (play (keys, test::controller (1, 7, 10)), "");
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
    // The script leaves note 62 alone, as the second message above showed, so here only the switch
    // can have stopped it.
    EXPECT_EQ (play (keys, test::noteOn (1, 62, 100)), "");

    // Unloading gives every message back to the graph.
    keys.setParameterValue (MIDIMessageReceiver::firstBlockSwitchParameter, 0.0f);
    r.UnloadScript();
    EXPECT_EQ (play (keys, test::noteOn (1, 60, 100)), "90 3C 64");
}

TEST_F (RackSpaceScript, AScriptMidiObjectSendsIntoTheBlock)
{
    auto& r = idleRackSpace();
    auto& keys = midiIn (r, "keys");

    ASSERT_EQ (compile (r, "var keys : MidiInBlock").status, 2);
    // The script's only variable lies at the start of its globals, so the pointer stored there is
    // the one a script would send through.
    auto* target = test::readPointer<ScriptMidiTarget> (r.getEngine(), r.getEngine().getGlobalBase());
    // Compared as the base class the slot holds, since the address of a base part may differ from
    // that of the whole object.
    ASSERT_EQ (target, static_cast<ScriptMidiTarget*> (&keys));

    // The message waits in the block and comes out with the next one rendered: note 64 at velocity
    // 90 is 90 40 5A. Both notes are looked for separately, so their order is left open.
    target->send (test::noteOn (1, 64, 90), false);
    const auto output = play (keys, test::noteOn (1, 62, 100));
    EXPECT_TRUE (output.contains ("90 40 5A")) << output;
    EXPECT_TRUE (output.contains ("90 3E 64")) << output;
}

TEST_F (RackSpaceScript, ReferencesToRemovedWidgetsAndBlocksAreEmptied)
{
    auto& r = idleRackSpace();
    auto& vol = test::addWidget (r);
    vol.setWidgetHandle ("Vol");
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);

    ASSERT_EQ (compile (r, "var Vol : Widget\nvar level : PluginBlock").status, 2);
    auto& engine = r.getEngine();
    // Variables lie in the order of their declaration and a reference takes 8 bytes, so Vol is at
    // the start and level 8 bytes further on. Changing the script's declarations moves these
    // slots.
    const auto widgetSlot = engine.getGlobalBase();
    const auto blockSlot = engine.getGlobalBase() + 8;
    ASSERT_EQ (test::readPointer (engine, widgetSlot), static_cast<void*> (static_cast<ScriptBoundWidget*> (&vol)));
    ASSERT_EQ (test::readPointer (engine, blockSlot), static_cast<void*> (r.getGraph().getNodeForId (gainId)->getProcessor()));

    // From here on vol refers to a deleted widget. Only its own slot may be emptied; the block's
    // reference next to it has to survive.
    r.getPanel().deleteWidget (&vol);
    EXPECT_EQ (test::readPointer (engine, widgetSlot), nullptr);
    EXPECT_NE (test::readPointer (engine, blockSlot), nullptr);

    // An array of widgets the program keeps is emptied of the widget as well.
    auto& knob = test::addWidget (r);
    knob.setWidgetHandle ("Pot");
    // The same widget is put in twice, so emptying just the first match would leave a dangling
    // second reference.
    const auto withArray = compile (r, "var Pot : Widget\nvar knobs : Widget Array\nInitialization knobs = [Pot, Pot] End");
    ASSERT_EQ (withArray.status, 2) << withArray.message;
    auto* knobs = test::readPointer<VXSDynamicArray> (engine, engine.getGlobalBase() + 8);
    ASSERT_NE (knobs, nullptr);
    ASSERT_EQ (knobs->count, 2);
    ASSERT_EQ (knobs->getReference (1), static_cast<void*> (static_cast<ScriptBoundWidget*> (&knob)));
    r.getPanel().deleteWidget (&knob);
    EXPECT_EQ (knobs->getReference (0), nullptr);
    EXPECT_EQ (knobs->getReference (1), nullptr);

    // The array script had its array at the second slot, so the first script is compiled again to
    // put level back there. Vol no longer exists, which is logged but does not fail the
    // compilation.
    ASSERT_EQ (compile (r, "var Vol : Widget\nvar level : PluginBlock").status, 2);

    r.removeNode (gainId);
    EXPECT_EQ (test::readPointer (engine, blockSlot), nullptr);
}

TEST_F (RackSpaceScript, ParameterChangesOfAScriptedBlockReachItsCallback)
{
    auto& r = idleRackSpace();
    const auto gainId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo))->nodeId;
    r.setNodeHandleName (gainId, "level");
    r.setNodeScriptEnabled (gainId, true);
    auto* processor = r.getGraph().getNodeForId (gainId)->getProcessor();
    // Notifies the parameter's listeners, which is how the script hears of a change; a plain
    // setValue would change the value silently.
    auto change = [processor] (float value) { processor->getParameters()[0]->setValueNotifyingHost (value); };

    ASSERT_EQ (compile (r, "var level : PluginBlock\n"
                           "On ParameterValueChanged(n : Integer, v : Double) From level Print(\"param \" + n) End").status, 2);
    ASSERT_NE (r.getScriptParameterListener (processor), nullptr);
    change (0.5f);
    EXPECT_EQ (marksAfterDrain(), juce::StringArray ("param 0"));

    // Script access, handle and program decide, each rebinding that block alone.
    const struct { const char* step; std::function<void()> act; bool bound; } steps[] = {
        { "access taken away", [&] { r.setNodeScriptEnabled (gainId, false); }, false },
        { "access given back", [&] { r.setNodeScriptEnabled (gainId, true); }, true },
        { "renamed",           [&] { r.setNodeHandleName (gainId, "volume"); }, false },
        { "named back",        [&] { r.setNodeHandleName (gainId, "level"); }, true },
        { "script unloaded",   [&] { r.UnloadScript(); }, false },
    };

    // The steps build on each other: each one that unbinds is undone by the next, up to the
    // unloading, so their order matters.
    for (const auto& step : steps)
    {
        step.act();
        log.forget();
        // The value is the same in each round; the listeners are notified all the same, so a
        // missing mark means that the block is unbound.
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

TEST_F (RackSpaceScript, DeletingARackspaceWaitsForItsRunningCallbackAndKeepsOthersQueued)
{
    auto& doomed = idleRackSpace();
    auto& other = *manager.getRackSpace (0);

    ASSERT_EQ (compile (other, "On Variation(a : Integer, b : Integer) Print(\"other\") End").status, 2);
    ASSERT_EQ (compile (doomed, "On Activate Print(\"doomed\") End").status, 2);

    // The doomed rackspace's callback is queued ahead of the other's, so removing the rackspace
    // has to deal with its own entry without dropping the one behind it.
    doomed.fireActivateCallback();
    other.fireVariationCallback (0, 1);
    manager.removeRackSpace (manager.indexOfRackSpace (&doomed));

    const auto marks = marksAfterDrain();
    // Whether "doomed" was printed is not checked, since its callback may or may not have run
    // before the removal. The reference to that rackspace is dead by now.
    EXPECT_TRUE (marks.contains ("other"));
}

TEST_F (RackSpaceScript, AShowWithABrokenScriptLoadsWholeAndSaysWhere)
{
    // The error is in the third line, where End stands in place of a name. The four characters of
    // "var " put it at column 5, the position the warning has to give.
    const juce::String broken = "var x : Integer\nvar y : Integer\nvar End";
    buildShow (2);
    manager.getRackSpace (0)->scriptText = "On Activate Print(\"fine\") End";
    manager.getRackSpace (1)->name = "Broken";
    manager.getRackSpace (1)->scriptText = broken;
    ASSERT_TRUE (manager.saveAs (file ("scripts.vux"), false, false, false) == juce::FileBasedDocument::savedOk);

    juce::StringArray titles;
    // Collects the warnings instead of showing them, so the test can count them and no dialog
    // waits for an answer.
    manager.prompts.showWarning = [&] (const juce::String& title, const juce::String& text) { titles.add (title); warnings.add (text); };

    // The same file is loaded under both settings. Only the warning may differ: the show loads
    // whole, the good script runs and the broken one is kept but not started.
    for (const bool ignoreErrors : { false, true })
    {
        titles.clear();
        warnings.clear();
        // Empties the log before loading, so that the single "fine" expected below comes from this
        // load.
        log.forget();
        settings().setValue ("VXScript_IgnoreScriptErrorsWhenLoading", ignoreErrors);

        ::testing::internal::CaptureStdout();
        const auto loaded = manager.loadDocument (file ("scripts.vux"));
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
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

        EXPECT_TRUE (manager.getRackSpace (0)->isRunning());
        EXPECT_FALSE (manager.getRackSpace (1)->isRunning());
        EXPECT_EQ (manager.getRackSpace (1)->scriptText, broken) << "the script is kept for the user to mend";

        // The show's first rackspace starts its script once the show is whole, once.
        EXPECT_EQ (marksAfterDrain(), juce::StringArray ("fine"));
    }

    // The last round left the setting on; it is put back for whatever uses the settings next.
    settings().setValue ("VXScript_IgnoreScriptErrorsWhenLoading", false);
    const auto saved = manager.createXml (false);
    // The broken script belongs to the second rackspace, hence the step past the first element.
    // Its text must be saved unchanged although it never compiled.
    auto* element = saved->getChildByName ("RACKSPACE")->getNextElementWithTagName ("RACKSPACE");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), broken);
}

} // namespace
} // namespace vux
