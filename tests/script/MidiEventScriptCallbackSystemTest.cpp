/*
 * Feeds messages to MidiEventScriptCallbackSystem and checks two things: whether
 * ProcessMidiMessage says the message stopped at the block, and what the chosen callback wrote.
 * DispatchFixture ties a compiled script, the block's switches and a dispatcher together, and its
 * send waits until the queued callbacks have run. One test skips the compiler and binds
 * hand-written function names, and the last one sends from two threads at once. In each setup
 * setEngine comes before registerScriptCallbacks, which binds the names found in that engine.
 */
#include "ScriptHostTestSupport.h"

#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/MidiEventScriptCallbackSystem.h"
#include "script/runtime/Opcode.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXRuntimeException.h"

#include <set>
#include <thread>

// Which script callback, if any, takes a MIDI message that reaches a MIDI IN block: by kind and
// number from the script's compiled blocks, with the block's switches first.

namespace vux::test
{
namespace
{

/** A script compiled and loaded into an engine, with its MIDI blocks bound for the block "keys". */
struct DispatchFixture
{
    // The block is added to the host before the compile, and the script text gets a matching
    // variable in front so that its "From" clauses can name it. Binding comes last because it
    // needs the compiled functions in the engine.
    explicit DispatchFixture (const juce::String& script, const juce::String& blockName = "keys")
        : scheduler (16384), host (scheduler)
    {
        ScriptNotes::get().clear();
        host.addBlock (blockName, true);
        const auto result = host.compile ("var " + blockName + " : MidiInBlock\n" + script);
        EXPECT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;

        dispatch.setEngine (&host.getEngine());
        dispatch.setBlockSwitches (&switches);
        dispatch.registerScriptCallbacks (blockName);
    }

    /** Dispatches the messages, as message objects or as their raw bytes; returns, per message,
        whether it stopped at the block, and the notes the callbacks wrote, once they have run. */
    std::pair<std::vector<bool>, juce::StringArray> send (std::initializer_list<juce::MidiMessage> messages, bool asBytes = false)
    {
        std::vector<bool> consumed;

        for (const auto& m : messages)
            consumed.push_back (asBytes ? dispatch.ProcessMidiMessage (m.getRawData(), m.getRawDataSize())
                                        : dispatch.ProcessMidiMessage (m));

        juce::WaitableEvent done;
        // This closure goes into the same scheduler behind the callbacks, so its signal means they
        // have finished. It captures nothing and receives the event through the void pointer.
        scheduler.scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        EXPECT_TRUE (done.wait (10000));

        auto notes = ScriptNotes::get().getLines();
        ScriptNotes::get().clear();
        return { consumed, notes };
    }

