/*
 * Runs a table of small scripts, one for each built-in function, and compares what each leaves
 * behind with an expected text. A row supplies declarations and the statements of main(). The
 * parameterised test joins them into a script, compiles it, calls main(), and then reads either a
 * script global or an effect on the host through a C++ function. The suite shares one MIDI file
 * and one set of editor windows, while each row gets a script of its own. A separate test compares
 * the table with the function registry in both directions.
 */
#include "LibraryMidiFiles.h"
#include "LibraryTestSupport.h"

#include "script/runtime/MidiFileManager.h"
#include "script/runtime/ADSR.h"
#include "script/runtime/AutoSustainer.h"
#include "script/runtime/MidiSequence.h"
#include "script/runtime/SysexManager.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/plugin/StandardPluginEditorWindows.h"
#include "script/runtime/ExternalWidget.h"
#include "script/runtime/ExternalApplicationManager.h"
#include "script/runtime/OSCMessageContainer.h"
#include "app/Globals.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <map>

// One valid call of every built-in function, compiled with the real prelude: what it gives or
// what it does, and the stack as the call found it. A registered function without a row here
// fails the test.

namespace vux::test
{
namespace
{

/** Reads an effect the call had, as text, where the script cannot read it itself. */
using Effect = juce::String (*) (LibraryScript&);

// One table entry, kept as an aggregate so that a row is a plain brace list. Its strings are
// literals and outlive the test run, so the copies that the test framework makes of a Row may
// share the pointers.
struct Row
{
    // Used as the test's name, as the failure label and as the key in the coverage check, so it
    // must match the registered name exactly and contain nothing but letters, digits and
    // underscores.
    const char* function;
    // Goes in front of main(), so these variables are globals and can still be read after the call
    // returns. It must declare each name that the body, the result or the effect uses. The
    // trailing newline is optional, because the test adds one.
    const char* declarations;
    // Decoded as UTF-8, which the Length row needs: its literal holds five bytes but three
    // characters, and it expects 3. A body may also call other built-ins to prepare the state or
    // to read it back.
    const char* body;       ///< the statements of main(); "$FILE" stands for a MIDI file
    // When this is null, effect must be set, because the test then calls it without a check. When
    // it is not null, effect is ignored.
    const char* result;     ///< the global to read, or null to read the effect
    // Compared as text, so the format counts. A whole Double reads "50", a Boolean reads "1" or
    // "0", and array elements are joined by a bare comma. Messages read from script variables are
    // in lower case hex ("90 7f 64"), while those read from the host's blocks are in upper case
    // ("90 3C 64").
    const char* expected;
    // A plain function pointer, so a lambda in the table may not capture anything. What it needs
    // it must reach through the script it is given.
    Effect effect = nullptr;
    // As the last member it can be given only after effect, which is why the song rows spell out
    // nullptr before true.
    bool setlistMode = false;   ///< the show is in setlist mode while the row runs
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// Row. Without it, a failing row would be printed as raw bytes instead of by its function name.
void PrintTo (const Row& row, std::ostream* os) { *os << row.function; }

// Gives numbers the text form that the expected column uses. Callers cast booleans to int first,
// so that they read "1" or "0" like a script Boolean.
template <typename Value>
juce::String text (Value value) { return juce::String (value); }

// Reaches the script's "g", declared as a Ramp, through its FunctionGenerator type. The generator
// rows use it to see limits being applied: a coarseness of 0 is stored as 1, a length of 5 becomes
// 10, and a frequency of 3 becomes a length of 333, which is 1000 / 3 rounded down.
FunctionGenerator& generatorG (LibraryScript& s) { return s.object<FunctionGenerator> ("g"); }
// Exposes the sequence's position, step and player. After one collect without quantizing the
// position is 480, and Quantize(seq, 4) makes the step 480 / 4 = 120.
MidiSequence& sequence (LibraryScript& s) { return s.object<MidiSequence> ("seq"); }

// Reads the message held by the script's "sm" and gives it as lower case hex. The
// SM_CreateSysexFromString row shows that text around the bytes is skipped: "volume: " and "
// (master)" leave no trace in the result.
juce::String storedSysex (LibraryScript& s)
{
    return script::test::CompiledScript::describeMessage (s.object<SysexManager> ("sm").message);
}

/** What the rackspace's MIDI IN block puts out in its next audio block, taken a little later than
    the call so that a note ended 1 ms after it started has ended too. */
juce::String midiInOutput (LibraryScript& s)
{
    // The PlayNote row depends on this wait: it expects the note's end (90 3C 00) in the same text
    // as its start (90 3C 64).
    juce::Thread::sleep (5);
    // Messages come back joined by ", ". The AllNotesOff row splits this text at the commas and
    // counts the pieces, so its 48 is a number of messages.
    return s.host().blocks.takeMidiInOutput();
}

// Unlike the MIDI IN side this does not wait, so these rows also require that a send to "port" has
// arrived by the time main() returns. Two sends of a manager that was given no message read "F0
// F7, F0 F7".
juce::String sentOut (LibraryScript& s) { return s.host().blocks.takeSent(); }

// The name must match the one in applicationDeclarations, because the object is looked up by it.
ExternalApplicationManager& application (LibraryScript& s) { return s.object<ExternalApplicationManager> ("ea"); }
// The program name is followed by a space and then the arguments, joined by spaces. An empty
// argument therefore still shows: "sleep" with "" and "5" reads "Program: sleep  5", with two
// spaces.
juce::String applicationText (LibraryScript& s) { return application (s).ToString(); }
// Takes the lines out of the log instead of just reading them. A row that is meant to log must go
// through here, because the test afterwards requires the log to be empty.
juce::String loggedLines (LibraryScript& s) { return s.log.takeLines().joinIntoString ("|"); }
// The processor behind the script's Synth block, for reading state that a call changed. The
// SetParameter row reads both parameters, so it also notices a write that lands on the wrong one.
LibraryTestPlugin& plugin (LibraryScript& s) { return s.host().plugin(); }

/** What the call logged, and the global r. */
juce::String loggedAndResult (LibraryScript& s) { return loggedLines (s) + "|" + s.valueOf ("r"); }

// Has no result variable, because the application rows look at the object and the log from outside
// the script.
const char* const applicationDeclarations = "var ea : ExternalApplication\n";
// One global for each argument type, so that a row can append one type and read another. A Double
// of -2.5 read as an Integer gives -3, and an Integer 7 read as a Double gives 7.
const char* const oscDeclarations = "var m : OSCMessage\nvar r : Integer\nvar x : Double\nvar s : String\n";
// Synth is bound by name to the host's plug-in block. The rows rely on that plug-in's starting
// state: two parameters at 0.5 and 0.75, and three presets with number 1 active. An index of -5 is
// taken as parameter 0, and a value of 1.5 is stored as 1.
const char* const pluginDeclarations = "var Synth : PluginBlock\nvar r : Integer\nvar x : Double\nvar s : String\nvar b : Boolean\n";
// Many show commands have nothing to observe here, so their rows set r = 1 after the call, which
// shows that main() went on past it. Some queries first put "x" in s, so that a call which left
// the variable alone could not pass.
const char* const showDeclarations = "var r : Integer\nvar x : Double\nvar s : String\nvar b : Boolean\n";
// Level is bound by name to the host's knob, which starts at 0.25 with the caption "Volume". ew
// stays unbound unless a row binds it, and setting it to 0.5 must leave the knob at 0.25. Setting
// Level to 1.7 stores 1.
const char* const widgetDeclarations = "var Level : Widget\nvar ew : ExternalWidget\nvar x : Double\nvar s : String\nvar b : Boolean\n";

// Positions in the message count from 0 and include the F0. In the SM_ChangeValue row, position 3
// of F0 41 10 42 12 F7 is the 42, and 0x1C5 is cut to its low seven bits, 0x45.
const char* const sysexDeclarations = "var sm : SysexManager\n";
// keys and port are bound by name to the host's blocks, and the rest are objects that the send
// rows need. A negative delay is sent without waiting. The velocity 300 goes out as 2C, which is
// 300 - 256 = 44, while channel 20 is held at 16 and gives the status 9F.
const char* const blockDeclarations = "var keys : MidiInBlock\nvar port : MidiOutBlock\nvar r : Integer\nvar sm : SysexManager\n"
                                      "var nt : NoteTracker\nvar sus : AutoSustainer\n";
// Chords are matched by their distance from the lowest note: 60, 64, 67, 71 and 74 give 0, 4, 7,
// 11 and 14, the set that the AddChordInterval row registers. With 0, 4, 7 removed, C-E-G still
// gives its root and the space, "C ". Pressing the same note twice counts as one note.
const char* const noteDeclarations = "var nt : NoteTracker\nvar cr : ChordRecognizer\nvar r : Integer\nvar s : String\n";
// The rows load the three-track file first, because the remaining calls read what it holds.
// Mapping track 1 to channel 5 shows in the status bytes 94 and 84, while track 2 keeps its own
// channel and gives 91.
const char* const sequenceDeclarations = "var seq : MidiSequence\nvar r : Integer\nvar b : Boolean\nvar ev : MidiMessage Array\n";

// Inputs are often out of range, so that a row also fixes how the function limits them, and
// related functions differ. Transpose stops 120 + 10 at 127 (7f), while WithNoteNumber wraps 130
// to 2 and WithVelocity wraps 200 to 72 (48). MakeNoteMessageEx clamps, but MakeMidiMessage keeps
// the low eight bits, so 0x190 becomes 90. Round(-2.5) goes away from zero to -3, while ScaleInt
// drops the fraction of -1.5 and gives -1. iMin and iMax return the position of the first match,
// not the value.
const Row rows[] = {
    // Arrays
    { "Size", "var a : Integer Array\nvar r : Integer", "a = [3, 1, 1] r = Size(a)", "r", "3" },
    { "ClearArray", "var a : Integer Array\nvar r : Integer", "a = [3, 1] ClearArray(a) r = Size(a)", "r", "0" },
    { "iMin", "var a : Integer Array\nvar r : Integer", "a = [3, 1, 1] r = iMin(a)", "r", "1" },
    { "iMax", "var a : Integer Array\nvar r : Integer", "a = [5, 2, 5] r = iMax(a)", "r", "0" },
    { "Sort", "var a : Integer Array", "a = [3, 1, 2] Sort(a, True)", "a", "1,2,3" },
    { "Reverse", "var a : Integer Array", "a = [1, 2, 3] Reverse(a)", "a", "3,2,1" },
    { "RemoveLast", "var a : Integer Array", "a = [1, 2, 3] RemoveLast(a)", "a", "1,2" },
    { "AppendInteger", "var a : Integer Array", "a = [1] AppendInteger(a, 7)", "a", "1,7" },
    { "AppendBoolean", "var a : Boolean Array", "a = [True] AppendBoolean(a, False)", "a", "1,0" },
    { "AppendDouble", "var a : Double Array", "a = [1.5] AppendDouble(a, 2)", "a", "1.5,2" },
    { "AppendString", "var a : String Array", "a = [\"a\"] AppendString(a, \"b\")", "a", "a,b" },
    { "SmallestInt", "var a : Integer Array\nvar r : Integer", "a = [4, -2, 9] r = SmallestInt(a)", "r", "-2" },
    { "LargestInt", "var a : Integer Array\nvar r : Integer", "a = [4, -2, 9] r = LargestInt(a)", "r", "9" },
    { "SmallestDouble", "var a : Double Array\nvar x : Double", "a = [2.5] x = SmallestDouble(a)", "x", "2.5" },
    { "LargestDouble", "var a : Double Array\nvar x : Double", "a = [1.5, 3.25, -1] x = LargestDouble(a)", "x", "3.25" },
    { "IndexOf", "var a : Integer Array\nvar r : Integer", "a = [0, 5] r = IndexOf(a, 128)", "r", "0" },

    // Math
    { "Round", "var r : Integer", "r = Round(-2.5)", "r", "-3" },
    { "IntToFloat", "var x : Double", "x = IntToFloat(3)", "x", "3" },
    { "Scale", "var x : Double", "x = Scale(5, 0, 10, 0, 100)", "x", "50" },
    { "ScaleInt", "var r : Integer", "r = ScaleInt(-5, 0, 10, 0, 3)", "r", "-1" },
    { "ScaleRangeEx", "var r : Integer", "r = ScaleRangeEx(5.0, 0.0, 1.0, 0, 100)", "r", "100" },
    { "ScaleRange", "var r : Integer", "r = ScaleRange(0.5, 0, 127)", "r", "64" },
    { "Ceiling", "var r : Integer", "r = Ceiling(-0.5)", "r", "0" },
    { "Floor", "var r : Integer", "r = Floor(-0.5)", "r", "-1" },
    { "Sign", "var r : Integer", "r = Sign(-3.5)", "r", "-1" },
    { "Random", "var x : Double\nvar b : Boolean", "x = Random() b = x >= 0.0 And x <= 1.0", "b", "1" },
    { "RandomRange", "var r : Integer", "r = RandomRange(3, 3)", "r", "3" },
    { "Abs", "var x : Double", "x = Abs(-2.5)", "x", "2.5" },
    { "Sin", "var x : Double", "x = Sin(0)", "x", "0" },
    { "ASin", "var x : Double", "x = ASin(0)", "x", "0" },
    { "Cos", "var x : Double", "x = Cos(0)", "x", "1" },
    { "ACos", "var x : Double", "x = ACos(1)", "x", "0" },
    { "Tan", "var x : Double", "x = Tan(0)", "x", "0" },
    { "ATan", "var x : Double", "x = ATan(0)", "x", "0" },
    { "Exp", "var x : Double", "x = Exp(0)", "x", "1" },
    { "Ln", "var x : Double", "x = Ln(1)", "x", "0" },
    { "Log", "var x : Double", "x = Log(100)", "x", "2" },
    { "Sqrt", "var x : Double", "x = Sqrt(16)", "x", "4" },
    { "Power", "var x : Double", "x = Power(2, 10)", "x", "1024" },
    { "MidiToParamEx", "var x : Double", "x = MidiToParamEx(127, 0, 100, 0.0, 1.0)", "x", "1.27" },
    { "ParamToMidi", "var r : Integer", "r = ParamToMidi(0.5)", "r", "64" },
    { "ParamToMidiEx", "var r : Integer", "r = ParamToMidiEx(0.5, 0.0, 0.5, 0, 10)", "r", "10" },
    { "MidiToParam", "var x : Double", "x = MidiToParam(200)", "x", "1" },

    // MIDI messages
    { "Transpose", "var n : NoteMessage", "n = Transpose(MakeNoteMessage(120, 100), 10)", "n", "90 7f 64" },
    { "IsAfterTouch", "var b : Boolean", "b = IsAfterTouch(MakeAfterTouchMessage(5))", "b", "1" },
    { "IsPolyTouch", "var b : Boolean", "b = IsPolyTouch(MakePolyTouchMessage(60, 5))", "b", "1" },
    { "IsController", "var b : Boolean", "b = IsController(MakeControlChangeMessage(7, 100))", "b", "1" },
    { "IsPitchBend", "var b : Boolean", "b = IsPitchBend(MakePitchBendMessage(8192))", "b", "1" },
    { "IsProgramChange", "var b : Boolean", "b = IsProgramChange(MakeProgramChangeMessage(5))", "b", "1" },
    { "IsNoteOn", "var b : Boolean", "b = IsNoteOn(MakeNoteMessage(60, 0))", "b", "0" },
    { "IsNoteOff", "var b : Boolean", "b = IsNoteOff(MakeNoteMessage(60, 0))", "b", "1" },
    { "IsNote", "var b : Boolean", "b = IsNote(MakeNoteMessage(60, 0))", "b", "1" },
    { "GetAfterTouchValue", "var r : Integer", "r = GetAfterTouchValue(MakeAfterTouchMessage(300))", "r", "127" },
    { "GetByte", "var r : Integer", "r = GetByte(MakeMidiMessage3(0x90, 60, 64), 7)", "r", "64" },
    { "GetPitchBendValue", "var r : Integer", "r = GetPitchBendValue(MakePitchBendMessage(-1))", "r", "16383" },
    { "GetCCNumber", "var r : Integer", "r = GetCCNumber(MakeControlChangeMessage(7, 100))", "r", "7" },
    { "GetCCValue", "var r : Integer", "r = GetCCValue(MakeControlChangeMessage(7, 100))", "r", "100" },
    { "GetChannel", "var r : Integer", "r = GetChannel(MakeNoteMessageEx(60, 100, 16))", "r", "16" },
    { "GetMidiMessageSize", "var r : Integer", "r = GetMidiMessageSize(MakeMidiMessage2(0xC0, 5))", "r", "2" },
    { "BetweenNotes", "var b : Boolean", "b = BetweenNotes(60, MakeNoteMessage(72, 1), 72)", "b", "1" },
    { "GetProgramChangeNumber", "var r : Integer", "r = GetProgramChangeNumber(MakeProgramChangeMessage(5))", "r", "5" },
    { "GetPolyTouchNoteNumber", "var r : Integer", "r = GetPolyTouchNoteNumber(MakePolyTouchMessage(61, 5))", "r", "61" },
    { "GetNoteNumber", "var r : Integer", "r = GetNoteNumber(MakeNoteMessage(62, 5))", "r", "62" },
    { "WithNoteNumber", "var n : NoteMessage", "n = WithNoteNumber(MakeNoteMessage(60, 100), 130)", "n", "90 02 64" },
    { "WithVelocity", "var n : NoteMessage", "n = WithVelocity(MakeNoteMessage(60, 100), 200)", "n", "90 3c 48" },
    { "WithChannel", "var m : MidiMessage", "m = WithChannel(MakeControlChangeMessage(7, 100), 130)", "m", "b1 07 64" },
    { "WithNoteNumberAndVelocity", "var n : NoteMessage", "n = WithNoteNumberAndVelocity(MakeNoteMessage(60, 100), 64, 0)", "n", "90 40 00" },
    { "GetVelocity", "var r : Integer", "r = GetVelocity(MakeNoteMessage(60, 99))", "r", "99" },
    { "GetReleaseVelocity", "var r : Integer", "r = GetReleaseVelocity(ReinterpretAsNoteOffMessage(MakeMidiMessage3(0x80, 60, 64)))", "r", "64" },
    { "MakeAfterTouchMessage", "var m : AfterTouchMessage", "m = MakeAfterTouchMessage(300)", "m", "d0 7f" },
    { "MakeControlChangeMessage", "var m : ControlChangeMessage", "m = MakeControlChangeMessage(-1, 200)", "m", "b0 00 7f" },
    { "MakeNoteMessage", "var n : NoteMessage", "n = MakeNoteMessage(60, 100)", "n", "90 3c 64" },
    { "MakePolyTouchMessage", "var m : PolyTouchMessage", "m = MakePolyTouchMessage(61, 5)", "m", "a0 3d 05" },
    { "MakeNoteMessageEx", "var n : NoteMessage", "n = MakeNoteMessageEx(200, -5, 20)", "n", "9f 7f 00" },
    { "MakePolyTouchMessageEx", "var m : PolyTouchMessage", "m = MakePolyTouchMessageEx(61, 5, 0)", "m", "a0 3d 05" },
    { "MakeControlChangeMessageEx", "var m : ControlChangeMessage", "m = MakeControlChangeMessageEx(7, 100, 3)", "m", "b2 07 64" },
    { "MakeAfterTouchMessageEx", "var m : AfterTouchMessage", "m = MakeAfterTouchMessageEx(5, 16)", "m", "df 05" },
    { "MakePitchBendMessageEx", "var m : PitchBendMessage", "m = MakePitchBendMessageEx(8192, 2)", "m", "e1 00 40" },
    { "MakePitchBendMessage", "var m : PitchBendMessage", "m = MakePitchBendMessage(-1)", "m", "e0 7f 7f" },
    { "MakeProgramChangeMessage", "var m : ProgramChangeMessage", "m = MakeProgramChangeMessage(5)", "m", "c0 05" },
    { "MakeProgramChangeMessageEx", "var m : ProgramChangeMessage", "m = MakeProgramChangeMessageEx(5, 10)", "m", "c9 05" },
    { "MakeMidiMessage", "var m : MidiMessage", "m = MakeMidiMessage(0x190, 0x3C, 0x140)", "m", "90 3c 40" },
    { "MakeMidiMessage3", "var m : MidiMessage", "m = MakeMidiMessage3(0x90, 60, 64)", "m", "90 3c 40" },
    { "MakeMidiMessage1", "var m : MidiMessage", "m = MakeMidiMessage1(0xF8)", "m", "f8" },
    { "MakeMidiMessage2", "var m : MidiMessage", "m = MakeMidiMessage2(0xC0, 5)", "m", "c0 05" },
    { "ReinterpretAsNoteOnMessage", "var n : NoteMessage", "n = ReinterpretAsNoteOnMessage(MakeControlChangeMessageEx(7, 100, 4))", "n", "93 07 64" },
    { "ReinterpretAsNoteOffMessage", "var n : NoteMessage", "n = ReinterpretAsNoteOffMessage(MakeNoteMessage(60, 100))", "n", "80 3c 64" },
    { "ReinterpretAsPolyTouchMessage", "var n : NoteMessage", "n = ReinterpretAsPolyTouchMessage(MakeNoteMessage(60, 100))", "n", "a0 3c 64" },
    { "ReinterpretAsControllerMessage", "var n : NoteMessage", "n = ReinterpretAsControllerMessage(MakeNoteMessage(60, 100))", "n", "b0 3c 64" },
    { "ReinterpretAsPitchBend", "var n : NoteMessage", "n = ReinterpretAsPitchBend(MakeNoteMessage(60, 100))", "n", "e0 3c 64" },
    { "ReinterpretAsAfterTouch", "var n : NoteMessage", "n = ReinterpretAsAfterTouch(MakeNoteMessageEx(64, 80, 2), False)", "n", "d1 40" },
    { "ReinterpretAsProgramChange", "var n : NoteMessage", "n = ReinterpretAsProgramChange(MakeControlChangeMessage(5, 16), True)", "n", "c0 10" },

    // MIDI IN blocks
    { "GetMinNoteFromMidiInBlock", blockDeclarations, "r = GetMinNoteFromMidiInBlock(keys)", "r", "0" },
    { "GetMaxNoteFromMidiInBlock", blockDeclarations, "r = GetMaxNoteFromMidiInBlock(keys)", "r", "127" },
    { "GetTransposeFromMidiInBlock", blockDeclarations, "r = GetTransposeFromMidiInBlock(keys)", "r", "0" },
    { "ScheduleMidiEvent", blockDeclarations, "ScheduleMidiEvent(keys, MakeNoteMessage(60, 100), -5)", nullptr, "90 3C 64", midiInOutput },
    { "SendLater", blockDeclarations, "SendLater(keys, MakeControlChangeMessage(7, 100), -5)", nullptr, "B0 07 64", midiInOutput },
    { "SendSysexInternal", blockDeclarations, "SendSysexInternal(keys, #F0 7E 7F 09 01 F7)", nullptr, "F0 7E 7F 09 01 F7", midiInOutput },
    { "SM_SendMidiIn", blockDeclarations, "SM_CreateSysex(sm, #F0 41 10 F7) SM_SendMidiIn(sm, keys)", nullptr, "F0 41 10 F7", midiInOutput },
    { "SendNow", blockDeclarations, "SendNow(keys, MakeNoteMessageEx(60, 100, 3))", nullptr, "92 3C 64", midiInOutput },
    { "AllNotesOff", blockDeclarations, "AllNotesOff(keys)", nullptr, "48",
      [] (LibraryScript& s) { return text (juce::StringArray::fromTokens (midiInOutput (s), ",", "").size()); } },
    { "SendNowRespectingParameters", blockDeclarations, "SendNowRespectingParameters(keys, MakeNoteMessage(60, 100))", nullptr, "90 3C 64",
      midiInOutput },
    { "SendNoteMessageWithTranspositionsNow", blockDeclarations,
      "SendNoteMessageWithTranspositionsNow(keys, MakeNoteMessage(120, 100), [0, 12])", nullptr, "90 04 64, 90 78 64", midiInOutput },
    { "SendNoteMessagesNow", blockDeclarations, "SendNoteMessagesNow(keys, [60, 64], 300, 20)", nullptr, "9F 3C 2C, 9F 40 2C", midiInOutput },
    { "PlayNote", blockDeclarations, "PlayNote(keys, 60, 100, 0, 0, 0)", nullptr, "90 3C 00, 90 3C 64", midiInOutput },
    { "SendNoteMessageWithTranspositionsLater", blockDeclarations,
      "SendNoteMessageWithTranspositionsLater(keys, MakeNoteMessage(60, 100), [0, 7], -1)", nullptr, "90 3C 64, 90 43 64", midiInOutput },
    { "SendNoteMessagesLater", blockDeclarations, "SendNoteMessagesLater(keys, [60], 100, 2, -10)", nullptr, "91 3C 64", midiInOutput },
    { "AutoSustainer_SetTarget", blockDeclarations,
      "AutoSustainer_SetTarget(sus, keys) AutoSustainer_Play(sus, MakeNoteMessage(60, 100))", nullptr, "90 3C 64", midiInOutput },
    { "StopAllPendingNotes", blockDeclarations, "GotNote(nt, MakeNoteMessageEx(60, 100, 5)) StopAllPendingNotes(keys, nt)", nullptr,
      "94 3C 00", midiInOutput },

    // MIDI OUT blocks
    { "SendNowExternal", blockDeclarations, "SendNowExternal(port, MakeMidiMessage1(0xF8))", nullptr, "F8", sentOut },
    { "SendSysexExternal", blockDeclarations, "SendSysexExternal(port, #F0 7E 7F 09 01 F7)", nullptr, "F0 7E 7F 09 01 F7", sentOut },
    { "SM_SendMidiOut", blockDeclarations, "SM_SendMidiOut(sm, port) SM_SendMidiOut(sm, port)", nullptr, "F0 F7, F0 F7", sentOut },

    // Generators
    { "EnableGenerator", "var g : Ramp\nvar b : Boolean", "EnableGenerator(g, True) b = IsGeneratorEnabled(g)", "b", "1" },
    { "IsGeneratorEnabled", "var g : Ramp\nvar b : Boolean", "b = IsGeneratorEnabled(g)", "b", "0" },
    { "SetADSRAttackLevel", "var e : ADSR\nvar x : Double", "SetADSRAttackLevel(e, 1.5) x = GetADSRAttackLevel(e)", "x", "1" },
    { "SetADSRAttackTime", "var e : ADSR\nvar r : Integer", "SetADSRAttackTime(e, -5) r = GetADSRAttackTime(e)", "r", "0" },
    { "SetADSRDecayTime", "var e : ADSR\nvar r : Integer", "SetADSRDecayTime(e, 10) r = GetADSRDecayTime(e)", "r", "10" },
    { "SetADSRReleaseTime", "var e : ADSR\nvar r : Integer", "SetADSRReleaseTime(e, 100) r = GetADSRReleaseTime(e)", "r", "100" },
    { "SetADSRSustainLevel", "var e : ADSR\nvar x : Double", "SetADSRSustainLevel(e, -0.2) x = GetADSRSustainLevel(e)", "x", "0" },
    { "InitADSR", "var e : ADSR\nvar x : Double", "InitADSR(e, -5, 1.5, 10, 2.0, 100) x = GetADSRSustainLevel(e)", "x", "2" },
    { "GetGeneraterAmplitude", "var e : ADSR\nvar x : Double", "x = GetGeneraterAmplitude(e)", "x", "0" },
    { "GetADSRAttackLevel", "var e : ADSR\nvar x : Double", "x = GetADSRAttackLevel(e)", "x", "1" },
    { "GetADSRAttackTime", "var e : ADSR\nvar r : Integer", "InitADSR(e, 7, 1.0, 0, 1.0, 0) r = GetADSRAttackTime(e)", "r", "7" },
    { "GetADSRDecayTime", "var e : ADSR\nvar r : Integer", "InitADSR(e, 0, 1.0, 8, 1.0, 0) r = GetADSRDecayTime(e)", "r", "8" },
    { "GetADSRReleaseTime", "var e : ADSR\nvar r : Integer", "InitADSR(e, 0, 1.0, 0, 1.0, 9) r = GetADSRReleaseTime(e)", "r", "9" },
    { "GetADSRSustainLevel", "var e : ADSR\nvar x : Double", "x = GetADSRSustainLevel(e)", "x", "1" },
    { "StartAttackPhase", "var e : ADSR\nvar b : Boolean", "StartAttackPhase(e) b = IsGeneratorEnabled(e)", "b", "1" },
    { "StartReleasePhase", "var e : ADSR\nvar b : Boolean", "StartReleasePhase(e) b = IsGeneratorEnabled(e)", "b", "0" },
    { "GetTimersRunning", "var g : Ramp\nvar b : Boolean", "b = GetTimersRunning()", "b", "0" },
    { "SetTimersRunning", "var g : Ramp\nvar b : Boolean", "EnableGenerator(g, True) SetTimersRunning(True) b = GetTimersRunning()", "b", "1" },
    { "SetGeneratorCoarseness", "var g : Ramp", "SetGeneratorCoarseness(g, 0)", nullptr, "1",
      [] (LibraryScript& s) { return text (generatorG (s).coarseness.load()); } },
    { "SetGeneratorFrequency", "var g : Ramp", "SetGeneratorFrequency(g, 3)", nullptr, "333",
      [] (LibraryScript& s) { return text (generatorG (s).length.load()); } },
    { "SetGeneratorLength", "var g : Ramp", "SetGeneratorLength(g, 5)", nullptr, "10",
      [] (LibraryScript& s) { return text (generatorG (s).length.load()); } },
    { "SetGeneratorOneShot", "var g : Ramp", "SetGeneratorOneShot(g, True)", nullptr, "1",
      [] (LibraryScript& s) { return text ((int) generatorG (s).oneShot.load()); } },

    // Note management
    { "AddChordInterval", noteDeclarations,
      "AddChordInterval(cr, [0, 4, 7, 11, 14], \"Maj9\") GotNoteOn(nt, 60) GotNoteOn(nt, 64) GotNoteOn(nt, 67) GotNoteOn(nt, 71) "
      "GotNoteOn(nt, 74) s = FindChordName(cr, nt)", "s", "C Maj9" },
    { "RemoveChordInterval", noteDeclarations,
      "RemoveChordInterval(cr, [0, 4, 7]) GotNoteOn(nt, 60) GotNoteOn(nt, 64) GotNoteOn(nt, 67) s = FindChordName(cr, nt)", "s", "C " },
    { "AutoSustainer_RespectParameters", "var sus : AutoSustainer", "AutoSustainer_RespectParameters(sus, True)", nullptr, "1",
      [] (LibraryScript& s) { return text ((int) s.object<AutoSustainer> ("sus").getRespectParameters()); } },
    { "AutoSustainer_Play", "var sus : AutoSustainer", "AutoSustainer_Play(sus, MakeNoteMessage(60, 100))", nullptr, "1",
      [] (LibraryScript& s) { return text (s.object<AutoSustainer> ("sus").getSounding().getCount (60)); } },
    { "AutoSustainer_Stop", "var sus : AutoSustainer", "AutoSustainer_Play(sus, MakeNoteMessage(60, 100)) AutoSustainer_Stop(sus)", nullptr, "1",
      [] (LibraryScript& s) { return text (s.object<AutoSustainer> ("sus").getSounding().getCount (60)); } },
    { "FindChordName", noteDeclarations, "GotNoteOn(nt, 64) GotNoteOn(nt, 67) GotNoteOn(nt, 72) s = FindChordName(cr, nt)", "s", "E Min 6th" },
    { "GotNote", noteDeclarations, "GotNote(nt, MakeNoteMessage(60, 100)) r = NoteOnCount(nt)", "r", "1" },
    { "GotNoteOn", noteDeclarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 60) r = NoteOnCount(nt)", "r", "1" },
    { "GotNoteOff", noteDeclarations, "GotNoteOn(nt, 60) GotNoteOff(nt, 60) r = NoteOnCount(nt)", "r", "0" },
    { "NoteOnCount", noteDeclarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 62) r = NoteOnCount(nt)", "r", "2" },
    { "ClearNoteTracker", noteDeclarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 62) ClearNoteTracker(nt) r = NoteOnCount(nt)", "r", "0" },

    // Sequencing
    { "MidiSequence_LoadMidiFile", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\")", "r", "3" },
    { "MidiSequence_GetTrackCount", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") r = MidiSequence_GetTrackCount(seq)", "r", "3" },
    { "MidiSequence_GetCurrentBar", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_CollectEventsNow(seq) r = MidiSequence_GetCurrentBar(seq)", "r", "1" },
    { "MidiSequence_GetCurrentBeat", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_CollectEventsNow(seq) MidiSequence_CollectEventsNow(seq) r = MidiSequence_GetCurrentBeat(seq)", "r", "2" },
    { "MidiSequence_GetCurrentTick", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_Quantize(seq, 4) MidiSequence_CollectEventsNow(seq) "
      "MidiSequence_CollectEventsNow(seq) r = MidiSequence_GetCurrentTick(seq)", "r", "120" },
    { "MidiSequence_MapOutputChannel", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_MapOutputChannel(seq, 1, 5) MidiSequence_CollectEventsNow(seq) "
      "ev = MidiSequence_GetCurrentEvents(seq, 1)", "ev", "94 3c 64,84 3c 00" },
    { "MidiSequence_FollowGlobalTranspose", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_FollowGlobalTranspose(seq, 2, False)", nullptr, "0",
      [] (LibraryScript& s) { return text ((int) sequence (s).getPlayer().getFollowGlobalTranspose (2)); } },
    { "MidiSequence_GetCurrentEvents", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_CollectEventsNow(seq) ev = MidiSequence_GetCurrentEvents(seq, 2)",
      "ev", "91 43 50" },
    { "MidiSequence_EndOfSong", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") b = MidiSequence_EndOfSong(seq)", "b", "0" },
    { "MidiSequence_CollectEventsNow", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_CollectEventsNow(seq)",
      nullptr, "480", [] (LibraryScript& s) { return text (sequence (s).position); } },
    { "MidiSequence_ResetToStart", sequenceDeclarations,
      "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_CollectEventsNow(seq) MidiSequence_ResetToStart(seq) r = MidiSequence_GetCurrentBar(seq)",
      "r", "0" },
    { "MidiSequence_Quantize", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") MidiSequence_Quantize(seq, 4)",
      nullptr, "120", [] (LibraryScript& s) { return text (sequence (s).step); } },
    { "MidiSequence_GetResolution", sequenceDeclarations, "r = MidiSequence_LoadMidiFile(seq, \"$FILE\") r = MidiSequence_GetResolution(seq)", "r", "480" },

    // Strings
    { "MapValueToDiscreteString", "var s : String", "s = MapValueToDiscreteString(0.34, [\"a\", \"b\", \"c\"])", "s", "b" },
    { "BoolToString", "var s : String", "s = BoolToString(2)", "s", "true" },
    { "IntToString", "var s : String", "s = IntToString(-42)", "s", "-42" },
    { "StringAfterFirstOccurence", "var s : String", "s = StringAfterFirstOccurence(\"a=b=c\", \"=\", False, False)", "s", "b=c" },
    { "StringUpToFirstOccurence", "var s : String", "s = StringUpToFirstOccurence(\"a=b=c\", \"=\", True, False)", "s", "a=" },
    { "StringAfterLastOccurence", "var s : String", "s = StringAfterLastOccurence(\"path/to/file\", \"/\", False, False)", "s", "file" },
    { "StringUpToLastOccurence", "var s : String", "s = StringUpToLastOccurence(\"a=b=c\", \"=\", False, False)", "s", "a=b" },
    { "CopySubstring", "var s : String", "s = CopySubstring(\"abcdef\", -2, 5)", "s", "abc" },
    { "IndexOfSubstring", "var r : Integer", "r = IndexOfSubstring(\"Hello\", \"LL\", False)", "r", "2" },
    { "ReplaceString", "var s : String", "s = ReplaceString(\"aAa\", \"a\", \"b\", True)", "s", "bAb" },
    { "ReplaceStringSection", "var s : String", "s = ReplaceStringSection(\"abc\", 1, 1, \"XY\")", "s", "aXYc" },
    { "TrimString", "var s : String", "s = TrimString(\"  x y \")", "s", "x y" },
    { "Length", "var r : Integer", "r = Length(\"\xc3\xa9t\xc3\xa9\")", "r", "3" },
    { "DoubleToString", "var s : String", "s = DoubleToString(-0.001, 2)", "s", "-0.00" },

    // SysEx
    { "SM_CreateSysex", sysexDeclarations, "SM_CreateSysex(sm, #F0 41 10 42 12 F7)", nullptr, "f0 41 10 42 12 f7", storedSysex },
    { "SM_CreateSysexFromString", sysexDeclarations, "SM_CreateSysexFromString(sm, \"volume: f0 7f 7f 04 01 00 7f f7 (master)\")",
      nullptr, "f0 7f 7f 04 01 00 7f f7", storedSysex },
    { "SM_ChangeValue", sysexDeclarations, "SM_CreateSysex(sm, #F0 41 10 42 12 F7) SM_ChangeValue(sm, 3, 0x1C5)", nullptr, "f0 41 10 45 12 f7", storedSysex },
    // External applications (scripts may not start programs here: the setting is off)
    { "EA_SetProgramName", applicationDeclarations, "EA_SetProgramName(ea, \"sleep\")", nullptr, "Program: sleep ", applicationText },
    { "EA_AddArgument", applicationDeclarations, "EA_SetProgramName(ea, \"sleep\") EA_AddArgument(ea, \"\") EA_AddArgument(ea, \"5\")",
      nullptr, "Program: sleep  5", applicationText },
    { "EA_ClearAllArgs", applicationDeclarations, "EA_SetProgramName(ea, \"sleep\") EA_AddArgument(ea, \"5\") EA_ClearAllArgs(ea)",
      nullptr, "Program: sleep ", applicationText },
    { "EA_Start", applicationDeclarations, "EA_SetProgramName(ea, \"sleep\") EA_AddArgument(ea, \"5\") EA_Start(ea)", nullptr,
      "External programs are not allowed for scripts: sleep 5|0",
      [] (LibraryScript& s) { return loggedLines (s) + "|" + text (application (s).getNumRunningPrograms()); } },
    { "EA_Stop", applicationDeclarations, "EA_Stop(ea)", nullptr, "0",
      [] (LibraryScript& s) { return text (application (s).getNumRunningPrograms()); } },

    // OSC (OSC output is closed here: the sends keep the message)
    { "OSC_SendSpecific", oscDeclarations, "OSC_AppendIntArg(m, 1) OSC_SendSpecific(m, \"127.0.0.1\", 9) r = OSC_ArgCount(m)", "r", "1" },
    { "OSC_Send", oscDeclarations, "OSC_AppendIntArg(m, 1) OSC_Send(m) r = OSC_ArgCount(m)", "r", "1" },
    { "OSC_AppendStringArg", oscDeclarations, "OSC_AppendStringArg(m, \"hi\") s = OSC_GetArgAsString(m, 0)", "s", "hi" },
    { "OSC_AppendDoubleArg", oscDeclarations, "OSC_AppendDoubleArg(m, 2.5) x = OSC_GetArgAsDouble(m, 0)", "x", "2.5" },
    { "OSC_AppendIntArg", oscDeclarations, "OSC_AppendIntArg(m, 7) r = OSC_GetArgAsInteger(m, 0)", "r", "7" },
    { "OSC_SetAddress", oscDeclarations, "OSC_SetAddress(m, \"/mixer/*\")", nullptr, "/mixer/*",
      [] (LibraryScript& s) { return s.object<OSCMessageContainer> ("m").message.getAddressPattern().toString(); } },
    { "OSC_ClearArgs", oscDeclarations, "OSC_SetAddress(m, \"/a\") OSC_AppendIntArg(m, 1) OSC_ClearArgs(m) r = OSC_ArgCount(m)", nullptr, "/a 0",
      [] (LibraryScript& s) { return s.object<OSCMessageContainer> ("m").message.getAddressPattern().toString() + " " + s.valueOf ("r"); } },
    { "OSC_ArgCount", oscDeclarations, "OSC_AppendIntArg(m, 1) OSC_AppendStringArg(m, \"\") OSC_AppendDoubleArg(m, 1) r = OSC_ArgCount(m)", "r", "3" },
    { "OSC_GetArgAsInteger", oscDeclarations, "OSC_AppendDoubleArg(m, -2.5) r = OSC_GetArgAsInteger(m, 0)", "r", "-3" },
    { "OSC_GetArgAsDouble", oscDeclarations, "OSC_AppendIntArg(m, 7) x = OSC_GetArgAsDouble(m, 0)", "x", "7" },
    { "OSC_GetArgAsString", oscDeclarations, "OSC_AppendStringArg(m, \"a\") OSC_AppendIntArg(m, 7) s = OSC_GetArgAsString(m, 1)", "s", "" },

    // Plug-ins
    { "GetParameterCount", pluginDeclarations, "r = GetParameterCount(Synth)", "r", "2" },
    { "GetParameter", pluginDeclarations, "x = GetParameter(Synth, -5)", "x", "0.5" },
    { "GetParameterName", pluginDeclarations, "s = GetParameterName(Synth, 1)", "s", "Gain" },
    { "GetParameterText", pluginDeclarations, "s = GetParameterText(Synth, 1)", "s", "0.75" },
    { "SetParameter", pluginDeclarations, "SetParameter(Synth, -5, 1.5)", nullptr, "1 0.75",
      [] (LibraryScript& s) { return text (plugin (s).getParameters()[0]->getValue()) + " " + text (plugin (s).getParameters()[1]->getValue()); } },
    { "SelectPreset", pluginDeclarations, "SelectPreset(Synth, 2)", nullptr, "1 2",
      [] (LibraryScript& s)
      {
          // Must be read before the message queue runs, otherwise the row could not tell a posted
          // change from an immediate one.
          const auto before = plugin (s).program;   // the change is posted
          // Delivers the posted change. Without it both numbers would be 1.
          runPendingMessages();
          // "1 2" holds both halves of the rule: preset 1 is still active when the call returns,
          // and preset 2 is active once the queue has run.
          return text (before) + " " + text (plugin (s).program);
      } },
    { "GetPresetName", pluginDeclarations, "s = GetPresetName(Synth, 0)", "s", "Program 1" },
    { "SetPluginBypassed", pluginDeclarations, "SetPluginBypassed(Synth, True)", nullptr, "1",
      [] (LibraryScript& s) { return text ((int) plugin (s).isSuspended()); } },
    { "IsPluginBypassed", pluginDeclarations, "SetPluginBypassed(Synth, True) b = IsPluginBypassed(Synth)", "b", "1" },
    { "GetPresetCount", pluginDeclarations, "r = GetPresetCount(Synth)", "r", "3" },
    { "GetActivePreset", pluginDeclarations, "r = GetActivePreset(Synth)", "r", "1" },
    { "ClosePlugin", pluginDeclarations, "OpenPlugin(Synth) ClosePlugin(Synth)", nullptr, "0",
      [] (LibraryScript&) { runPendingMessages(); return text (PluginWindow::getNumWindows()); } },
    { "OpenPlugin", pluginDeclarations, "OpenPlugin(Synth) OpenPlugin(Synth)", nullptr, "1",
      [] (LibraryScript&)
      {
          // Lets work that the two calls left in the message queue finish before the windows are
          // counted.
          runPendingMessages();
          // Counted before the clean-up below. Opening the same plug-in twice must give one
          // window.
          const auto open = PluginWindow::getNumWindows();
          // The count is not tied to one script, so a window left open here would still be there
          // for later rows. The ClosePlugin row, for example, expects 0.
          PluginWindow::closeAllWindows();
          return text (open);
      } },
    { "ReplacePlugin", pluginDeclarations, "ReplacePlugin(Synth, \"/no/such/plugin.so\")", nullptr, "Synth",
      [] (LibraryScript& s) { runPendingMessages(); return s.host().synth->getProcessor()->getName(); } },

    // Variations and rackspaces (no show around the script: queries are neutral, switches do nothing)
    { "SetVariation", showDeclarations, "SetVariation(1) r = GetCurrentVariation()", "r", "-1" },
    { "GetVariationCount", showDeclarations, "r = GetVariationCount()", "r", "0" },
    { "GetCurrentVariation", showDeclarations, "r = GetCurrentVariation()", "r", "-1" },
    { "GetVariationName", showDeclarations, "s = \"x\" s = GetVariationName(0)", "s", "" },
    { "GetRackspaceName", showDeclarations, "s = GetRackspaceName()", "s", "RS1" },
    { "SwitchToNextRack", showDeclarations, "SwitchToNextRack() r = 1", "r", "1" },
    { "SwitchToPrevRack", showDeclarations, "SwitchToPrevRack() r = 1", "r", "1" },
    { "SwitchToNextVariation", showDeclarations, "SwitchToNextVariation() r = 1", "r", "1" },
    { "SwitchToPrevVariation", showDeclarations, "SwitchToPrevVariation() r = 1", "r", "1" },
    { "SwitchToRack", showDeclarations, "SwitchToRack(1, 0) r = 1", "r", "1" },
    { "SwitchToPreset", showDeclarations, "SwitchToPreset(0) r = 1", "r", "1" },
    { "SwitchToProgramNumber", showDeclarations, "SwitchToProgramNumber(5, 300) r = 1", "r", "1" },

    // Songs, in setlist mode without a setlist
    { "SongMoveDown", showDeclarations, "SongMoveDown() r = 1", "r", "1", nullptr, true },
    { "SongMoveUp", showDeclarations, "SongMoveUp() r = 1", "r", "1", nullptr, true },
    { "NextSong", showDeclarations, "NextSong() r = 1", "r", "1", nullptr, true },
    { "PrevSong", showDeclarations, "PrevSong() r = 1", "r", "1", nullptr, true },
    { "SongNextPart", showDeclarations, "SongNextPart() r = 1", "r", "1", nullptr, true },
    { "SongPrevPart", showDeclarations, "SongPrevPart() r = 1", "r", "1", nullptr, true },
    { "SetSongPart", showDeclarations, "SetSongPart(0) r = 1", "r", "1", nullptr, true },
    { "InSetlistMode", showDeclarations, "b = InSetlistMode()", "b", "1", nullptr, true },
    { "GetSongCount", showDeclarations, "r = GetSongCount()", "r", "0", nullptr, true },
    { "GetSongName", showDeclarations, "s = \"x\" s = GetSongName(0)", "s", "", nullptr, true },
    { "GetSongPartCount", showDeclarations, "r = GetSongPartCount()", "r", "0", nullptr, true },
    { "GetCurrentSongPart", showDeclarations, "r = GetCurrentSongPart()", "r", "-1", nullptr, true },
    { "GetSongPartName", showDeclarations, "s = \"x\" s = GetSongPartName(0)", "s", "", nullptr, true },
    { "GetCurrentSetlistName", showDeclarations, "s = GetCurrentSetlistName()", "s", "(Unknown)", nullptr, true },
    { "GetCurrentSongName", showDeclarations, "s = GetCurrentSongName()", "s", "(Unknown)", nullptr, true },
    { "GetCurrentSongPartName", showDeclarations, "s = GetCurrentSongPartName()", "s", "(Unknown)", nullptr, true },

    // System (no show: tempo and transport answer their defaults; programs are not allowed)
    { "ModifierKeys", showDeclarations, "r = ModifierKeys()", "r", "0" },
    { "Print", showDeclarations, "Print(\"hello \" + 3)", nullptr, "hello 3", loggedLines },
    { "Panic", showDeclarations, "Panic() r = 1", "r", "1" },
    { "SetBPM", showDeclarations, "SetBPM(500) r = 1", "r", "1" },
    { "GetBPM", showDeclarations, "x = GetBPM()", "x", "120" },
    { "IsPlayheadEnabled", showDeclarations, "b = IsPlayheadEnabled()", "b", "0" },
    { "EnablePlayhead", showDeclarations, "EnablePlayhead(True) b = IsPlayheadEnabled()", "b", "0" },
    { "RecordInputs", showDeclarations, "RecordInputs(True) r = 1", "r", "1" },
    { "SetGlobalTranspose", showDeclarations, "SetGlobalTranspose(3) r = GetGlobalTranspose()", "r", "0" },
    { "GetGlobalTranspose", showDeclarations, "r = GetGlobalTranspose()", "r", "0" },
    { "SetMetronomeVolume", showDeclarations, "SetMetronomeVolume(0.5) r = 1", "r", "1" },
    { "EnableMetronome", showDeclarations, "EnableMetronome(True) r = 1", "r", "1" },
    { "Notify", showDeclarations, "Notify(\"Break\") r = 1", "r", "1" },
    { "SetWindowTitle", showDeclarations, "SetWindowTitle(\"Set 2\") r = 1", "r", "1" },
    { "Shell", showDeclarations, "r = Shell(\"exit 3\")", nullptr, "External programs are not allowed for scripts: exit 3|-1", loggedAndResult },
    { "ShellEx", showDeclarations, "s = \"x\" s = ShellEx(\"echo hi\")", nullptr, "External programs are not allowed for scripts: echo hi|",
      [] (LibraryScript& s) { return loggedLines (s) + "|" + s.valueOf ("s"); } },
    { "Tap", showDeclarations, "Tap() r = 1", "r", "1" },
    { "ClearLogWindow", showDeclarations, "ClearLogWindow()", nullptr, "1", [] (LibraryScript& s) { return text (s.log.clears.load()); } },
    { "OpenLogWindow", showDeclarations, "OpenLogWindow()", nullptr, "1", [] (LibraryScript& s) { return text (s.log.opens.load()); } },
    { "CloseLogWindow", showDeclarations, "CloseLogWindow()", nullptr, "1", [] (LibraryScript& s) { return text (s.log.closes.load()); } },
    { "OpenScriptWindow", showDeclarations, "OpenScriptWindow() r = 1", "r", "1" },
    { "CloseScriptWindow", showDeclarations, "CloseScriptWindow() r = 1", "r", "1" },
    { "TimeNow", showDeclarations, "x = TimeSinceStartup() r = TimeNow() - Round(x) b = r >= 0 And r <= 1", "b", "1" },
    { "TimeSinceStartup", showDeclarations, "x = TimeSinceStartup() b = x > 0.0", "b", "1" },
    { "ClockTime", showDeclarations, "x = ClockTime()", nullptr, "1",
      [] (LibraryScript& s)
      {
          // The script's Double is available only as text, so it is turned back into a number for
          // the comparison.
          const auto milliseconds = s.valueOf ("x").getDoubleValue();
          // The current time cannot be written in the table, so the row checks its form instead.
          // The lower bound rules out a clock that counts seconds, whose value would be a thousand
          // times smaller, and the comparison with floor requires whole milliseconds.
          return text ((int) (milliseconds > 1.7e12 && std::floor (milliseconds) == milliseconds));
      } },
    { "FormatTime", showDeclarations, "s = FormatTime(61500.9, \"%M:%S\")", "s", "01:01" },

    // Widgets
    { "BindExternalWidget", widgetDeclarations, "b = BindExternalWidget(ew, \"Knob\", \"Nowhere\")", nullptr, "0 Widget: Knob in Rackspace: Nowhere",
      [] (LibraryScript& s) { return s.valueOf ("b") + " " + s.object<ExternalWidget> ("ew").ToString(); } },
    { "GetExternalWidgetValue", widgetDeclarations, "x = 5.0 x = GetExternalWidgetValue(ew)", "x", "0" },
    { "SetExternalWidgetValue", widgetDeclarations, "SetExternalWidgetValue(ew, 0.5)", nullptr, "0.25",
      [] (LibraryScript& s) { runPendingMessages(); return text (s.host().knob.value); } },
    { "GetWidgetValue", widgetDeclarations, "x = GetWidgetValue(Level)", "x", "0.25" },
    { "GetWidgetScriptName", widgetDeclarations, "s = GetWidgetScriptName(Level)", "s", "Level" },
    { "SetWidgetValue", widgetDeclarations, "SetWidgetValue(Level, 1.7)", nullptr, "1", [] (LibraryScript& s) { return text (s.host().knob.value); } },
    { "SetWidgetLabel", widgetDeclarations, "SetWidgetLabel(Level, \"Cut\")", nullptr, "Cut", [] (LibraryScript& s) { return s.host().knob.caption; } },
    { "GetWidgetLabel", widgetDeclarations, "s = GetWidgetLabel(Level)", "s", "Volume" },
};

// Runs one Row per test. The framework makes a new fixture object for each row, so whatever the
// rows share is static: the MIDI file, which the rows only load, and the registered editor
// windows.
class BuiltinFunctionRow : public ::testing::TestWithParam<Row>
{
public:
    // Runs once, before the first row. It is public because the code generated for parameterised
    // tests may call it from outside the class.
    static void SetUpTestSuite()
    {
        // Only chooses a unique name with the .mid ending. The file itself appears when the next
        // line writes it.
        midiFile = std::make_unique<juce::TemporaryFile> (".mid");
        // The sequence rows depend on its contents: three tracks at 480 ticks per quarter note,
        // with notes on tracks 1 and 2.
        writeThreeTrackFile (midiFile->getFile());

        // The program's own windows, as the application registers them.
        PluginEditorWindows::setRegistered (&editorWindows);
    }

    // Undoes the set-up in reverse order once the last row has finished.
    static void TearDownTestSuite()
    {
        // The registration holds a plain pointer to a static member, so it is cleared here, while
        // that object still exists.
        PluginEditorWindows::setRegistered (nullptr);
        // Destroying the TemporaryFile deletes the file from disk. Doing it here avoids leaving
        // that to the destruction of statics at program exit.
        midiFile.reset();
    }

    // Held by pointer so that the file is created in SetUpTestSuite and not during static
    // initialisation, and so that it can be removed at a chosen moment.
    static inline std::unique_ptr<juce::TemporaryFile> midiFile;
    // Static because its address stays registered from one row to the next, longer than any single
    // fixture object lives.
    static inline StandardPluginEditorWindows editorWindows;
};

// Builds the row's script, calls main() and compares one text. The order of the checks matters:
// compile and run errors stop the row first, because a value read after either would mean nothing,
// and the log is examined last, once an effect has had the chance to take the lines it expects.
TEST_P (BuiltinFunctionRow, GivesItsResultAndLeavesTheStackAsItFoundIt)
{
    const auto& row = GetParam();
    // The path replaces "$FILE" inside the quotes already present in the body, so a row must write
    // the placeholder as a quoted script string.
    const auto body = juce::String::fromUTF8 (row.body).replace ("$FILE", midiFile->getFile().getFullPathName());
    // For the Size row this gives the two declarations, "Function main()", "a = [3, 1, 1] r =
    // Size(a)" and "End", each on lines of their own. A body is a single line holding several
    // statements, which the script language accepts with just a space between them.
    LibraryScript script (juce::String::fromUTF8 (row.declarations) + "\nFunction main()\n" + body + "\nEnd\n");
    // Stops here on a compile error, since there would be no main() to call. The compiler's
    // message goes into the failure text.
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    // Set after the compile, so that the mode affects the call alone. The flag belongs to a
    // process-wide singleton, not to this script.
    Globals::getInstance().setSetlistMode (row.setlistMode);
    // Returns the error as text instead of letting it escape, so the next line, which resets the
    // mode, runs whether or not the call failed.
    const auto error = script.callCatching ("main");
    // Has to come before the assertion below, which leaves the test when it fails. Otherwise a
    // failing song row would leave setlist mode on for the rows that follow.
    Globals::getInstance().setSetlistMode (false);
    ASSERT_TRUE (error.isEmpty()) << error;

    // Reading a global changes nothing, but an effect may take log lines or run pending messages,
    // so it is called exactly once and its text is kept.
    const auto value = row.result != nullptr ? script.valueOf (row.result) : row.effect (script);
    // An expectation rather than an assertion, so that a wrong value does not hide unexpected log
    // lines, which often explain it.
    EXPECT_EQ (value, juce::String::fromUTF8 (row.expected));
    // Any line still in the log is one that the row did not ask for. The Print row passes because
    // its effect has already taken "hello 3", whereas a row that reads a global fails as soon as
    // its call logs something.
    EXPECT_TRUE (script.log.getLines().isEmpty()) << script.log.getLines().joinIntoString ("\n");
}

// Names each test after its function, so a single row can be selected when running the tests. The
// framework requires these names to be unique, so a second row for the same function is refused
// here. A further case for a function has to go into its existing row or into another test.
INSTANTIATE_TEST_SUITE_P (EveryFunction, BuiltinFunctionRow, ::testing::ValuesIn (rows),
                          [] (const auto& info) { return std::string (info.param.function); });

// Compares the two lists by crossing names off. Each registered function must find its row and
// removes it, so a function without a row fails inside the loop, and a row without a function is
// what remains at the end.
TEST (BuiltinFunctionRows, CoverEveryRegisteredFunction)
{
    // Keyed by name, because the table is ordered by subject and the registry has an order of its
    // own. Only the presence of a key is used below, not the count stored with it.
    std::map<juce::String, int> rowsByName;

    for (const auto& row : rows)
        ++rowsByName[row.function];

    // Walks the registry itself, so a newly registered function is covered by this check without
    // any change here.
    for (int i = 0; i < SystemFunctionRegistry::getNumSystemFunctionEntries(); ++i)
    {
        // Copied into a juce::String so that names are compared by their characters and not by
        // pointer.
        const juce::String name (SystemFunctionRegistry::getSystemFunctionEntry (i).name);
        // An expectation, so the loop carries on and one run reports each function that lacks a
        // row.
        EXPECT_EQ (rowsByName.count (name), 1u) << "no row for " << name;
        // Does nothing when the name was not found. Because the entry is gone afterwards, a name
        // that the registry listed twice would fail on its second appearance.
        rowsByName.erase (name);
    }

    // The message reads the first entry of the map, which is valid only if there is one. That
    // holds because the streamed part is evaluated only when the check fails, that is, when the
    // map is not empty. It names just the first leftover row in sorted order, so several stale
    // rows appear one run at a time.
    EXPECT_TRUE (rowsByName.empty()) << "rows for functions that are not registered: " << rowsByName.begin()->first;
}

} // namespace
} // namespace vux::test
