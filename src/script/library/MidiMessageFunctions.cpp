/*
 * Implements script functions that test, read, copy with changes, build and reinterpret MIDI
 * messages. The runtime engine carries the data: a function pops its arguments in reverse of the
 * declared order, wraps a message argument in MessageArgument, and pushes one result. Changed
 * copies go through pushChanged and keep size and time stamp, while messages built from integers
 * get time stamp 0. Most functions are instances of a few templates, named by constants that the
 * table at the end ties to script names and declarations. A pop order that differs from the
 * declaration would hand values to the wrong parameters.
 */
#include "script/library/MidiMessageFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/ScriptMidiValue.h"

#include <cstring>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    /** A message argument as the functions read it: a byte past the message's size reads 0. */
    struct MessageArgument
    {
        // Constructing one takes the message argument from the engine, so the place of the
        // declaration among the popInt calls matters: it must stand where the message stands in
        // the reversed argument list.
        explicit MessageArgument (RuntimeEngine& engine) : message (engine.takeMidiMessage()) {}

        int byte (int index) const noexcept { return message[index]; }

        // An empty message gives status 0, which matches none of the kinds tested here.
        int status() const noexcept  { return byte (0); }
        // Clears the channel nibble, so 0x93 (note on, channel 4) gives 0x90. System messages,
        // 0xF0 to 0xFF, all give 0xF0.
        int kind() const noexcept    { return status() & 0xF0; }
        int data1() const noexcept   { return byte (1); }
        int data2() const noexcept   { return byte (2); }

        bool isNote() const noexcept           { return kind() == 0x80 || kind() == 0x90; }
        // A 0x90 message with velocity 0 is not a note on here, following the MIDI convention that
        // it ends the note; isNoteOff accepts it instead, so no message passes both tests.
        bool isNoteOn() const noexcept         { return kind() == 0x90 && data2() != 0; }
        // Accepts both ways to end a note: 80 3C 40 and 90 3C 00 both pass, while 90 3C 40 does
        // not.
        bool isNoteOff() const noexcept        { return kind() == 0x80 || (kind() == 0x90 && data2() == 0); }
        // These are the kinds whose first data byte is a note number. As kind() has a zero low
        // nibble, the range holds just 0x80, 0x90 and 0xA0.
        bool isNoteOrPolyTouch() const noexcept { return kind() >= 0x80 && kind() <= 0xA0; }
        // From 0xF0 up the low nibble is part of the message type and not a channel, so callers
        // must check this before they read or replace it.
        bool isChannelMessage() const noexcept { return status() < 0xF0; }

        // Held for the whole call, because pushChanged and pushUnchanged still read its bytes,
        // size and time stamp after the other arguments have been popped.
        ScriptMidiValue::Taken message;
    };

    // Limits rather than wraps: 200 becomes 127 and -5 becomes 0. The With functions mask with
    // 0x7F instead, so the same out-of-range value gives a different result there.
    int clampData (int value) noexcept { return juce::jlimit (0, 127, value); }
    // Script channels count from 1, so 0 becomes 1 and 40 becomes 16. Callers subtract 1
    // afterwards to get the status nibble, which therefore stays in 0..15.
    int limitChannel (int channel) noexcept { return juce::jlimit (1, 16, channel); }

    /** Pushes a copy of the message, same size and time stamp, after the change has been made
        to its bytes (only bytes within its size can change). */
    template <typename Change>
    void pushChanged (RuntimeEngine& engine, const MessageArgument& m, Change change)
    {
        // The size is taken once and serves the copy, the bounds test in set and the push, so a
        // change can never lengthen or shorten the message.
        const int size = m.message.getSize();
        // Ordinary messages of up to three bytes fit here without a heap allocation; only longer
        // ones, such as system exclusive data, need separateBytes.
        uint8_t inlineBytes[8];
        juce::HeapBlock<uint8_t> separateBytes;
        uint8_t* bytes = inlineBytes;

        if (size > (int) sizeof (inlineBytes))
        {
            // The HeapBlock frees its memory when this function returns, so bytes must not be kept
            // beyond the push below.
            separateBytes.malloc ((size_t) size);
            bytes = separateBytes.get();
        }

        // An empty message skips the copy, since memcpy requires valid pointers even for a length
        // of 0.
        if (size > 0)
            std::memcpy (bytes, m.message.getData(), (size_t) size);

        // The pointer and size are captured by value, so the copy of this lambda handed to change
        // still writes into the same buffer.
        auto set = [bytes, size] (int index, int value)
        {
            // Drops a write past the end, so setting the velocity of a message that has only two
            // bytes leaves it as it was. Only the upper end is tested; callers pass the fixed
            // indexes 0, 1 and 2.
            if (index < size)
                bytes[index] = static_cast<uint8_t> (value);
        };

        // The bytes are already copied at this point, so whatever the change does not set keeps
        // its original value, and a change that sets nothing yields an exact copy.
        change (set);
        engine.pushMidiMessage (bytes, size, m.message.getTimeStamp());
    }

    // Passes the original bytes on together with their time stamp, unlike pushBytes, which starts
    // again at 0.
    void pushUnchanged (RuntimeEngine& engine, const MessageArgument& m)
    {
        engine.pushMidiMessage (m.message.getData(), m.message.getSize(), m.message.getTimeStamp());
    }

    // Takes at most three bytes, the size of the local array; there is no check, so a longer list
    // would write past it. Each value is cut to its low 8 bits, and callers limit or mask data
    // bytes beforehand.
    void pushBytes (RuntimeEngine& engine, std::initializer_list<int> bytes)
    {
        uint8_t data[3];
        int size = 0;

        for (auto b : bytes)
            data[size++] = static_cast<uint8_t> (b);

        // A message built from numbers has no source to take a time from, so its time stamp is 0.
        engine.pushMidiMessage (data, size, 0.0);
    }

    //==============================================================================
    template <bool (MessageArgument::*test)() const noexcept>
    void testMessage (RuntimeEngine& engine)
    {
        // The message is taken before the result is pushed, so the argument has left the engine by
        // the time the boolean goes in.
        const MessageArgument m (engine);
        pushBoolean (engine, (m.*test)());
    }

    // Compares without the channel: 0xB5 counts as 0xB0. This cannot tell a real note on from one
    // with velocity 0, which is why the note tests use testMessage with the MessageArgument
    // predicates.
    template <int kindToTest>
    void isKind (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        pushBoolean (engine, m.kind() == kindToTest);
    }

    // Reads the byte whatever the kind of the message, so asking a note for its controller number
    // returns its note number. A byte the message does not have gives 0.
    template <int byteNumber>
    void getDataByte (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        engine.pushInt (m.byte (byteNumber));
    }

    void getByte (RuntimeEngine& engine)
    {
        // The index is the last declared argument and so is popped before the message. It is
        // limited, not rejected: 7 reads byte 2 and -1 reads byte 0, which also means bytes beyond
        // the third cannot be reached.
        const int byteNumber = juce::jlimit (0, 2, engine.popInt());
        const MessageArgument m (engine);
        engine.pushInt (m.byte (byteNumber));
    }

    void getPitchBendValue (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        // The low seven bits come first in the message: for E0 00 40 this gives 0 + 128 * 64 =
        // 8192, the centre position. With 7-bit data bytes the result lies in 0..16383, and
        // pushPitchBend splits it back the same way.
        engine.pushInt (m.data1() + 128 * m.data2());
    }

    void getChannel (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        // The nibble counts from 0 and scripts count from 1, so 0x93 gives 3 + 1 = 4. System
        // messages have no channel and give 0.
        engine.pushInt (m.isChannelMessage() ? (m.status() & 0x0F) + 1 : 0);
    }

    void getMidiMessageSize (RuntimeEngine& engine)
    {
        // Gives the full length, which for system exclusive data may exceed the three bytes that
        // getByte can reach.
        const MessageArgument m (engine);
        engine.pushInt (m.message.getSize());
    }

    void betweenNotes (RuntimeEngine& engine)
    {
        // The message is the middle parameter, so it has to be taken between the two integers.
        const int upper = engine.popInt();
        const MessageArgument m (engine);
        const int lower = engine.popInt();
        // Both ends count: with 60 and 72, notes 60 and 72 themselves pass. If lower is greater
        // than upper, no note passes. The kind is not checked, only the first data byte.
        pushBoolean (engine, lower <= m.data1() && m.data1() <= upper);
    }

    void getVelocity (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        // A message that ends a note gives 0, even when it carries a release velocity: 80 3C 40
        // gives 0 here and 64 from getReleaseVelocity.
        engine.pushInt (m.isNoteOn() ? m.data2() : 0);
    }

    void getReleaseVelocity (RuntimeEngine& engine)
    {
        const MessageArgument m (engine);
        // Only a true 0x80 message has a release velocity; the 90 3C 00 form of note off gives 0.
        engine.pushInt (m.kind() == 0x80 ? m.data2() : 0);
    }

    //==============================================================================
    // The changed copies. Note numbers and velocities keep to 7 bits, so a data byte never
    // becomes a status byte.
    void transpose (RuntimeEngine& engine)
    {
        const int steps = engine.popInt();
        const MessageArgument m (engine);
        pushChanged (engine, m, [&] (auto set)
        {
            // The sum is made in 64 bits because a script may pass steps near the int limits,
            // where an int addition would overflow. The result stops at the ends: note 120 plus 12
            // gives 127, so several notes can meet there and transposing back does not restore
            // them. Other kinds come back as plain copies.
            if (m.isNoteOrPolyTouch())
                set (1, static_cast<int> (juce::jlimit<int64_t> (0, 127, (int64_t) m.data1() + steps)));
        });
    }

    void withNoteNumber (RuntimeEngine& engine)
    {
        const int number = engine.popInt();
        const MessageArgument m (engine);
        pushChanged (engine, m, [&] (auto set)
        {
            // Wraps instead of limiting: 130 becomes 2 and -1 becomes 127. Poly touch is included
            // so that its pressure can follow a renumbered note.
            if (m.isNoteOrPolyTouch())
                set (1, number & 0x7F);
        });
    }

    void withVelocity (RuntimeEngine& engine)
    {
        const int velocity = engine.popInt();
        const MessageArgument m (engine);
        pushChanged (engine, m, [&] (auto set)
        {
            // Poly touch is left out, as its third byte is pressure. On a 0x80 message this sets
            // the release velocity. On a 0x90 message a masked value of 0, from 0 or 128 for
            // instance, makes it count as a note off, though the status byte stays 0x90.
            if (m.isNote())
                set (2, velocity & 0x7F);
        });
    }

    void withNoteNumberAndVelocity (RuntimeEngine& engine)
    {
        // Velocity is declared last and is popped first; swapping these two pops would exchange
        // note number and velocity without any error.
        const int velocity = engine.popInt();
        const int number = engine.popInt();
        const MessageArgument m (engine);
        pushChanged (engine, m, [&] (auto set)
        {
            if (m.isNoteOrPolyTouch())
                set (1, number & 0x7F);

            // Tested apart from the note number because a poly touch message takes the new number
            // but keeps its pressure.
            if (m.isNote())
                set (2, velocity & 0x7F);
        });
    }

    void withChannel (RuntimeEngine& engine)
    {
        // The remainder is taken before the limit, so 130 becomes channel 2, whereas 17 becomes 16
        // and 0 or a negative number becomes 1. The Ex builders only limit, so 130 means channel
        // 16 there.
        const int channel = limitChannel (engine.popInt() % 128);
        const MessageArgument m (engine);
        pushChanged (engine, m, [&] (auto set)
        {
            // Keeps the kind and replaces the low nibble: 0x90 with channel 5 gives 0x94. System
            // messages pass unchanged, since altering their low nibble would turn them into
            // another message type.
            if (m.isChannelMessage())
                set (0, (m.status() & 0xF0) | (channel - 1));
        });
    }

    //==============================================================================
    // The builders: channel 1, or the channel given (limited to 1..16) in the Ex forms.
    template <int status>
    void makeTwoByteMessage (RuntimeEngine& engine)
    {
        const int value = engine.popInt();
        // The status passed as template argument has a zero low nibble, which is channel 1.
        pushBytes (engine, { status, clampData (value) });
    }

    template <int status>
    void makeTwoByteMessageEx (RuntimeEngine& engine)
    {
        const int channel = limitChannel (engine.popInt());
        const int value = engine.popInt();
        // With status 0xD0, channel 5 gives 0xD0 + 5 - 1 = 0xD4. The sum relies on the limit
        // above: an unlimited 17 would give 0xE0, a different kind of message.
        pushBytes (engine, { status + channel - 1, clampData (value) });
    }

    template <int status>
    void makeThreeByteMessage (RuntimeEngine& engine)
    {
        // The pops go into named variables in reverse order, and the list below puts the values
        // back into message order. Popping inside the braces would swap the two, because a braced
        // list is evaluated from left to right.
        const int second = engine.popInt();
        const int first = engine.popInt();
        pushBytes (engine, { status, clampData (first), clampData (second) });
    }

    template <int status>
    void makeThreeByteMessageEx (RuntimeEngine& engine)
    {
        // The channel is declared after both data values, so it has to be popped before them.
        const int channel = limitChannel (engine.popInt());
        const int second = engine.popInt();
        const int first = engine.popInt();
        pushBytes (engine, { status + channel - 1, clampData (first), clampData (second) });
    }

    void pushPitchBend (RuntimeEngine& engine, int channel, int value)
    {
        // Unsigned, so that the shift is well defined for negative values as well.
        const auto bits = static_cast<uint32_t> (value);
        // Low seven bits first, then the next seven: 8192 gives 0 and 64, so channel 1 yields E0
        // 00 40. Bits above the 14th are dropped, so 16384 wraps to 0 and -1 becomes 16383.
        pushBytes (engine, { 0xE0 + channel - 1, static_cast<int> (bits & 0x7F), static_cast<int> ((bits >> 7) & 0x7F) });
    }

    void makePitchBendMessageEx (RuntimeEngine& engine)
    {
        // Popped in a statement of its own so that it surely comes before the value; two pops
        // inside one argument list would have no fixed order.
        const int channel = limitChannel (engine.popInt());
        pushPitchBend (engine, channel, engine.popInt());
    }

    void makePitchBendMessage (RuntimeEngine& engine)
    {
        pushPitchBend (engine, 1, engine.popInt());
    }

    // The raw builders take the low 8 bits of each argument and check nothing.
    template <int size>
    void makeRawMessage (RuntimeEngine& engine)
    {
        // Room for three bytes, so size must not exceed 3; the table uses 1, 2 and 3.
        uint8_t bytes[3];

        // Fills from the back because the last argument is popped first: for size 3 the indexes
        // run 2, 1, 0.
        for (int i = size; --i >= 0;)
            bytes[i] = static_cast<uint8_t> (engine.popInt());

        engine.pushMidiMessage (bytes, size, 0.0);
    }

    //==============================================================================
    // Reinterpretations: a message already of the kind comes back as it was; any other gets the
    // kind's status on its own channel nibble, with its data bytes kept to 7 bits.
    template <int kindStatus, bool (*isOfKind) (const MessageArgument&)>
    void reinterpretAsThreeBytes (RuntimeEngine& engine)
    {
        // The kind test is a template parameter because notes need more than a status comparison.
        // Reading 90 3C 00 as a note off finds it is one already and leaves the status at 0x90.
        const MessageArgument m (engine);

        if (isOfKind (m))
            return pushUnchanged (engine, m);

        // B3 07 64 read as a note on becomes 93 07 64. A two-byte source has no third byte and
        // gets 0 there, so C2 05 becomes 92 05 00. The rebuilt message loses its time stamp, while
        // the unchanged path keeps it.
        pushBytes (engine, { kindStatus | (m.status() & 0x0F), m.data1() & 0x7F, m.data2() & 0x7F });
    }

    template <int kindStatus>
    void reinterpretAsTwoBytes (RuntimeEngine& engine)
    {
        // Popped before the kind is known, because it lies in front of the message; when the
        // message is already of the kind, the flag has no effect.
        const bool useThirdByte = popBoolean (engine);
        const MessageArgument m (engine);

        if (m.kind() == kindStatus)
            return pushUnchanged (engine, m);

        // The target has one data byte and the flag picks its source: B0 07 64 read as after touch
        // gives D0 64 with the flag set and D0 07 without it.
        pushBytes (engine, { kindStatus | (m.status() & 0x0F), (useThirdByte ? m.data2() : m.data1()) & 0x7F });
    }

    // Free functions with the signature that reinterpretAsThreeBytes expects for its test; the
    // member predicates have a different type and cannot be passed there directly.
    bool noteOn (const MessageArgument& m) { return m.isNoteOn(); }
    bool noteOff (const MessageArgument& m) { return m.isNoteOff(); }
    template <int kindStatus> bool ofKind (const MessageArgument& m) { return m.kind() == kindStatus; }

    // Each constant is a pointer to one template instance, so the table can use a plain name. The
    // template argument holds all that sets such a function apart, so a wrong status here changes
    // its behaviour without a compile error.
    const auto isAfterTouch = isKind<0xD0>;
    const auto isPolyTouch = isKind<0xA0>;
    const auto isController = isKind<0xB0>;
    const auto isPitchBend = isKind<0xE0>;
    const auto isProgramChange = isKind<0xC0>;
    // Inside the angle brackets the qualified name refers to the MessageArgument member, not to
    // the constant being declared.
    const auto isNoteOn = testMessage<&MessageArgument::isNoteOn>;
    const auto isNoteOff = testMessage<&MessageArgument::isNoteOff>;
    const auto isNote = testMessage<&MessageArgument::isNote>;
    // Several getters below are the same instance, since after touch value, controller number,
    // program number and note number all sit in byte 1. A change to getDataByte affects every one
    // of them.
    const auto getAfterTouchValue = getDataByte<1>;
    const auto getCCNumber = getDataByte<1>;
    const auto getCCValue = getDataByte<2>;
    const auto getProgramChangeNumber = getDataByte<1>;
    const auto getPolyTouchNoteNumber = getDataByte<1>;
    const auto getNoteNumber = getDataByte<1>;
    const auto makeAfterTouchMessage = makeTwoByteMessage<0xD0>;
    const auto makeControlChangeMessage = makeThreeByteMessage<0xB0>;
    const auto makeNoteMessage = makeThreeByteMessage<0x90>;
    const auto makePolyTouchMessage = makeThreeByteMessage<0xA0>;
    const auto makeNoteMessageEx = makeThreeByteMessageEx<0x90>;
    const auto makePolyTouchMessageEx = makeThreeByteMessageEx<0xA0>;
    const auto makeControlChangeMessageEx = makeThreeByteMessageEx<0xB0>;
    const auto makeAfterTouchMessageEx = makeTwoByteMessageEx<0xD0>;
    const auto makeProgramChangeMessage = makeTwoByteMessage<0xC0>;
    const auto makeProgramChangeMessageEx = makeTwoByteMessageEx<0xC0>;
    // The same instance as makeMidiMessage3, so both script names behave alike.
    const auto makeMidiMessage = makeRawMessage<3>;
    const auto makeMidiMessage3 = makeRawMessage<3>;
    const auto makeMidiMessage1 = makeRawMessage<1>;
    const auto makeMidiMessage2 = makeRawMessage<2>;
    const auto reinterpretAsNoteOnMessage = reinterpretAsThreeBytes<0x90, noteOn>;
    const auto reinterpretAsNoteOffMessage = reinterpretAsThreeBytes<0x80, noteOff>;
    const auto reinterpretAsPolyTouchMessage = reinterpretAsThreeBytes<0xA0, ofKind<0xA0>>;
    const auto reinterpretAsControllerMessage = reinterpretAsThreeBytes<0xB0, ofKind<0xB0>>;
    const auto reinterpretAsPitchBend = reinterpretAsThreeBytes<0xE0, ofKind<0xE0>>;
    const auto reinterpretAsAfterTouch = reinterpretAsTwoBytes<0xD0>;
    const auto reinterpretAsProgramChange = reinterpretAsTwoBytes<0xC0>;
} // namespace

