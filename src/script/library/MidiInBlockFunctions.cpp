/*
 * Gives scripts access to a MIDI input block: its split settings, and the sending of notes,
 * chords, sysex and other messages, at once or after a delay. Each function pops all its
 * arguments, last declared first, before it acts, so a missing block still leaves the stack
 * balanced. popMidiIn may return null; some functions then write to the log, while others do
 * nothing or return a default. Due times reach the block either as the message's time stamp, on
 * the clock that now() reads, or as a separate delay.
 */
#include "script/library/MidiInBlockFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/library/SysexFunctions.h"
#include "script/runtime/AutoSustainer.h"
#include "script/runtime/NoteTracker.h"
#include "script/runtime/ScriptMidiInBlock.h"
#include "script/runtime/SysexManager.h"

#include <cmath>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // Milliseconds with a fraction, so a script's delay in milliseconds can be added directly to
    // give a due time.
    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    /** A MidiInBlock argument; null for no block and for a block of another kind. */
    ScriptMidiInBlock* popMidiIn (RuntimeEngine& engine) { return engine.popBlock().getBlock<ScriptMidiInBlock>(); }

    // Used by the functions that send a single message and by AllNotesOff. The chord,
    // transposition, PlayNote and tracker functions stay silent without a block.
    void reportNoBlock() { RuntimeEngine::DisplayInLogWindow ("Midi Plugin does not exist", true); }

    /** A note-on built from script integers: the channel limited to 1..16, the velocity's low
        eight bits limited to 127, the note's low seven bits. */
    juce::MidiMessage makeNoteOn (int note, int velocity, int channel, double timeStamp)
    {
        // The low half of the status byte holds the channel counted from zero: channel 1 gives
        // 0x90 and 16 gives 0x9F. A channel of 0 is treated as 1, and 20 as 16.
        const auto status = static_cast<juce::uint8> (0x90 + juce::jlimit (1, 16, channel) - 1);
        // The mask comes before the limit: 200 becomes 127, 256 becomes 0 and -1 becomes 127.
        // Velocity 0 gives a note-on that MIDI defines as a note-off.
        return juce::MidiMessage (status, note & 0x7F, juce::jmin (velocity & 0xFF, 127), timeStamp);
    }

    //==============================================================================
    void getMinNote (RuntimeEngine& engine)
    {
        const auto* block = popMidiIn (engine);
        // Without a block, the defaults here and in getMaxNote, 0 and 127, span the whole MIDI
        // note range, and getTranspose gives 0, no shift.
        engine.pushInt (block != nullptr ? block->getMinNote() : 0);
    }

    void getMaxNote (RuntimeEngine& engine)
    {
        const auto* block = popMidiIn (engine);
        engine.pushInt (block != nullptr ? block->getMaxNote() : 127);
    }

    void getTranspose (RuntimeEngine& engine)
    {
        const auto* block = popMidiIn (engine);
        engine.pushInt (block != nullptr ? block->getTranspose() : 0);
    }

    /** The three arguments (block, message, delay) of the delayed senders, popped. */
    template <typename Send>
    void withDelayedMessage (RuntimeEngine& engine, Send send)
    {
        // 0.0 must be the first operand: jmax returns its first operand when the comparison fails,
        // so NaN becomes 0.0 just as a negative delay does.
        const double delay = juce::jmax (0.0, engine.popDouble());
        // Taken before the block is looked up, because it lies above the block on the stack.
        const auto message = engine.takeMidiMessage();

        // send receives a reference to an existing block, so the lambdas passed in need no null
        // test of their own.
        if (auto* block = popMidiIn (engine))
            send (*block, message.toMidiMessage(), delay);
        else
            reportNoBlock();
    }

    // Differs from sendLater only in the block's method, scheduleMidiMessage instead of
    // injectMidiMessageLater; the pops, the delay limit and the report are shared.
    void scheduleMidiEvent (RuntimeEngine& engine)
    {
        withDelayedMessage (engine, [] (ScriptMidiInBlock& block, const juce::MidiMessage& m, double delay)
                            { block.scheduleMidiMessage (m, delay); });
    }

    void sendLater (RuntimeEngine& engine)
    {
        withDelayedMessage (engine, [] (ScriptMidiInBlock& block, const juce::MidiMessage& m, double delay)
                            { block.injectMidiMessageLater (m, delay); });
    }

    void sendSysexInternal (RuntimeEngine& engine)
    {
        // A SysexMessage argument arrives as a string, and fromSysexText turns it into a message.
        const auto& text = getText (engine.popString());
        auto* block = popMidiIn (engine);

        // A missing block is reported before the text is converted. Text that yields no message is
        // dropped without a report.
        if (block == nullptr)
            reportNoBlock();
        else if (auto message = SysexFunctions::fromSysexText (text)) // too short for F0 and F7: nothing to send
            block->injectMidiMessage (message->withTimeStamp (now()));
    }

    void smSendMidiIn (RuntimeEngine& engine)
    {
        // The block is declared second here, so it comes off before the manager, unlike in
        // sendNow, where it comes off last.
        auto* block = popMidiIn (engine);
        const auto& manager = popObject<SysexManager> (engine);

        // withTimeStamp returns a stamped copy, so the manager keeps its message unchanged and can
        // send it again.
        if (block == nullptr)
            reportNoBlock();
        else
            block->injectMidiMessage (manager.message.withTimeStamp (now()));
    }

    void sendNow (RuntimeEngine& engine)
    {
        const auto message = engine.takeMidiMessage();

        // now() replaces whatever time stamp the script's message carries, so the message is due
        // at once.
        if (auto* block = popMidiIn (engine))
            block->injectMidiMessage (message.toMidiMessage().withTimeStamp (now()));
        else
            reportNoBlock();
    }

    void allNotesOff (RuntimeEngine& engine)
    {
        auto* block = popMidiIn (engine);

        if (block == nullptr)
            return reportNoBlock();

        // Read once, so that all 48 messages, 3 controllers on 16 channels, carry the same time.
        const double time = now();

        // In MIDI, controller 123 is All Notes Off, 120 is All Sound Off and 121 is Reset All
        // Controllers. 120 also cuts notes that a pedal holds or that are still in their release.
        for (int channel = 1; channel <= 16; ++channel)
            for (int controller : { 123, 120, 121 })
                block->injectMidiMessage (juce::MidiMessage::controllerEvent (channel, controller, 0).withTimeStamp (time));
    }

    // Like sendNow, but the message goes to processThroughBlock, so the block's settings apply to
    // it instead of its being injected as it is.
    void sendNowRespectingParameters (RuntimeEngine& engine)
    {
        const auto message = engine.takeMidiMessage();

        // The block's input processing runs under its routing lock, as for its device's input.
        if (auto* block = popMidiIn (engine))
            block->processThroughBlock (message.toMidiMessage().withTimeStamp (now()));
        else
            reportNoBlock();
    }

    /** The message once per offset, its note (when it has one) shifted by the offset. */
    template <typename Queue>
    void sendTransposed (const juce::MidiMessage& message, const juce::Array<int>& offsets, Queue queue)
    {
        // One copy is reused for all offsets, while note stays that of the original message, so
        // the offsets do not add up: 60 with 0, 4 and 7 gives 60, 64 and 67.
        auto copy = message;
        const int note = ScriptMidiValue::readByte (message, 1);

        // Only note-ons, note-offs and polyphonic pressure take the note number, wrapped to
        // seven bits; the sum is taken without a sign, so no offset can overflow it.
        for (int offset : offsets)
        {
            // Wraps instead of limiting: 120 + 12 = 132 gives 4, and 5 - 12 = -7 gives 121. A
            // controller message keeps its data and is queued once per offset; an empty array
            // queues nothing.
            copy.setNoteNumber ((int) (((uint32_t) note + (uint32_t) offset) & 0x7fu));
            queue (copy);
        }
    }

    void sendTranspositionsNow (RuntimeEngine& engine)
    {
        const auto offsets = getIntegers (popArrayOf<int> (engine));
        const auto message = engine.takeMidiMessage();

        // The message's own time stamp is its due time: one received or built by the script lies
        // in the past and leaves with the next audio block.
        if (auto* block = popMidiIn (engine))
            sendTransposed (message.toMidiMessage(), offsets, [block] (const juce::MidiMessage& m) { block->injectMidiMessage (m); });
    }

    void sendTranspositionsLater (RuntimeEngine& engine)
    {
        // As in withDelayedMessage, negative values and NaN count as no delay.
        const double delay = juce::jmax (0.0, engine.popDouble());
        const auto offsets = getIntegers (popArrayOf<int> (engine));
        const auto message = engine.takeMidiMessage();

        // The delay is passed to the block separately; the message's own time stamp is not
        // replaced here.
        if (auto* block = popMidiIn (engine))
            sendTransposed (message.toMidiMessage(), offsets,
                            [block, delay] (const juce::MidiMessage& m) { block->injectMidiMessageLater (m, delay); });
    }

    /** One note-on per array element, due at the time given. */
    void sendChord (ScriptMidiInBlock* block, const juce::Array<int>& notes, int velocity, int channel, double dueTime)
    {
        // The callers have popped their arguments by now, so returning early leaves nothing on the
        // stack.
        if (block == nullptr)
            return;

        // Note 0 is only a placeholder that the loop overwrites; velocity, channel and due time
        // are the same for the whole chord.
        auto message = makeNoteOn (0, velocity, channel, dueTime);

        for (int note : notes)
        {
            // setNoteNumber keeps the low seven bits, so 130 is sent as 2. With a velocity of 0
            // the same loop sends the chord's note-offs.
            message.setNoteNumber (note);
            block->injectMidiMessage (message);
        }
    }

    void sendNoteMessagesNow (RuntimeEngine& engine)
    {
        const int channel = engine.popInt();
        const int velocity = engine.popInt();
        const auto notes = getIntegers (popArrayOf<int> (engine));
        // popMidiIn is the one pop left in this argument list. C++ does not fix the order in which
        // arguments are evaluated, so the other pops need statements of their own.
        sendChord (popMidiIn (engine), notes, velocity, channel, now());
    }

    void sendNoteMessagesLater (RuntimeEngine& engine)
    {
        // A negative delay is not corrected: the notes are due at once. One that is not a number
        // counts as none, as in the other delayed senders; as a due time it would never fall due.
        const double requested = engine.popDouble();
        const double delay = std::isnan (requested) ? 0.0 : requested;
        const int channel = engine.popInt();
        const int velocity = engine.popInt();
        const auto notes = getIntegers (popArrayOf<int> (engine));
        // All notes share one due time: a delay of 250 puts the chord 250 ms ahead.
        sendChord (popMidiIn (engine), notes, velocity, channel, now() + delay);
    }

    // Injects the start and the end of the note together, each with its own due time, so the
    // script needs no second call to end it.
    void playNote (RuntimeEngine& engine)
    {
        const int duration = engine.popInt();
        const int start = engine.popInt();
        const int channel = engine.popInt();
        const int velocity = engine.popInt();
        const int note = engine.popInt();
        auto* block = popMidiIn (engine);

        if (block == nullptr)
            return;

        // start counts in milliseconds from this call; a negative one puts the due time in the
        // past.
        const double startTime = now() + start;
        auto message = makeNoteOn (note, velocity, channel, startTime);
        block->injectMidiMessage (message);

        // A note-on with velocity 0 is MIDI's other form of a note-off, so the same message serves
        // again with its note and channel unchanged.
        message.setVelocity (0.0f);
        // The minimum of 1 ms keeps the end after the start: a start of 100 with a duration of 0
        // puts the note-on at +100 ms and the end at +101 ms.
        message.setTimeStamp (startTime + juce::jmax (1, duration));
        block->injectMidiMessage (message);
    }

    void autoSustainerSetTarget (RuntimeEngine& engine)
    {
        auto* block = popMidiIn (engine);
        // A null block is passed on as well, so setTarget has to accept null.
        popObject<AutoSustainer> (engine).setTarget (block);
    }

    void stopAllPendingNotes (RuntimeEngine& engine)
    {
        // The tracker is declared second and comes off first. Without a block, StopAll is not
        // called.
        auto& tracker = popObject<NoteTracker> (engine);

        // Each note ends on the channel it was counted on.
        if (auto* block = popMidiIn (engine))
            tracker.StopAll (*block, false);
    }
} // namespace

