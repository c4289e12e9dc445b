/*
 * Compiles short scripts through ScriptCompiler and checks what comes back. The refused scripts
 * form a table that one parameterized test feeds row by row to expectCompileError, while the other
 * tests call ScriptCompiler::compile with testPrelude() and look inside the returned Outcome: its
 * message, the entries of its program, and the code words and global scope held by its generator.
 * Warnings are not part of the checks on the Outcome; they are read from captured standard output.
 * The code checks depend on byte offsets, so they must change together with any change to the size
 * of a frame, an instruction or a parameter.
 */
#include "ScriptCompilerTestSupport.h"

#include "script/runtime/Opcode.h"

// Callback blocks: what the compiler refuses and warns about, the entry names under which the
// host finds each block, and the frame a block runs in.

namespace vux::script::test
{
namespace
{

// Each row holds a script, the line and column of the error, and its message. Lines count from 1
// and columns from 0: in "On Variation(a : Integer, b : Double)" the opening takes 13 characters
// and "a : Integer, " another 13, so the faulty b stands at column 26. For numbered MIDI events
// the order of blocks picks the message: a constrained block after an unconstrained one overlaps
// its range, while a second unconstrained one is already defined. Overlap also counts inside one
// block, as in "7, [7..10]".
const CompileErrorCase callbackErrors[] = {
    { "Initialization End\nInitialization End", 2, 0, "Initialization block already defined" },
    { "On Activate End\nOn Activate End", 2, 3, "On Activate block already defined" },
    { "On Deactivate End\nOn Deactivate End", 2, 3, "On Deactivate block already defined" },
    { "On Variation(a : Integer, b : Double) End", 1, 26, "Expected ST_Integer type" },
    { "On TimerTick(t : Integer) End", 1, 13, "Expected ST_Double type" },
    { "On TempoChanged(t : Double) End\nOn TempoChanged(u : Double) End", 2, 3, "On TempoChanged block already defined" },
    { "On BeatChanged(a : Integer, b : Integer, c : Integer) Synced End\nOn BeatChanged(x : Integer, y : Integer, z : Integer) Synced End",
      2, 3, "On BeatChanged Synced block already defined" },
    { "On BeatChanged(a : Integer, b : Integer, c : Integer) End\nOn BeatChanged(x : Integer, y : Integer, z : Integer) End",
      2, 3, "On BeatChanged block already defined" },
    { "On WidgetValueChanged(v : Double) From K End", 1, 39, "Widget 'K' not declared" },
    { "var d : Double\nOn WidgetValueChanged(v : Double) From d End", 2, 39, "d'is not a widget type" },
    { "var K : Widget\nOn WidgetValueChanged(v : Double) From K End\nOn WidgetValueChanged(w : Double) From K End", 3, 39,
      "On WidgetValueChanged already defined for this widget" },
    { "On WidgetValueChanged(v : Double) From K End\nvar K : Widget", 1, 39, "Widget 'K' not declared" },
    { "var d : Double\nOn ParameterValueChanged(n : Integer, v : Double) From d End", 2, 55, "d'is not a plugin type" },
    { "var p : PluginBlock\nOn ParameterValueChanged(n : Integer, v : Double) From p End\n"
      "On ParameterValueChanged(m : Integer, w : Double) From p End", 3, 55, "On Change block already defined for this plugin" },
    { "var d : Double\nOn TimePassing(x : Integer, y : Double) From d End", 2, 45, "d'is not a generator type" },
    { "On ParameterValueChanged(v : Double) Matching p End", 1, 3, "Allowed in scriptor plugin only. " },
    { "On OSCMessageReceived(m : Integer) Matching \"/a\" End", 1, 22, "Expected OSCMessage type" },
    { "On OSCMessageReceived(m : OSCMessage) Matching \"/a\" End\nOn OSCMessageReceived(n : OSCMessage) Matching \"/a\" End",
      2, 47, "On OscMessageReceived callback already exists for this OSC address" },
    { "On SystemEvent(v : Integer) Matching TapTempo End", 1, 15, "Arg must be of type Double" },
    { "On SystemEvent(v : Double) Matching PlayheadStateChanged End\nOn SystemEvent(w : Double) Matching PlayheadStateChanged End",
      2, 36, "System callback already defined for this event" },

    // MIDI event blocks
    { "var k : MidiInBlock\nOn NoteEvent(n : NoteMessage) From k End\nOn NoteEvent(n : NoteMessage) Matching 60 From k End",
      3, 39, "Callback range overlaps a previously defined callback range" },
    { "var k : MidiInBlock\nOn NoteEvent(n : NoteMessage) From k End\nOn NoteEvent(m : NoteMessage) From k End", 3, 35,
      "On MidiEvent block already defined for this plugin and event kind" },
    { "var k : MidiInBlock\nOn PitchBendEvent(p : PitchBendMessage) From k End\nOn PitchBendEvent(q : PitchBendMessage) From k End",
      3, 45, "On MidiEvent block already defined for this plugin and event kind" },
    { "On NoteEvent(n : NoteMessage) End", 1, 3, "Allowed in scriptor plugin only. You must define a FROM <blockname>" },
    { "On NoteEvent(n : NoteMessage) From q End", 1, 35, "Plugin 'q' not declared" },
    { "var o : MidiOutBlock\nOn NoteEvent(n : NoteMessage) From o End", 2, 35, "o cannot be used in this context" },
    { "var o : PluginBlock\nOn NoteEvent(n : NoteMessage) From o End", 2, 35, "o cannot be used in this context" },
    { "var k : MidiInBlock\nOn PitchBendEvent(p : PitchBendMessage) Matching 1 From k End", 2, 40, "Constraint not allowed for this event kind" },
    { "var k : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching 128 From k End", 2, 48,
      "Max value must be between 0 and 127" },
    { "var k : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching [100..128] From k End", 2, 48,
      "Max value must be between 0 and 127" },
    { "var k : MidiInBlock\nOn NoteEvent(n : NoteMessage) Matching [10..5] From k End", 2, 40,
      "Invalid range - left value must be lower than right value" },
    { "var k : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching 7, [7..10] From k End", 2, 60,
      "Callback range overlaps a previously defined callback range" },
    { "var k : MidiInBlock\nOn NoteEvent(c : ControlChangeMessage) From k End", 2, 3,
      "Actual type: 'ST_ControlChange' doesn't match event definition: NoteEvent" },
    { "var k : MidiInBlock\nOn NoteOnEvent(c : MidiMessage) From k End", 2, 3,
      "Actual type: 'ST_MidiMessage' doesn't match event definition: NoteOnEvent" },
};

// The fixture holds no state of its own; it only carries the table row into the test through
// GetParam().
class CallbackBlockErrors : public ::testing::TestWithParam<CompileErrorCase> {};

// Each row becomes a separate test, so one wrong message does not hide the results of the rows
// after it.
TEST_P (CallbackBlockErrors, NameTheFaultAndItsPosition)
{
    expectCompileError (GetParam());
}

// ValuesIn takes the length from the array, so a new row in callbackErrors is picked up without a
// change here.
INSTANTIATE_TEST_SUITE_P (Table, CallbackBlockErrors, ::testing::ValuesIn (callbackErrors));

//==============================================================================
/** Compiles and returns what the compile printed (warnings go to standard output). */
juce::String compileCapturingOutput (const juce::String& script, ScriptCompiler::Outcome& outcome)
{
    ::testing::internal::CaptureStdout();
    // The capture must be running before the compile starts, or warnings printed on the way would
    // be lost to the check. The outcome goes out through the reference because callers need both
    // it and the text.
    outcome = ScriptCompiler::compile (testPrelude(), script);
    // Fetching the text also ends the capture. GoogleTest allows one capture of standard output at
    // a time, so each start needs this matching end before the next call.
    return juce::String (::testing::internal::GetCapturedStdout());
}

// Gives the names in sorted order, so that tests compare which entries exist and not the order in
// which the compiler added them.
juce::StringArray entryNames (const ScriptCompiler::Outcome& outcome)
{
    juce::StringArray names;

    for (const auto& entry : outcome.program.entries)
        names.add (entry.name);

    // The argument turns off case folding. A list compared with this result has to be sorted with
    // the same setting, since names such as "K_widgetChange" and "g_timePassing" change places
    // otherwise.
    names.sort (false);
    return names;
}

// The first block claims note 60 alone, so the second stays useful for the other notes and the
// compile succeeds. The reverse order is an error and stands in the table above.
TEST (CallbackBlocks, AConstrainedBlockBeforeTheUnconstrainedOneLeavesItTheRestWithAWarning)
{
    ScriptCompiler::Outcome outcome;
    const auto output = compileCapturingOutput ("var k : MidiInBlock\n"
                                                "On NoteEvent(n : NoteMessage) Matching 60 From k End\n"
                                                "On NoteEvent(n : NoteMessage) From k End",
                                                outcome);

    ASSERT_TRUE (outcome.compiled) << outcome.message;
    // The whole output is compared, including the line break, so a second warning would fail the
    // test as well. Column 3 is the event name after "On ".
    EXPECT_EQ (output, "Warning: Line 3, Col 3: This callback will only be triggered for some events\n");
    // The claimed number is part of the entry name, which is what keeps the two blocks for the
    // same event and plugin apart.
    EXPECT_TRUE (entryNames (outcome).contains ("$k_NoteEvent%s_60"));
    EXPECT_TRUE (entryNames (outcome).contains ("$k_NoteEvent"));
}

// An empty warning means that the compile must print nothing. The range [0..127] claims every
// number a block may ask for, which leaves none to the unconstrained block after it.
TEST (CallbackBlocks, WarningsTellWhichUnconstrainedBlocksRunForFewOrNoEvents)
{
    struct Case { const char* script; const char* warning; };
    const Case cases[] = {
        { "var k : MidiInBlock\nOn NoteOnEvent(n : NoteMessage) From k End", "" },
        { "var k : MidiInBlock\nOn ControlChangeEvent(c : ControlChangeMessage) Matching [0..127] From k End\n"
          "On ControlChangeEvent(c : ControlChangeMessage) From k End", "This callback will never be triggered" },
        { "var k : MidiInBlock\nOn NoteEvent(n : NoteMessage) From k End\nOn NoteEvent(m : NoteMessage) From k End",
          "This callback will never be triggered" },
        // Kinds without numbers claim nothing, so they never warn.
        { "var k : MidiInBlock\nOn PitchBendEvent(p : PitchBendMessage) From k End\nOn MidiEvent(m : MidiMessage) From k End", "" },
        // Each block and each kind claims on its own.
        { "var k, j : MidiInBlock\nOn NoteOnEvent(n : NoteMessage) From k End\nOn NoteEvent(n : NoteMessage) From k End\n"
          "On NoteOnEvent(n : NoteMessage) From j End", "" },
    };

    for (const auto& c : cases)
    {
        // Whether the script compiled is deliberately not asserted: the script with two
        // unconstrained NoteEvent blocks is also in the error table, and its warning is printed
        // although the compile is refused.
        ScriptCompiler::Outcome outcome;
        const auto output = compileCapturingOutput (c.script, outcome);
        EXPECT_EQ (output.fromFirstOccurrenceOf (": ", false, false).fromFirstOccurrenceOf (": ", false, false).trim(),
                   juce::String (c.warning)) << c.script;
    }
}

// One script holds a block of each tested kind, so the list below also shows that their names do
// not collide with one another.
TEST (CallbackBlocks, EachBlockIsEnteredUnderItsEntryName)
{
    // The four variables come first because a From clause can only name something declared
    // earlier. K and k are different names here, one a widget and one a MIDI input.
    const auto outcome = ScriptCompiler::compile (testPrelude(),
        "var K : Widget\nvar p : PluginBlock\nvar g : Ramp\nvar k : MidiInBlock\n"
        "Initialization End\n"
        "On Activate End\nOn Deactivate End\nOn Variation(a : Integer, b : Integer) End\n"
        "On WidgetValueChanged(v : Double) From K End\n"
        "On ParameterValueChanged(n : Integer, v : Double) From p End\n"
        "On TimePassing(x : Integer, y : Double) From g End\n"
        "On TimerTick(t : Double) End\nOn TempoChanged(t : Double) End\n"
        "On BeatChanged(a : Integer, b : Integer, c : Integer) End\n"
        "On BeatChanged(a : Integer, b : Integer, c : Integer) Synced End\n"
        "On OSCMessageReceived(m : OSCMessage) Matching \"/foo/bar\" End\n"
        "On OSCMessageReceived(m : OSCMessage) Matching \"/foo/baz\" End\n"
        "On SystemEvent(v : Double) Matching PlayheadStateChanged End\n"
        "On SystemEvent(v : Double) Matching TapTempo End\n"
        "On NoteOnEvent(n : NoteMessage) Matching [C3..D3], 0x7F From k End\n"
        "On ControlChangeEvent(c : ControlChangeMessage) Matching 1, 2 From k End\n"
        "On MidiEvent(m : MidiMessage) From k End\n");

    ASSERT_TRUE (outcome.compiled) << outcome.message;

    // The lists must match exactly, so an unexpected entry fails too. $sysinit and $sysclean are
    // in the program although the script has no block for them. Ranges are written out number by
    // number: C3 is 60, D3 is 62 and 0x7F is 127, so "[C3..D3], 0x7F" ends in "_60_61_62_127".
    juce::StringArray expected { "$activate", "$beatchanged", "$beatchangedsynced", "$deactivate", "$initialization",
                                 "$sysclean", "$sysinit", "$tempochanged", "$timertick", "$variation",
                                 "K_widgetChange", "p_pluginParameterChange", "g_timePassing",
                                 "OscMessageReceived$/foo/bar", "OscMessageReceived$/foo/baz",
                                 "$$sysEvent_Playhead", "$$sysEvent_Tap",
                                 "$k_NoteOnEvent%s_60_61_62_127", "$k_ControlChangeEvent%s_1_2", "$k_MidiMessageEvent" };
    expected.sort (false);
    EXPECT_EQ (entryNames (outcome), expected);

    // The symbols keep the "$" their entry names drop, so duplicates are still caught.
    EXPECT_NE (outcome.generator->getGlobalScope()->Find ("$K_widgetChange"), nullptr);
    // The same rule holds for an OSC block, whose symbol includes the address. Two blocks for
    // different addresses therefore live side by side, and two for the same address clash.
    EXPECT_NE (outcome.generator->getGlobalScope()->Find ("$OscMessageReceived$/foo/bar"), nullptr);
}

// The three blocks cover the layouts of interest: neither parameters nor locals, a parameter
// together with a local, and several parameters in a row.
TEST (CallbackBlocks, ABlockRunsInAFrameOfItsLocalsWithItsParametersBelowTheLinkage)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), "On Activate End\n"
                                                                 "On TimerTick(t : Double) Var i : Integer i = 1 End\n"
                                                                 "On BeatChanged(bar : Integer, beat : Integer, tick : Integer) End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;
    const auto& code = outcome.generator->getCode();