    // The order of these members matters: the host is constructed from the scheduler, and the
    // dispatcher, which holds pointers to the engine and the switches, is destroyed before both.
    ScriptCallbackScheduler scheduler;
    TestScriptHost host;
    MidiBlockSwitches switches;
    MidiEventScriptCallbackSystem dispatch;
};

// Four blocks that overlap on purpose: a note-on for 60 fits the first, the second and the last,
// yet only the most specific one may run.
const char* const noteScript = "On NoteOnEvent(n : NoteMessage) Matching 60, 62 From keys Note(\"on 60 or 62\") End\n"
                               "On NoteOnEvent(n : NoteMessage) From keys Note(\"on\") End\n"
                               "On NoteOffEvent(n : NoteMessage) From keys Note(\"off\") End\n"
                               "On MidiEvent(m : MidiMessage) From keys Note(\"any\") End\n";

TEST (MidiEventDispatch, EachMessageReachesTheOneCallbackThatClaimsIt)
{
    DispatchFixture f (noteScript);
    const uint8_t sysex[] = { 0xF0, 0x43, 0x10, 0xF7 };

    // The same whether the message comes as an object or as the bytes a queue holds.
    for (const auto asBytes : { false, true })
    {
        const auto [consumed, notes] = f.send ({ juce::MidiMessage::noteOn (1, 60, (uint8_t) 100),
                                                 juce::MidiMessage::noteOn (3, 61, (uint8_t) 100),
                                                 juce::MidiMessage::noteOn (1, 62, (uint8_t) 0),  // velocity 0: a note-off
                                                 juce::MidiMessage::noteOff (1, 62),
                                                 juce::MidiMessage (sysex, 4),
                                                 juce::MidiMessage::midiClock(),
                                                 juce::MidiMessage::controllerEvent (1, 7, 100) },
                                               asBytes);

        // Only the sysex passes through, although the script has an any-message block. The other
        // six each produce exactly one line. The note-on for 62 with velocity 0 is treated as a
        // note-off, so it gives "off" even though 62 is in the first block's list.
        EXPECT_EQ (consumed, (std::vector<bool> { true, true, true, true, false, true, true })) << asBytes;
        EXPECT_EQ (notes, juce::StringArray ({ "on 60 or 62", "on", "off", "off", "any", "any" })) << asBytes;
    }
}

TEST (MidiEventDispatch, AMessageMayStopOnlyWhileASwitchIsSetOrACallbackIsBound)
{
    DispatchFixture unbound ("");
    EXPECT_FALSE (unbound.dispatch.mayStopAnyMessage()) << "a script without MIDI blocks and no switch";

    // Each switch is tried alone through a pointer to member and put back to false, so one switch
    // cannot hide the effect of the next.
    for (const auto which : { &MidiBlockSwitches::noteOn, &MidiBlockSwitches::controllers, &MidiBlockSwitches::sustain,
                              &MidiBlockSwitches::polytouch })
    {
        (unbound.switches.*which) = true;
        EXPECT_TRUE (unbound.dispatch.mayStopAnyMessage());
        (unbound.switches.*which) = false;
        EXPECT_FALSE (unbound.dispatch.mayStopAnyMessage());
    }

    // Each kind of name binds: a table's unconstrained and constrained entries and a kind of one entry.
    for (const auto* script : { "On NoteOnEvent(n : NoteMessage) From keys Note(\"on\") End\n",
                                "On ControlChangeEvent(c : ControlChangeMessage) Matching 64 From keys Note(\"pedal\") End\n",
                                "On PitchBendEvent(p : PitchBendMessage) From keys Note(\"bend\") End\n" })
    {
        DispatchFixture bound (script);
        EXPECT_TRUE (bound.dispatch.mayStopAnyMessage()) << script;

        // Binding again, to a script without MIDI blocks, forgets them.
        RuntimeEngine empty;
        bound.dispatch.setEngine (&empty);
        // Binding replaces the earlier bindings instead of adding to them; otherwise addresses
        // from the first script would survive into an engine that lacks them.
        bound.dispatch.registerScriptCallbacks ("keys");
        EXPECT_FALSE (bound.dispatch.mayStopAnyMessage()) << script;
    }
}

TEST (MidiEventDispatch, NotesFallBackToTheNoteBlockThenToTheAnyMessageBlock)
{
    DispatchFixture f ("On NoteEvent(n : NoteMessage) Matching [36..40] From keys Note(\"note\") End\n");

    const auto [consumed, notes] = f.send ({ juce::MidiMessage::noteOn (1, 38, (uint8_t) 90), juce::MidiMessage::noteOff (1, 38),
                                             juce::MidiMessage::noteOn (1, 41, (uint8_t) 90) });
    // Note 38 lies in 36 to 40, and the one note block takes both its on and its off. Note 41 lies
    // outside, and with no any-message block in this script it is let through.
    EXPECT_EQ (consumed, (std::vector<bool> { true, true, false }));
    EXPECT_EQ (notes, juce::StringArray ({ "note", "note" }));
}

TEST (MidiEventDispatch, SwitchesBlockTheirKindBeforeAnyCallback)
{
    DispatchFixture f ("On ControlChangeEvent(c : ControlChangeMessage) Matching 64 From keys Note(\"sustain\") End\n"
                       "On ProgramChangeEvent(p : ProgramChangeMessage) From keys Note(\"program\") End\n"
                       "On MidiEvent(m : MidiMessage) From keys Note(\"any\") End\n");
    f.switches.noteOn = true;
    f.switches.controllers = true;

    const auto [consumed, notes] = f.send ({ juce::MidiMessage::noteOn (1, 60, (uint8_t) 100),
                                             juce::MidiMessage::controllerEvent (1, 64, 127),
                                             juce::MidiMessage::controllerEvent (1, 10, 64),
                                             juce::MidiMessage::programChange (1, 5),
                                             juce::MidiMessage::noteOff (1, 60) });

    EXPECT_EQ (consumed, (std::vector<bool> { true, true, true, true, true }));
    // Five messages stop but only three write a line. The noteOn switch swallows note 60 silently
    // but lets its note-off reach the any-message block. The controllers switch swallows
    // controller 10, while controller 64 still reaches its callback because it has a switch of its
    // own.
    EXPECT_EQ (notes, juce::StringArray ({ "sustain", "program", "any" }));

    f.switches.sustain = true;
    EXPECT_TRUE (f.dispatch.ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 64, 0)));
    // Sending nothing still waits for the scheduler, so an empty result shows that the blocked
    // pedal message queued no callback.
    EXPECT_TRUE (f.send ({}).second.isEmpty());
}