const SystemFunctionTable& MidiInBlockFunctions::getTable()
{
    // Where the block is the first parameter, its function pops it last. SM_SendMidiIn and
    // AutoSustainer_SetTarget declare it second, and their functions pop it first. Reordering a
    // declaration therefore needs the same change in the function's pops.
    static const SystemFunctionTable table {
        { "GetMinNoteFromMidiInBlock", "function GetMinNoteFromMidiInBlock(aBlock : MidiInBlock) returns int system",
          "(<aBlock : MidiInBlock>)", "Gets the min note number defined for the keyboard split", getMinNote, "Plugins" },
        { "GetMaxNoteFromMidiInBlock", "function GetMaxNoteFromMidiInBlock(aBlock : MidiInBlock) returns int system",
          "(<aBlock : MidiInBlock>)", "Gets the max note number defined for the keyboard split", getMaxNote, "Plugins" },
        { "GetTransposeFromMidiInBlock", "function GetTransposeFromMidiInBlock(aBlock : MidiInBlock) returns int system",
          "(<aBlock : MidiInBlock>)", "Gets the transpose in semitones defined for the keyboard split", getTranspose, "Plugins" },
        { "ScheduleMidiEvent", "function ScheduleMidiEvent(p : MidiInBlock, m : midiMessage, delayInMS : double) Autotype system",
          "(<p : MidiInBlock>, <m : midiMessage>, <delayInMS : double>)",
          "Schedule a MIDI event to be reprocessed at some specified time in the future", scheduleMidiEvent, "System" },
        { "SendLater", "function SendLater(p : MidiInBlock, m : midiMessage, delayInMS : double) Autotype system",
          "(<p : MidiInBlock>, <m : midiMessage>, <delayInMS : double>)",
          "Schedule a MIDI event to be sent out at some specified time in the future", sendLater, "System" },
        { "SendSysexInternal", "function SendSysexInternal(p : MidiInBlock, m : SysexMessage) system",
          "(<p : MidiOutBlock>, <m : SysexMessage>)",
          "Send a MIDI sysex message out immediately from a MIDI In block", sendSysexInternal, "System" },
        { "SM_SendMidiIn", "function SM_SendMidiIn(sm : SysexManager, midiIn : MidiInBlock) system",
          "(<sm : SysexManager>, <midiIn : MidiInBlock>)", "Send a stored sysex message from a MidiIn block", smSendMidiIn, "Sysex" },
        { "SendNow", "function SendNow(p : MidiInBlock, m : midiMessage) Autotype system",
          "(<p : MidiInBlock>, <m : midiMessage>)", "Send a MIDI event out immediately", sendNow, "System" },
        { "AllNotesOff", "function AllNotesOff(p : MidiInBlock) system",
          "(<p : MidiInBlock>)", "Send All Notes Off and reset controllers", allNotesOff, "System" },
        { "SendNowRespectingParameters", "function SendNowRespectingParameters(p : MidiInBlock, m : midiMessage) Autotype system",
          "(<p : MidiInBlock>, <m : midiMessage>)",
          "Send a MIDI event out after applying MidiInBlock parameters", sendNowRespectingParameters, "System" },
        { "SendNoteMessageWithTranspositionsNow",
          "function SendNoteMessageWithTranspositionsNow(p : MidiInBlock, m : NoteMessage, transpositions : integer array) system",
          "(<p : MidiInBlock>, <m : NoteMessage>, <transpositions : integer array>)",
          "Send multiple note on or note off events out immediately using note number added to each offset in the array",
          sendTranspositionsNow, "System" },
        { "SendNoteMessagesNow",
          "function SendNoteMessagesNow(p : MidiInBlock, noteNumbers : integer array, velocity : integer, channel : integer) system",
          "(<p : MidiInBlock>, <noteNumbers : integer array>, <velocity : integer>, <channel : integer>)",
          "Create a chord of note on or off events using the array of note numbers and send it out immediately",
          sendNoteMessagesNow, "System" },
        { "PlayNote",
          "function PlayNote(p : MidiInBlock, noteNumber : integer, velocity : integer, channel : integer, startTimeMS : integer, duration : integer) system",
          "(<p : MidiInBlock>, <noteNumber : integer>, <velocity : integer>, <channel : integer>, <startTimeMS : integer>, <durationMS : integer>)",
          "Send a noteOn event at startTimeMS and a noteOff event at durationMS later. If duration is less than 1 then we make it 1",
          playNote, "System" },
        { "SendNoteMessageWithTranspositionsLater",
          "function SendNoteMessageWithTranspositionsLater(p : MidiInBlock, m : NoteMessage, transpositions : integer array, delayInMS : double) system",
          "(<p : MidiInBlock>, <m : NoteMessage>, <transpositions : integer array>, <delayInMS : double>)",
          "Send multiple MIDI noteon or noteoff events out some miliseconds later using note number added to each offset in the array",
          sendTranspositionsLater, "System" },
        { "SendNoteMessagesLater",
          "function SendNoteMessagesLater(p : MidiInBlock, noteNumbers : integer array, velocity : integer, channel : integer, delayInMS : double) system",
          "(<p : MidiInBlock>, <noteNumbers : integer array>, <velocity : integer>, <channel : integer>, <delayInMS : double>)",
          "Create a chord of note on or off events using the array of note numbers and send it out some milliseconds later",
          sendNoteMessagesLater, "System" },
        { "AutoSustainer_SetTarget", "function AutoSustainer_SetTarget(sustainer : AutoSustainer, m : MidiInBlock) system",
          "(<sustainer : AutoSustainer>, <m : MidiInBlock>)",
          "Specify the MidiInBlock to use for sending out notes using this AutoSustainer object", autoSustainerSetTarget, "Note Management" },
        { "StopAllPendingNotes", "function StopAllPendingNotes(m : MidiInBlock, nt : NoteTracker) system",
          "(<m : MidiInBlock>, <nt : NoteTracker>)",
          "Send note offs for all pending notes in the tracker", stopAllPendingNotes, "Note Management" },
    };

    return table;
}

} // namespace vux