    // The first element of the program starts at 0: Enter 0, Leave 0, Stop.
    int activate = -1;
    // The variable starts at -1, so a lookup that finds nothing and writes nothing cannot pass for
    // the expected address 0.
    code.GetFunctionAddress ("$activate", activate);
    EXPECT_EQ (activate, 0);
    // Addresses count bytes and a word takes four, so an operand lies 4 after its opcode.
    EXPECT_EQ (code.getWord (0), op::Enter);
    EXPECT_EQ (code.getWord (4), 0);
    EXPECT_EQ (code.getWord (8), op::Leave);
    EXPECT_EQ (code.getWord (12), 0);
    EXPECT_EQ (code.getWord (16), op::Stop);

    // Locals count in Enter and Leave, parameters do not.
    int tick = -1;
    code.GetFunctionAddress ("$timertick", tick);
    // The block before it takes five words, Enter 0, Leave 0 and Stop, which is 5 * 4 = 20 bytes.
    EXPECT_EQ (tick, 20);
    EXPECT_EQ (code.getWord (tick), op::Enter);
    // The Integer local i accounts for these 4 bytes. Had the Double parameter been counted, the
    // operand would be 12.
    EXPECT_EQ (code.getWord (tick + 4), 4);

    auto* global = outcome.generator->getGlobalScope();
    // Looks up a parameter's address, relative to the frame pointer, in the scope that belongs to
    // the block's symbol. Both names must exist, since the results of Find are used directly.
    auto parameterAddress = [global] (const char* block, const char* parameter)
    {
        return global->Find (block)->parameterScope->Find (parameter)->address;
    };