TEST (MidiEventDispatch, ConstrainedBlocksTakeTheirNumbersWhicheverNameComesFirst)
{
    // The name map lists names in its own order; find block names that give both orders.
    std::set<bool> ordersSeen;

    // Tries block names b0, b1 and so on until both orders have turned up, giving up after 40.
    for (int i = 0; i < 40 && ordersSeen.size() < 2; ++i)
    {
        const auto block = "b" + juce::String (i);
        DispatchFixture f ("On NoteOnEvent(n : NoteMessage) Matching 60 From " + block + " Note(\"sixty\") End\n"
                           "On NoteOnEvent(n : NoteMessage) From " + block + " Note(\"other\") End\n",
                           block);

        const auto names = f.host.getEngine().GetFunctionNamesStartingWith ("$" + block + "_NoteOnEvent");
        ASSERT_EQ (names.size(), 2);
        // "%s_" marks the name that carries a number list, so this records whether the constrained
        // block was listed first.
        ordersSeen.insert (names[0].contains ("%s_"));

        const auto [consumed, notes] = f.send ({ juce::MidiMessage::noteOn (1, 60, (uint8_t) 1), juce::MidiMessage::noteOn (1, 61, (uint8_t) 1) });
        EXPECT_EQ (notes, juce::StringArray ({ "sixty", "other" })) << block;
    }

    // If only one order had turned up, the loop would have shown nothing about the other, so that
    // counts as a failure.
    EXPECT_EQ (ordersSeen.size(), 2u);
}

TEST (MidiEventDispatch, NameSuffixesSelectListsAndRanges)
{
    ScriptAssembler a;

    // Each name gets its own entry with a Stop, so the addresses differ and tell which function
    // was bound. The names cover a normal range, a reversed one, a list with a number beyond
    // MIDI's 127, an event name with a stray letter and a range far too wide.
    for (auto* name : { "$k_ControlChangeEvent%r_10_12", "$k_ControlChangeEvent%r_22_20", "$k_ControlChangeEvent%s_1_2_300",
                        "$k_ControlChangeEventX", "$k_PitchBendEvent%s_5", "$k_NoteEvent%r_0_99999",
                        "$k_AfterTouchEvent%r_3_1" })
        a.entry (name).emit (op::Stop);

    RuntimeEngine engine;
    engine.loadProgram (a.build());
    MidiEventScriptCallbackSystem dispatch;
    dispatch.setEngine (&engine);
    dispatch.registerScriptCallbacks ("k");

    auto address = [&engine] (const char* name) { int x = -1; engine.GetFunctionAddress (name, x); return x; };

    for (int n : { 10, 11, 12 })
        EXPECT_EQ (dispatch.getCallbackAddress (7, n), address ("$k_ControlChangeEvent%r_10_12")) << n;

    // 9 and 13 lie just outside the range 10 to 12. 20 to 22 stay unbound because the range 22 to
    // 20 runs backwards. The name ending in X must not act as an unconstrained block either, or it
    // would take all five.
    for (int n : { 9, 13, 20, 21, 22 })
        EXPECT_EQ (dispatch.getCallbackAddress (7, n), -1) << n;

    EXPECT_EQ (dispatch.getCallbackAddress (7, 1), address ("$k_ControlChangeEvent%s_1_2_300"));
    EXPECT_EQ (dispatch.getCallbackAddress (7, 2), address ("$k_ControlChangeEvent%s_1_2_300"));
    // Number 0 is bound although the suffix lists only 5: pitch bend has a single entry, so the
    // list does not narrow it.
    EXPECT_EQ (dispatch.getCallbackAddress (6, 0), address ("$k_PitchBendEvent%s_5"));
    // The upper end 99999 is far beyond the last note, and note 127 is still bound.
    EXPECT_EQ (dispatch.getCallbackAddress (3, 127), address ("$k_NoteEvent%r_0_99999"));

    // A kind with one entry takes any range, even one that runs backwards.
    EXPECT_EQ (dispatch.getCallbackAddress (8, 0), address ("$k_AfterTouchEvent%r_3_1"));

    // Binding a script without MIDI blocks leaves every message to the graph.
    RuntimeEngine empty;
    dispatch.setEngine (&empty);
    dispatch.registerScriptCallbacks ("k");
    EXPECT_EQ (dispatch.getCallbackAddress (7, 10), -1);
    EXPECT_FALSE (dispatch.ProcessMidiMessage (juce::MidiMessage::controllerEvent (1, 10, 1)));
}