// Pairs each script function's name, declaration, argument text and description with the C++
// function that runs it and a group name. The declared parameters are the contract for the pops:
// adding, removing or reordering one needs the same change in the function, in reverse order.
const SystemFunctionTable& MidiMessageFunctions::getTable()
{
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even if several threads arrive together.
    static const SystemFunctionTable table {
        { "Transpose", "function Transpose(m : NoteMessage, steps : int) returns NoteMessage system",
          "(<m : NoteMessage>, <steps : int>)",
          "Returns a note that has been transposed chromatically by the number of steps",
          transpose, "MIDI" },
        { "IsAfterTouch", "function IsAfterTouch(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually an Aftertouch MIDI message",
          isAfterTouch, "MIDI" },
        { "IsPolyTouch", "function IsPolyTouch(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a Polytouch MIDI message",
          isPolyTouch, "MIDI" },
        { "IsController", "function IsController(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a CC MIDI message",
          isController, "MIDI" },
        { "IsPitchBend", "function IsPitchBend(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a pitchbend message",
          isPitchBend, "MIDI" },
        { "IsProgramChange", "function IsProgramChange(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a program change message",
          isProgramChange, "MIDI" },
        { "IsNoteOn", "function IsNoteOn(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a noteOn message",
          isNoteOn, "MIDI" },
        { "IsNoteOff", "function IsNoteOff(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is actually a noteOff message - this is not the same as a NoteOn with 0 velocity",
          isNoteOff, "MIDI" },
        { "IsNote", "function IsNote(m : MidiMessage) autotype returns boolean system",
          "(<m : MidiMessage>)",
          "See if the current message is a NoteOn or a NoteOff message",
          isNote, "MIDI" },
        { "GetAfterTouchValue", "function GetAfterTouchValue(m : AfterTouchMessage) returns Integer system",
          "(<m : AfterTouchMessage>)",
          "Returns the current aftertouch value of an Aftertouch MIDI message",
          getAfterTouchValue, "MIDI" },
        { "GetByte", "function GetByte(m : MidiMessage, byteNumber : int) Autotype returns Integer system",
          "(<m : MidiMessage>, <byteNumber : int>)",
          "Returns one of the byte values of a MIDI message. The byteNumber must be within the range 0..2",
          getByte, "MIDI" },
        { "GetPitchBendValue", "function GetPitchBendValue(m : PitchBendMessage) returns Integer system",
          "(<m : PitchBendMessage>)",
          "Returns the pitch bend value from a PitchBend MIDI message",
          getPitchBendValue, "MIDI" },
        { "GetCCNumber", "function GetCCNumber(m : ControlChangeMessage) returns Integer system",
          "(<m : ControlChangeMessage>)",
          "Returns the Controller Number of a ControlChange MIDI message",
          getCCNumber, "MIDI" },
        { "GetCCValue", "function GetCCValue(m : ControlChangeMessage) returns Integer system",
          "(<m : ControlChangeMessage>)",
          "Returns the Controller value of a ControlChange MIDI message",
          getCCValue, "MIDI" },
        { "GetChannel", "function GetChannel(m : MidiMessage) Autotype returns Integer system",
          "(<m : MidiMessage>)",
          "Returns the MIDI channel number (between 1 and 16) of any MIDI message",
          getChannel, "MIDI" },
        { "GetMidiMessageSize", "function GetMidiMessageSize(m : MidiMessage) Autotype returns Integer system",
          "(<m : MidiMessage>)",
          "Returns the number of bytes in any MIDI Message",
          getMidiMessageSize, "MIDI" },
        { "BetweenNotes", "function BetweenNotes(lowerNote : int, note : NoteMessage, upperNote : int) returns Boolean system",
          "(<lowerNote : int>, <note : NoteMessage>, <upperNote : int>)",
          "Returns true if the MIDI Note message is between the lower and higher values exclusive",
          betweenNotes, "MIDI" },
        { "GetProgramChangeNumber", "function GetProgramChangeNumber(m : ProgramChangeMessage) returns int system",
          "(<m : ProgramChangeMessage>)",
          "Returns the program change number of a ProgramChangeMessage MIDI event",
          getProgramChangeNumber, "MIDI" },
        { "GetPolyTouchNoteNumber", "function GetPolyTouchNoteNumber(m : PolyTouchMessage) returns int system",
          "(<m : PolyTouchMessage>)",
          "Returns the note number of a PolyTouch MIDI event",
          getPolyTouchNoteNumber, "MIDI" },
        { "GetNoteNumber", "function GetNoteNumber(m : NoteMessage) returns int system",
          "(<m : NoteMessage>)",
          "Returns the note number of a NoteMessage MIDI event",
          getNoteNumber, "MIDI" },
        { "WithNoteNumber", "function WithNoteNumber(m : NoteMessage, number : int) returns NoteMessage system",
          "(<m : NoteMessage>, <number : int>)",
          "Changes the note number of a NoteMessage MIDI event",
          withNoteNumber, "MIDI" },
        { "WithVelocity", "function WithVelocity(m : NoteMessage, v : int) returns NoteMessage system",
          "(<m : NoteMessage>, <v : int>)",
          "Changes the velocity value of a NoteMessage MIDI event. Setting to 0 will make the message be a NoteOff",
          withVelocity, "MIDI" },
        { "WithChannel", "function WithChannel(m : MidiMessage, channel : int) autotype returns MidiMessage system",
          "(<m : MidiMessage>, <channel : int>)",
          "Changes the channel number of any MIDI event.",
          withChannel, "MIDI" },
        { "WithNoteNumberAndVelocity", "function WithNoteNumberAndVelocity(m : NoteMessage, n : int, v : int) returns NoteMessage system",
          "(<m : NoteMessage>, <n : int>, <v : int>)",
          "Changes the note number and the velocity value of a NoteMessage MIDI event. Setting to 0 will make the message be a NoteOff",
          withNoteNumberAndVelocity, "MIDI" },
        { "GetVelocity", "function GetVelocity(m : NoteMessage) returns int system",
          "(<m : NoteMessage>)",
          "Returns the velocity of a NoteEvent MIDI message. The value will be between 0 and 127",
          getVelocity, "MIDI" },
        { "GetReleaseVelocity", "function GetReleaseVelocity(m : NoteMessage) returns int system",
          "(<m : NoteMessage>)",
          "Returns the release velocity of a NoteOffEvent MIDI message. You need to make sure that the message is in fact a NoteOff or the result will always be 0",
          getReleaseVelocity, "MIDI" },
        { "MakeAfterTouchMessage", "function MakeAfterTouchMessage(value : int) returns AfterTouchMessage system",
          "(<value : int>)",
          "Returns an Aftertouch MIDI message with the specified value. The MIDI channel is 1",
          makeAfterTouchMessage, "MIDI" },
        { "MakeControlChangeMessage", "function MakeControlChangeMessage(number : int, value : int) returns ControlChangeMessage system",
          "(<number : int>, <value : int>)",
          "Returns a CC MIDI message with the specified CC number and value. The MIDI channel is 1",
          makeControlChangeMessage, "MIDI" },
        { "MakeNoteMessage", "function MakeNoteMessage(number : int, velocity : int) returns NoteMessage system",
          "(<number : int>, <velocity : int>)",
          "Returns a Note MIDI message with the specified note number and velocity. The MIDI channel is 1",
          makeNoteMessage, "MIDI" },
        { "MakePolyTouchMessage", "function MakePolyTouchMessage(number : int, pressure : int) returns PolyTouchMessage system",
          "(<number : int>, <pressure : int>)",
          "Returns a Polytouch MIDI message with the specified note number and pressure amount. The MIDI channel is 1",
          makePolyTouchMessage, "MIDI" },
        { "MakeNoteMessageEx", "function MakeNoteMessageEx(number : int, velocity : int, channel : int) returns NoteMessage system",
          "(<number : int>, <velocity : int>, <channel : int>)",
          "Returns a Note MIDI message with the specified note number and velocity and MIDI channel",
          makeNoteMessageEx, "MIDI" },
        { "MakePolyTouchMessageEx", "function MakePolyTouchMessageEx(number : int, pressure : int, channel : int) returns PolyTouchMessage system",
          "(<number : int>, <pressure : int>, <channel : int>)",
          "Returns a Polypressure MIDI message with the specified note number and pressure ammount and MIDI channel",
          makePolyTouchMessageEx, "MIDI" },
        { "MakeControlChangeMessageEx", "function MakeControlChangeMessageEx(number : int, value : int, channel : int) returns ControlChangeMessage system",
          "(<number : int>, <value : int>, <channel : int>)",
          "Returns a CC MIDI message with the specified CC number and value and MIDI channel",
          makeControlChangeMessageEx, "MIDI" },
        { "MakeAfterTouchMessageEx", "function MakeAfterTouchMessageEx(value : int, channel : int) returns AfterTouchMessage system",
          "(<value : int>, <channel : int>)",
          "Returns an Aftertouch MIDI message with the specified value and MIDI channel",
          makeAfterTouchMessageEx, "MIDI" },
        { "MakePitchBendMessageEx", "function MakePitchBendMessageEx(value : int, channel : int) returns PitchBendMessage system",
          "(<value : int>, <channel : int>)",
          "Returns a new Pitchbend MIDI message with the specified value and MIDI channel",
          makePitchBendMessageEx, "MIDI" },
        { "MakePitchBendMessage", "function MakePitchBendMessage(value : int) returns PitchBendMessage system",
          "(<value : int>)",
          "Returns a new Pitchbend MIDI message with the specified value. The MIDI channel is 1",
          makePitchBendMessage, "MIDI" },
        { "MakeProgramChangeMessage", "function MakeProgramChangeMessage(value : int) returns ProgramChangeMessage system",
          "(<value : int>)",
          "Returns a new ProgramChange MIDI message with the specified value ranging from 0 to 127. The MIDI channel is 1",
          makeProgramChangeMessage, "MIDI" },
        { "MakeProgramChangeMessageEx", "function MakeProgramChangeMessageEx(value : int, channel : int) returns ProgramChangeMessage system",
          "(<value : int>, <channel : int>)",
          "Returns a new ProgramChange MIDI message with the specified value ranging from 0 to 127 and with the specified MIDI channel",
          makeProgramChangeMessageEx, "MIDI" },
        { "MakeMidiMessage", "function MakeMidiMessage(byte0 : integer, byte1 : integer, byte2 : integer) returns MidiMessage system",
          "(<byte0 : integer>, <byte1 : integer>, <byte2 : integer>)",
          "Create an three byte MIDI message - you are on your own so make sure you get the values correct - deprecated - use MakeMidiMessage3",
          makeMidiMessage, "MIDI" },
        { "MakeMidiMessage3", "function MakeMidiMessage3(byte0 : integer, byte1 : integer, byte2 : integer) returns MidiMessage system",
          "(<byte0 : integer>, <byte1 : integer>, <byte2 : integer>)",
          "Create an three byte MIDI message - you are on your own so make sure you get the values correct",
          makeMidiMessage3, "MIDI" },
        { "MakeMidiMessage1", "function MakeMidiMessage1(byte0 : integer) returns MidiMessage system",
          "(<byte0 : integer>)",
          "Create one byte MIDI message - you are on your own so make sure you get the value correct",
          makeMidiMessage1, "MIDI" },
        { "MakeMidiMessage2", "function MakeMidiMessage2(byte0 : integer, byte1 : integer) returns MidiMessage system",
          "(<byte0 : integer>, <byte1 : integer>)",
          "Create a 2 byte MIDI message - you are on your own so make sure you get the values correct",
          makeMidiMessage2, "MIDI" },
        { "ReinterpretAsNoteOnMessage", "function ReinterpretAsNoteOnMessage(m : MidiMessage) autotype returns NoteMessage system",
          "(<m : MidiMessage>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsNoteOnMessage, "MIDI" },
        { "ReinterpretAsNoteOffMessage", "function ReinterpretAsNoteOffMessage(m : MidiMessage) autotype returns NoteMessage system",
          "(<m : MidiMessage>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsNoteOffMessage, "MIDI" },
        { "ReinterpretAsPolyTouchMessage", "function ReinterpretAsPolyTouchMessage(m : MidiMessage) autotype returns NoteMessage system",
          "(<m : MidiMessage>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsPolyTouchMessage, "MIDI" },
        { "ReinterpretAsControllerMessage", "function ReinterpretAsControllerMessage(m : MidiMessage) autotype returns NoteMessage system",
          "(<m : MidiMessage>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsControllerMessage, "MIDI" },
        { "ReinterpretAsPitchBend", "function ReinterpretAsPitchBend(m : MidiMessage) autotype returns NoteMessage system",
          "(<m : MidiMessage>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsPitchBend, "MIDI" },
        { "ReinterpretAsAfterTouch", "function ReinterpretAsAfterTouch(m : MidiMessage, UseThirdByte : boolean) autotype returns NoteMessage system",
          "(<m : MidiMessage> , <UseThirdByte : boolean>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsAfterTouch, "MIDI" },
        { "ReinterpretAsProgramChange", "function ReinterpretAsProgramChange(m : MidiMessage , UseThirdByte : boolean) autotype returns NoteMessage system",
          "(<m : MidiMessage>, <UseThirdByte : boolean>)",
          "Reinterpret an arbitrary MIDI message - you need to know what you are doing",
          reinterpretAsProgramChange, "MIDI" },
    };

    // Returning a reference is sound because the static table lives until the program ends.
    return table;
}

} // namespace vux
