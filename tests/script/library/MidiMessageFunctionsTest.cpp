/*
 * Checks how scripts build, read, change and reinterpret MIDI messages by comparing a global's
 * text with the expected value, where a message reads as its bytes in lowercase hex. The first
 * three tests are tables handed to expectCases. The last two place a message in the script's array
 * from C++ before calling main(), since they need a chosen time stamp or a twenty-byte sysex. They
 * then also look at the message value in the engine's memory.
 */
#include "LibraryTestSupport.h"

#include "script/runtime/VXSDynamicArrayInstance.h"

// Tests, getters, changed copies, builders and reinterpretations of MIDI message values: which
// rule applies to which kind, what is clamped or masked, and bytes past a message's size.

namespace vux::test
{
namespace
{

// Declarations shared by the tables; the case's third entry has to name the variable declared
// here. Cases that need a second variable spell out their own.
const char* const b = "var b : Boolean";
const char* const r = "var r : Integer";
const char* const m = "var m : MidiMessage";
const char* const n = "var n : NoteMessage";

TEST (MidiMessageFunctions, KindsAndGettersReadTheBytesTheyNameWhateverTheKind)
{
    // Several answers are folded into one value: 64001 means release velocity 64, velocity 0 and
    // channel 1. A note-on with velocity 0 counts as a note-off. Index -1 reads the first byte,
    // while an index past the message's size reads 0, so a note-on without its velocity byte is a
    // note but not a note-on. Both bounds of BetweenNotes belong to the range.
    const ScriptCase cases[] = {
        { "var b : Boolean\nvar x : NoteMessage", "x = MakeNoteMessage(60, 0) b = IsNoteOn(x) Or Not IsNoteOff(x) Or Not IsNote(x)", "b", "0" },
        { "var r : Integer\nvar x : NoteMessage", "x = MakeNoteMessage(60, 0) r = GetVelocity(x) + GetReleaseVelocity(x)", "r", "0" },
        { "var r : Integer\nvar x : NoteMessage", "x = ReinterpretAsNoteOffMessage(MakeMidiMessage3(0x80, 0x3C, 0x40)) r = GetReleaseVelocity(x) * 1000 + GetVelocity(x) * 100 + GetChannel(x)", "r", "64001" },
        { r, "r = GetChannel(MakeMidiMessage1(0xF8))", "r", "0" },
        { b, "b = BetweenNotes(60, MakeNoteMessage(60, 1), 72) And BetweenNotes(60, MakeNoteMessage(72, 1), 72)", "b", "1" },
        { b, "b = BetweenNotes(60, MakeNoteMessage(59, 1), 72) Or BetweenNotes(60, MakeNoteMessage(73, 1), 72)", "b", "0" },
        { r, "r = GetByte(MakeMidiMessage3(0x90, 60, 64), -1)", "r", "144" },
        { r, "r = GetByte(MakeMidiMessage1(0xF8), 2) + GetByte(MakeMidiMessage2(0xC0, 5), 2)", "r", "0" },
        { r, "r = GetVelocity(ReinterpretAsNoteOnMessage(MakeMidiMessage2(0x90, 60)))", "r", "0" },
        { r, "r = GetPitchBendValue(MakePitchBendMessage(8192))", "r", "8192" },
        { b, "b = IsNote(MakeMidiMessage2(0x90, 60)) And Not IsNoteOn(MakeMidiMessage2(0x90, 60))", "b", "1" },
    };

    expectCases (cases);
}

TEST (MidiMessageFunctions, ChangedCopiesApplyTheirRuleOnlyToTheKindsItFits)
{
    // Transpose and WithChannel limit their result: 5 - 10 gives note 0, and channel 17 gives 16.
    // WithVelocity and WithNoteNumber keep the low seven bits instead, so 128 becomes 0 and -1
    // becomes 7f. On poly touch, WithNoteNumber applies but WithVelocity does not. The one-byte
    // 0x90 is filled up to three bytes.
    const ScriptCase cases[] = {
        { n, "n = Transpose(MakeNoteMessage(5, 100), -10)", "n", "90 00 64" },
        { n, "n = Transpose(MakeNoteMessage(60, 100), 2147483647)", "n", "90 7f 64" },
        { m, "m = Transpose(ReinterpretAsControllerMessage(MakeNoteMessage(60, 100)), 5)", "m", "b0 3c 64" },
        { m, "m = WithVelocity(ReinterpretAsPolyTouchMessage(MakeNoteMessage(60, 100)), 5)", "m", "a0 3c 64" },
        { n, "n = WithVelocity(MakeNoteMessage(60, 100), 128)", "n", "90 3c 00" },
        { n, "n = WithVelocity(MakeNoteMessage(60, 100), -1)", "n", "90 3c 7f" },
        { n, "n = WithNoteNumber(ReinterpretAsPolyTouchMessage(MakeNoteMessage(60, 100)), -1)", "n", "a0 7f 64" },
        { m, "m = WithChannel(MakeNoteMessage(60, 100), 0)", "m", "90 3c 64" },
        { m, "m = WithChannel(MakeNoteMessage(60, 100), 17)", "m", "9f 3c 64" },
        { m, "m = WithChannel(MakeNoteMessage(60, 100), -5)", "m", "90 3c 64" },
        { m, "m = WithChannel(MakeMidiMessage1(0xF8), 5)", "m", "f8" },
        { m, "m = WithNoteNumber(ReinterpretAsNoteOnMessage(MakeMidiMessage1(0x90)), 61)", "m", "90 3d 00" },
    };

    expectCases (cases);
}

TEST (MidiMessageFunctions, BuildersClampOrMaskAndReinterpretationsKeepChannelAndDataBytes)
{
    // Pitch bend keeps 14 bits, so 16384 becomes 0 and -1 becomes 7f 7f, whereas MakeNoteMessageEx
    // limits 300 to 7f. A message already of the wanted kind keeps its value even with True, but
    // after touch 9 turned into a program change with True gives 0. From 0xF8 the low four bits
    // are taken as the channel, hence b8.
    const ScriptCase cases[] = {
        { m, "m = MakePitchBendMessage(16384)", "m", "e0 00 00" },
        { m, "m = MakePitchBendMessageEx(-1, 99)", "m", "ef 7f 7f" },
        { m, "m = MakeNoteMessageEx(-3, 300, -7)", "m", "90 00 7f" },
        { m, "m = MakeMidiMessage(0x190, 0x3C, 0x140)", "m", "90 3c 40" },
        { m, "m = ReinterpretAsNoteOnMessage(MakeControlChangeMessageEx(7, 100, 4))", "m", "93 07 64" },
        { m, "m = ReinterpretAsProgramChange(MakeControlChangeMessage(5, 16), False)", "m", "c0 05" },
        { m, "m = ReinterpretAsProgramChange(MakeAfterTouchMessage(9), True)", "m", "c0 00" },
        { m, "m = ReinterpretAsProgramChange(MakeProgramChangeMessage(9), True)", "m", "c0 09" },
        { m, "m = ReinterpretAsAfterTouch(MakeAfterTouchMessageEx(3, 2), True)", "m", "d1 03" },
        { m, "m = ReinterpretAsAfterTouch(MakeNoteMessageEx(64, 80, 2), False)", "m", "d1 40" },
        { m, "m = ReinterpretAsControllerMessage(MakeMidiMessage1(0xF8))", "m", "b8 00 00" },
        // A data byte taken from a system message keeps to 7 bits.
        { m, "m = ReinterpretAsNoteOnMessage(MakeMidiMessage3(0xF0, 0xF7, 0x80))", "m", "90 77 00" },
    };

    expectCases (cases);
}

TEST (MidiMessageFunctions, ReinterpretingAMessageOfItsKindKeepsItsTimeStamp)
{
    LibraryScript script ("var events : MidiMessage Array\nvar n : NoteMessage\nvar o : NoteMessage\n"
                          "Function main() n = ReinterpretAsNoteOnMessage(events[0]) o = ReinterpretAsNoteOffMessage(events[0]) End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    auto& events = script.object<VXSDynamicArrayInstance<juce::MidiMessage>> ("events");
    // Filled after compiling and before main() runs. The count has to be set as well, so that the
    // array holds the item that events[0] reads.
    events.items[0] = juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90).withTimeStamp (1234.5);
    events.count = 1;
    script.call ("main");

    const int noteAddress = script.globalAddress ("n");
    const int offAddress = script.globalAddress ("o");
    EXPECT_EQ (ScriptMidiValue::getTimeStamp (script.engine.getMemory() + noteAddress), 1234.5);
    EXPECT_EQ (script.valueOf ("o"), "81 40 5a");
    // The source is a note-on, so the note-off is a new message: channel, note and velocity carry
    // over, but its time starts at 0.
    EXPECT_EQ (ScriptMidiValue::getTimeStamp (script.engine.getMemory() + offAddress), 0.0);
}

TEST (MidiMessageFunctions, LongMessagesPassThroughAsCopiesOfTheirOwn)
{
    LibraryScript script ("var events : MidiMessage Array\nvar m : MidiMessage\nvar r : Integer\n"
                          "Function main() m = WithChannel(events[0], 3) r = GetMidiMessageSize(m) + GetByte(m, 2) End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    // The remaining bytes are zero up to the closing F7. The expected 36 is the size 20 plus byte
    // 2, which is 0x10 or 16.
    juce::uint8 bytes[20] = { 0xF0, 0x43, 0x10 };
    bytes[19] = 0xF7;
    auto& events = script.object<VXSDynamicArrayInstance<juce::MidiMessage>> ("events");
    events.items[0] = juce::MidiMessage (bytes, 20, 7.0);
    events.count = 1;

    script.call ("main");
    EXPECT_EQ (script.valueOf ("r"), "36");
    // WithChannel has no channel to change in a sysex message, so the content must come through
    // unchanged.
    EXPECT_EQ (script.valueOf ("m"), script::test::CompiledScript::describeMessage (events.items[0]));
    // Equal content at a different address: the global has bytes of its own and does not depend on
    // the array item's storage.
    EXPECT_NE (ScriptMidiValue::getData (script.engine.getMemory() + script.globalAddress ("m")), events.items[0].getRawData());
}

} // namespace
} // namespace vux::test