    // The linkage takes the 8 bytes right below the frame pointer. A Double needs 8 more, so t
    // begins at -(8 + 8) = -16.
    EXPECT_EQ (parameterAddress ("$timertick", "t"), -16);
    // Three Integers take 12 bytes, so the first begins at -(8 + 12) = -20 and the next ones
    // follow 4 bytes apart. The first parameter lies lowest, which must agree with the order in
    // which the engine pushes the values.
    EXPECT_EQ (parameterAddress ("$beatchanged", "bar"), -20);
    EXPECT_EQ (parameterAddress ("$beatchanged", "beat"), -16);
    EXPECT_EQ (parameterAddress ("$beatchanged", "tick"), -12);
}

// If var made these parameters references, their slots would hold addresses and the offsets would
// differ from those of plain parameters.
TEST (CallbackBlocks, AParameterWrittenWithVarIsTakenAsAnyOther)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), "var k : MidiInBlock\n"
                                                                 "On TimerTick(var t : Double) End\n"
                                                                 "On NoteEvent(var n : NoteMessage) From k End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    auto* global = outcome.generator->getGlobalScope();
    EXPECT_EQ (global->Find ("$timertick")->parameterScope->Find ("t")->address, -16);
    // A message parameter fills 24 bytes above the 8 of linkage, so its slot begins at -(8 + 24) =
    // -32.
    EXPECT_EQ (global->Find ("$k_NoteEvent")->parameterScope->Find ("n")->address, -32);
}

TEST (CallbackBlocks, BlocksCompileInOnePassAndTheNextCompileStartsWithFreeNumbers)
{
    // The claims of one compile never reach the next one.
    const juce::String script ("var k : MidiInBlock\nOn NoteEvent(n : NoteMessage) Matching 60 From k End");
    // The same script is compiled twice on purpose. If the claim on note 60 outlived the first
    // compile, the second would be refused for an overlapping range.
    EXPECT_TRUE (ScriptCompiler::compile (testPrelude(), script).compiled);
    EXPECT_TRUE (ScriptCompiler::compile (testPrelude(), script).compiled);

    // A range of one number is valid, and hexadecimal numbers are read as such.
    EXPECT_TRUE (ScriptCompiler::compile (testPrelude(), "var k : MidiInBlock\n"
                                                         "On PolyTouchEvent(p : PolyTouchMessage) Matching [64..64], 0x7F From k End").compiled);
}

} // namespace
} // namespace vux::script::test