/** A test built-in that takes a note message and writes its note number + 12. */
struct TransposedNotes
{
    // One shared instance, because the built-in is registered as a plain static function and has
    // no object of its own to write to.
    static TransposedNotes& get()
    {
        static TransposedNotes notes;
        return notes;
    }

    static void transposed (RuntimeEngine& engine)
    {
        // The argument is the top slot of the script stack, so it starts slotBytes below the stack
        // pointer. The check that follows stops the function from reading below the stack base.
        const int slot = engine.getSP() - ScriptMidiValue::slotBytes;

        if (slot < engine.getStackBase())
            throw VXScriptRuntimeException ("Transposed: no message on the stack");

        // The message is copied out before its slot is released, since the bytes may be gone
        // afterwards. Lowering the stack pointer then removes the argument for the caller.
        const auto message = ScriptMidiValue::toMidiMessage (engine.getMemory() + slot);
        ScriptMidiValue::release (engine.getMemory() + slot);
        engine.setSP (slot);

        auto& notes = get();
        const std::lock_guard<std::mutex> lock (notes.mutex);
        notes.numbers.push_back (message.getNoteNumber() + 12);
    }

    // Returns a copy and leaves the stored numbers in place. The lock is needed because callbacks
    // append from another thread.
    std::vector<int> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return numbers;
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return numbers.size();
    }

    std::mutex mutex;
    std::vector<int> numbers;
};

TEST (MidiEventDispatch, TenThousandNotesFromTwoThreadsReachTheirCallbackInOrder)
{
    struct TransposingHost : TestScriptHost
    {
        using TestScriptHost::TestScriptHost;

        // Adds the built-in in two places: the engine gets the function to call, and the returned
        // text gets the declaration the compiler needs. The name must be the same in both.
        juce::String registerSystemFunctions() override
        {
            getEngine().registerSystemFunction ("Transposed", TransposedNotes::transposed);
            return TestScriptHost::registerSystemFunctions() + "function Transposed(n : NoteMessage) system\n";
        }
    };

    // The capacity of 16384 exceeds the 10000 notes sent, so nothing has to be dropped even if the
    // callbacks lag behind; the count of dropped entries is checked below.
    ScriptCallbackScheduler scheduler (16384);
    TransposingHost host (scheduler);
    host.addBlock ("keys", true);
    ASSERT_EQ (host.compile ("var keys : MidiInBlock\nOn NoteOnEvent(n : NoteMessage) From keys Transposed(n) End").status,
               ScriptCompileResult::compiledAndStarted);

    MidiEventScriptCallbackSystem dispatch;
    dispatch.setEngine (&host.getEngine());
    dispatch.registerScriptCallbacks ("keys");

    // Notes of one thread keep their order; another thread's notes go through at the same time.
    std::thread other ([&dispatch] { for (int i = 0; i < 5000; ++i) dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (2, 100, (uint8_t) 1)); });

    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE (dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (1, i % 88, (uint8_t) 64)));

    other.join();
    ASSERT_TRUE (waitFor ([] { return TransposedNotes::get().size() >= 10000; }));
    EXPECT_EQ (scheduler.getNumDropped(), 0u);

    std::vector<int> mine;
    // The other thread sends only note 100, which arrives as 112. This thread's notes are 0 to 87
    // and arrive as 12 to 99, so leaving out 112 separates the two streams.
    for (int n : TransposedNotes::get().take())
        if (n != 112)
            mine.push_back (n);

    ASSERT_EQ (mine.size(), 5000u);
    // The order shows in the values: i = 100 sent note 12, so position 100 must hold 24.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (mine[(size_t) i], i % 88 + 12) << i;
}

} // namespace
} // namespace vux::test
