/*
 * Checks how a problem inside a built-in function affects the callback that called it. The fixture
 * compiles a two-callback script around the statements under test, connects it to the MIDI
 * dispatcher, and plays notes while the callback thread is held, so that one callback is certain
 * to be queued behind another. Each callback leaves notes in ScriptNotes, a store shared by the
 * process, and the tests compare those notes and the captured log with what they expect. start()
 * must come before play(), which depends on the compiled script and the registered callbacks.
 */
#include "LibraryMidiFiles.h"
#include "LibraryTestSupport.h"

#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/MidiEventScriptCallbackSystem.h"

// What a built-in's problem does to the script: an error it throws ends the running callback
// and drops the callbacks queued behind it while later events run normally; a problem it logs
// lets the callback go on.

namespace vux::test
{
namespace
{

// Occupies the callback thread. Both events latch, so a signal sent before the other side waits is
// not lost.
struct BuiltinErrorGate
{
    static void run (void* context)
    {
        auto* gate = static_cast<BuiltinErrorGate*> (context);
        gate->entered.signal();
        // The time limit frees the thread even if play() never opens the gate.
        gate->open.wait (20000);
    }

    juce::WaitableEvent entered, open;
};

class BuiltinErrors : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
protected:
    // Returns void because ASSERT_EQ can only be used in a void function.
    void start (const juce::String& statements)
    {
        ScriptNotes::get().clear();
        // The block has to exist before the compile, which binds "keys" by name. "gone" gets no
        // block, and the SendNow row relies on that.
        host.addBlock ("keys", true);
        const auto result = host.compile ("var keys : MidiInBlock\nvar a : Integer Array\nvar seq : MidiSequence\nvar sm : SysexManager\n"
                                          "var r : Integer\nvar ev : MidiMessage Array\nvar gone : MidiInBlock\nvar notIn : MidiInBlock\n"
                                          "On NoteOnEvent(n : NoteMessage) Matching 60 From keys Note(\"before\") " + statements + " Note(\"after\") End\n"
                                          "On NoteOnEvent(n : NoteMessage) Matching 61 From keys Note(\"next\") End\n");
        ASSERT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;

        dispatch.setEngine (&host.getEngine());
        dispatch.setBlockSwitches (&switches);
        dispatch.registerScriptCallbacks ("keys");
        log.forget(); // "notIn" names a MIDI OUT block, which its binding logged
    }

    /** Sends the note while the callback thread is held, so that the next one queues behind it. */
    juce::StringArray play (std::initializer_list<int> heldNotes, std::initializer_list<int> laterNotes)
    {
        BuiltinErrorGate gate;
        scheduler.scheduleClosure (BuiltinErrorGate::run, &gate);
        EXPECT_TRUE (gate.entered.wait (10000));

        for (int note : heldNotes)
            dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));

        gate.open.signal();
        flush();

        for (int note : laterNotes)
            dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));

        flush();
        auto notes = ScriptNotes::get().getLines();
        ScriptNotes::get().clear();
        return notes;
    }

    // Waits until the callback thread has reached a closure scheduled after the earlier work. A
    // stuck thread fails the expectation after 10 seconds instead of hanging the run.
    void flush()
    {
        juce::WaitableEvent done;
        scheduler.scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        EXPECT_TRUE (done.wait (10000));
    }

    CapturingLogSink log;
    // Declared before host, which is built on it, and before dispatch, which points into host, so
    // that destruction runs in the opposite order.
    ScriptCallbackScheduler scheduler { 1024 };
    LibraryScriptHost host { scheduler };
    MidiBlockSwitches switches;
    MidiEventScriptCallbackSystem dispatch;
};

TEST_P (BuiltinErrors, AThrownErrorEndsItsCallbackAndDropsTheQueueButNotLaterEvents)
{
    const auto [statements, message] = GetParam();
    const juce::TemporaryFile file (".mid");
    writeThreeTrackFile (file.getFile());
    start (juce::String (statements).replace ("$FILE", file.getFile().getFullPathName()));

    // Note 60 writes "before" and throws, so "after" is missing. The held 61 is dropped with the
    // queue, and the one "next" comes from the later 61.
    EXPECT_EQ (play ({ 60, 61 }, { 61 }), juce::StringArray ({ "before", "next" }));
    EXPECT_TRUE (log.getLines().contains (message)) << log.getLines().joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Thrown, BuiltinErrors, ::testing::Values (
    std::pair ("RemoveLast(a)", "Array has no elements"),
    std::pair ("r = iMax(a)", "Array has no elements"),
    std::pair ("r = MidiSequence_LoadMidiFile(seq, \"$FILE\") ev = MidiSequence_GetCurrentEvents(seq, -1)",
               "VXScript System Function Exception: MidiSequence_GetCurrentEvents. Invalid track number: -1"),
    std::pair ("SendNow(gone, MakeNoteMessage(60, 1))",
               "VXScript System Function Exception: Attempt to access plugin that is either missing or not enabled for VXScript"),
    std::pair ("r = MidiSequence_LoadMidiFile(seq, \"/no/such/file.mid\")",
               "VXScript System Function Exception: MidiSequence_LoadMidiFile. File not found: /no/such/file.mid")));

// Shares the parameterised fixture but has no parameter, so it must not call GetParam().
TEST_F (BuiltinErrors, ALoggedProblemLetsTheCallbackGoOn)
{
    start ("SM_CreateSysexFromString(sm, \"F0 80 F7\") SendNow(notIn, MakeNoteMessage(60, 1)) Sort(a, True)");

    EXPECT_EQ (play ({ 60, 61 }, { 61 }), juce::StringArray ({ "before", "after", "next", "next" }));
    // Three calls leave two lines: sorting the empty array logs nothing.
    EXPECT_EQ (log.getLines(), juce::StringArray ({ "Invalid sysex message in string: 'F0 80 F7'", "Midi Plugin does not exist" }));
}

} // namespace
} // namespace vux::test
