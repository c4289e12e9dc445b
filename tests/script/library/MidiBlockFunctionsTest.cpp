/*
 * Plays MIDI from small scripts and checks what arrives at three places: the MIDI IN block's
 * queue, that block's direct output, and what the MIDI OUT block sent. A test builds a
 * BlockScript, changes block settings if it needs to, calls run(), and then takes the results.
 * Taking empties the place it reads, so settings are changed and their own output is taken before
 * run(). Queue times are absolute, so run() notes the clock on both sides and the tests check due
 * times against that span.
 */
#include "LibraryTestSupport.h"

#include "script/runtime/AutoSustainer.h"
#include "script/runtime/NoteTracker.h"
#include "script/runtime/VXSRTString.h"

// Scripts playing into a rackspace's MIDI IN block and out of its MIDI OUT block: when what they
// queue falls due, what the block's own settings do to it, and what happens without a block.

namespace vux::test
{
namespace
{

// Shared by the scripts below, so a test body can use these globals without declaring them.
// Further declarations are appended after them and have to use other names.
const char* const declarations = "var keys : MidiInBlock\nvar port : MidiOutBlock\nvar r : Integer\nvar sm : SysexManager\n"
                                 "var nt : NoteTracker\nvar sus : AutoSustainer\nvar text : SysexMessage\n";

/** A script of one main() over the library host's blocks. */
struct BlockScript
{
    // Compiles the script but does not run it, which leaves room for a test to change the blocks
    // or globals first. The extra declarations land between the shared ones and main().
    explicit BlockScript (const juce::String& body, const juce::String& moreDeclarations = {})
        : script (declarations + moreDeclarations + "Function main()\n" + body + "\nEnd\n")
    {
        // Not an ASSERT: the fatal macros return from the enclosing function with a value, which a
        // constructor does not allow. A script that fails to compile is therefore reported here
        // and the test goes on.
        EXPECT_TRUE (script.outcome.compiled) << script.outcome.message;
        // Drops what was logged up to here, so that logLines() shows the run's own messages.
        script.log.forget();
    }

    /** Runs main(); the run's error text, empty when none. Notes the time around the run. */
    juce::String run()
    {
        // A script reads the clock somewhere between before and after, so a message sent with
        // delay d is due between before + d and after + d. Tests compare against that window
        // instead of an exact time.
        before = juce::Time::getMillisecondCounterHiRes();
        const auto error = script.callCatching ("main");
        after = juce::Time::getMillisecondCounterHiRes();
        return error;
    }

    LibraryTestBlocks& blocks() { return script.host().blocks; }
    MIDIMessageReceiver& midiIn() { return *blocks().midiIn; }

    /** A waiting message of the MIDI IN block's queue: its bytes, its due time after the run
        started, and whether it comes in again as input when due. */
    struct Queued
    {
        juce::String bytes;
        // In milliseconds and relative to before, so it is negative for a message whose time stamp
        // lies ahead of the run.
        double due;
        // Taken from the queue entry's flag: set for ScheduleMidiEvent, clear for the Send
        // functions.
        bool scheduled;
    };

    /** Everything the MIDI IN block's queue holds, in due order (bytes for equal times). */
    std::vector<Queued> takeQueued()
    {
        // Empties the queue while reading it, so a second call returns nothing until the script
        // queues more.
        std::vector<Queued> queued;
        MidiMessagePriorityQueue::Entry entry;

        // The limit lies far beyond the clock's values, so messages due in the future are popped
        // too, without waiting for them.
        while (midiIn().getScheduledMessages().popDue (1.0e300, entry) == MidiMessagePriorityQueue::PopResult::popped)
            queued.push_back ({ hexOf (entry.toMessage()), entry.dueTime - before, entry.flag != 0 });

        // Equal times are ordered by their bytes, which gives tests that index the result a fixed
        // order even for messages queued at the same moment.
        std::sort (queued.begin(), queued.end(), [] (const Queued& a, const Queued& b)
                   { return a.due != b.due ? a.due < b.due : a.bytes < b.bytes; });
        return queued;
    }

    juce::StringArray logLines() { return script.log.getLines(); }

    LibraryScript script;
    // Both stay 0 until run(), so takeQueued() gives meaningful relative times only after it.
    double before = 0.0, after = 0.0;
};

TEST (MidiInBlockFunctions, AllNotesOffQueuesThreeControllersOnEveryChannelNow)
{
    BlockScript s ("AllNotesOff(keys)");
    ASSERT_EQ (s.run(), "");

    const auto queued = s.takeQueued();
    // 16 channels times three controllers.
    ASSERT_EQ (queued.size(), 48u);
    juce::StringArray bytes;

    for (const auto& q : queued)
    {
        bytes.add (q.bytes);
        EXPECT_EQ (q.due, queued.front().due) << "all at one time";
        EXPECT_FALSE (q.scheduled);
    }

    EXPECT_GE (queued.front().due, 0.0);
    EXPECT_LE (queued.front().due, s.after - s.before);

    // The controllers are 123 (all notes off), 120 (all sound off) and 121 (reset all
    // controllers), each with value 0. Channel index 15 gives status BF, so "BF 7B 00" must be
    // among the messages.
    for (int channel = 0; channel < 16; ++channel)
        for (const char* controller : { "7B", "78", "79" })
            EXPECT_TRUE (bytes.contains (juce::String::toHexString (0xB0 + channel).toUpperCase() + " " + controller + " 00"))
                << channel + 1 << " " << controller;
}

TEST (MidiInBlockFunctions, PlayNoteLimitsItsValuesAndEndsTheNoteAtLeastOneMillisecondLater)
{
    struct Case { const char* call; const char* on; const char* off; double start, length; };
    // Note and velocity keep their low seven bits, while the channel is limited to 1..16. The end
    // is a note-on with velocity 0 rather than a note-off status, and lengths of 0 and -3 both
    // become 1 ms.
    const Case cases[] = {
        { "PlayNote(keys, 60, 300, 20, 0, 0)", "9F 3C 2C", "9F 3C 00", 0, 1 },      // velocity 300 plays 44, channel 20 plays 16
        { "PlayNote(keys, 188, 100, 0, 50, -3)", "90 3C 64", "90 3C 00", 50, 1 },   // note 188 is 60, channel 0 is 1
        { "PlayNote(keys, 64, 256, 5, 10, 200)", "94 40 00", "94 40 00", 10, 200 }, // velocity 256 keeps its low bits: 0
    };

    for (const auto& c : cases)
    {
        BlockScript s (c.call);
        ASSERT_EQ (s.run(), "");
        const auto queued = s.takeQueued();
        ASSERT_EQ (queued.size(), 2u) << c.call;

        EXPECT_EQ (queued[0].bytes, c.on) << c.call;
        EXPECT_EQ (queued[1].bytes, c.off) << c.call;
        EXPECT_GE (queued[0].due, c.start) << c.call;
        EXPECT_LE (queued[0].due, c.start + (s.after - s.before)) << c.call;
        // The start is checked against the window of the run, but the distance between the two
        // messages does not depend on when the script read the clock. The tolerance covers
        // rounding in the subtraction of large millisecond values.
        EXPECT_NEAR (queued[1].due - queued[0].due, c.length, 1.0e-6) << c.call;
    }
}

TEST (MidiInBlockFunctions, DelaysAndTheTimeStampsTheMessagesAreDueAt)
{
    struct Case { const char* call; const char* bytes; double earliest, latest; bool scheduled; };
    // Works as a marker because no case expects a real time of -1; a new case with that delay
    // would be mistaken for "now".
    const double now = -1.0; // stands for "between the start and the end of the run"
    // The functions differ on negative delays: SendNoteMessagesLater keeps -30 as a time before
    // the run, while the others treat it as no delay. Only ScheduleMidiEvent marks its message to
    // come in again as input.
    const Case cases[] = {
        { "SendLater(keys, MakeNoteMessage(60, 1), 250)", "90 3C 01", 250, 250, false },
        { "SendLater(keys, MakeNoteMessage(60, 1), -5)", "90 3C 01", now, now, false },
        { "ScheduleMidiEvent(keys, MakeNoteMessage(60, 1), 40)", "90 3C 01", 40, 40, true },
        { "ScheduleMidiEvent(keys, MakeNoteMessage(60, 1), -40)", "90 3C 01", now, now, true },
        { "SendNoteMessagesLater(keys, [61], 1, 1, 30)", "90 3D 01", 30, 30, false },
        { "SendNoteMessagesLater(keys, [61], 1, 1, -30)", "90 3D 01", -30, -30, false },  // not corrected: due at once
        { "SendNoteMessageWithTranspositionsLater(keys, MakeNoteMessage(60, 1), [1], -30)", "90 3D 01", now, now, false },
        { "SendNoteMessageWithTranspositionsLater(keys, MakeNoteMessage(60, 1), [1], 30)", "90 3D 01", 30, 30, false },
        // A delay that is not a number is no delay: the message must not wait for ever.
        { "SendLater(keys, MakeNoteMessage(60, 1), Sqrt(-1))", "90 3C 01", now, now, false },
        { "ScheduleMidiEvent(keys, MakeNoteMessage(60, 1), Sqrt(-1))", "90 3C 01", now, now, true },
        { "SendNoteMessagesLater(keys, [61], 1, 1, Sqrt(-1))", "90 3D 01", now, now, false },
        { "SendNoteMessageWithTranspositionsLater(keys, MakeNoteMessage(60, 1), [1], Sqrt(-1))", "90 3D 01", now, now, false },
    };

    for (const auto& c : cases)
    {
        BlockScript s (c.call);
        ASSERT_EQ (s.run(), "");
        const auto queued = s.takeQueued();
        ASSERT_EQ (queued.size(), 1u) << c.call;

        const double span = s.after - s.before;
        EXPECT_EQ (queued[0].bytes, c.bytes) << c.call;
        EXPECT_EQ (queued[0].scheduled, c.scheduled) << c.call;
        // For "now" the window is 0 to span. For a delay of 250 it is 250 to 250 + span, and for
        // the uncorrected -30 it is -30 to -30 + span.
        EXPECT_GE (queued[0].due, c.earliest == now ? 0.0 : c.earliest) << c.call;
        EXPECT_LE (queued[0].due, (c.latest == now ? 0.0 : c.latest) + span) << c.call;
    }
}

TEST (MidiInBlockFunctions, TranspositionsShiftOnlyNotesAndKeepTheMessagesOwnTime)
{
    // Transposed notes wrap to seven bits instead of being limited: 120 + 12 is 132 and plays 4,
    // and poly touch 60 - 61 is -1 and becomes 7F. The controller message goes out once per
    // transposition with its number unchanged, which accounts for the two equal B0 07 64.
    BlockScript s ("m = ReinterpretAsControllerMessage(MakeNoteMessage(7, 100)) p = ReinterpretAsPolyTouchMessage(MakeNoteMessage(60, 9)) "
                   "SendNoteMessageWithTranspositionsNow(keys, MakeNoteMessage(120, 100), [0, 12]) "
                   "SendNoteMessageWithTranspositionsNow(keys, m, [5, 6]) "
                   "SendNoteMessageWithTranspositionsNow(keys, p, [-61]) "
                   "SendNoteMessageWithTranspositionsNow(keys, MakeNoteMessage(1, 100), [2147483647])",  // wraps: note 0
                   "var m : NoteMessage\nvar p : NoteMessage\n");
    ASSERT_EQ (s.run(), "");

    juce::StringArray bytes;

    for (const auto& q : s.takeQueued())
    {
        bytes.add (q.bytes);
        // These messages carry their own time stamp of 0 into the queue. Relative to the start of
        // the run that is far in the past, hence below zero.
        EXPECT_LT (q.due, 0.0) << "a message the script built is due at once";
    }

    bytes.sort (false);
    EXPECT_EQ (bytes.joinIntoString (", "), "90 00 64, 90 04 64, 90 78 64, A0 7F 09, B0 07 64, B0 07 64");
}

TEST (MidiInBlockFunctions, OnlyTheRespectingSendIsSubjectToTheBlocksKeyRangeAndTransposition)
{
    BlockScript s ("SendNow(keys, MakeNoteMessage(40, 100)) SendNowRespectingParameters(keys, MakeNoteMessage(41, 100)) "
                   "SendNowRespectingParameters(keys, MakeNoteMessage(60, 100))");
    // Set after the script is built and before it runs, so the send functions meet the new
    // settings. The output taken next would otherwise be mixed into the result.
    s.midiIn().setParameterValue (MIDIMessageReceiver::minNoteParameter, noteValue (48));
    s.midiIn().setParameterValue (MIDIMessageReceiver::transposeParameter, transposeValue (12));
    s.blocks().takeMidiInOutput(); // what the block sends when its settings change

    ASSERT_EQ (s.run(), "");
    // In hex, 28 is note 40 and 48 is note 72. SendNow lets 40 through although it lies below the
    // minimum of 48.
    EXPECT_EQ (s.blocks().takeMidiInOutput(), "90 28 64, 90 48 64") << "40 as it was, 41 dropped, 60 transposed to 72";
}

TEST (MidiInBlockFunctions, ARespectingAutoSustainerPlaysThroughTheBlocksSettings)
{
    // Note 30 lies below the minimum of 48, so neither its start nor its velocity 0 release may
    // reach the output. Note 70, hex 46, is what remains.
    BlockScript s ("AutoSustainer_SetTarget(sus, keys) AutoSustainer_RespectParameters(sus, True) "
                   "AutoSustainer_Play(sus, MakeNoteMessage(30, 100)) AutoSustainer_Play(sus, MakeNoteMessage(30, 0)) "
                   "AutoSustainer_Play(sus, MakeNoteMessage(70, 100))");
    s.midiIn().setParameterValue (MIDIMessageReceiver::minNoteParameter, noteValue (48));
    s.blocks().takeMidiInOutput();

    ASSERT_EQ (s.run(), "");
    EXPECT_EQ (s.blocks().takeMidiInOutput(), "90 46 64");
}

TEST (MidiInBlockFunctions, StopAllPendingNotesEndsEachNoteOnTheChannelItWasHeldOn)
{
    // The first two notes are recorded with channel 5 and end with status 94. GotNoteOn is given
    // no channel, so note 64 ends on channel 1 with status 90. The count read afterwards shows
    // that the tracker has been emptied.
    BlockScript s ("GotNote(nt, MakeNoteMessageEx(60, 100, 5)) GotNote(nt, MakeNoteMessageEx(62, 100, 5)) GotNoteOn(nt, 64) "
                   "StopAllPendingNotes(keys, nt) r = NoteOnCount(nt)");
    ASSERT_EQ (s.run(), "");

    EXPECT_EQ (s.blocks().takeMidiInOutput(), "90 40 00, 94 3C 00, 94 3E 00");
    EXPECT_EQ (s.script.valueOf ("r"), "0");
}

TEST (MidiInBlockFunctions, TheGettersReadTheBlocksSettings)
{
    // Packs three settings into one Integer so that a single result checks them together: 36, 96
    // and -12 give 36095988, which still fits into 32 bits.
    BlockScript s ("r = GetMinNoteFromMidiInBlock(keys) * 1000000 + GetMaxNoteFromMidiInBlock(keys) * 1000 "
                   "+ GetTransposeFromMidiInBlock(keys)");
    s.midiIn().setParameterValue (MIDIMessageReceiver::minNoteParameter, noteValue (36));
    s.midiIn().setParameterValue (MIDIMessageReceiver::maxNoteParameter, noteValue (96));
    s.midiIn().setParameterValue (MIDIMessageReceiver::transposeParameter, transposeValue (-12));

    ASSERT_EQ (s.run(), "");
    EXPECT_EQ (s.script.valueOf ("r"), juce::String (36 * 1000000 + 96 * 1000 - 12));
}

TEST (MidiInBlockFunctions, SysexTooShortForItsFramingSendsNothing)
{
    // One script is run four times with different text, written into its global from C++ before
    // each run. Both outputs are taken after a run, so nothing carries over into the next check.
    BlockScript s ("SendSysexInternal(keys, text) SendSysexExternal(port, text)");

    for (const char* shortText : { "", "F0", "F0F" })
    {
        s.script.object<VXSRTString> ("text").text = shortText;
        ASSERT_EQ (s.run(), "");
        EXPECT_EQ (s.blocks().takeMidiInOutput(), "") << shortText;
        EXPECT_EQ (s.blocks().takeSent(), "") << shortText;
    }

    // Between the framing bytes, FF becomes 7F and 80 becomes 00, while F0 and F7 keep their high
    // bit.
    s.script.object<VXSRTString> ("text").text = "F0FF80F7";
    ASSERT_EQ (s.run(), "");
    EXPECT_EQ (s.blocks().takeMidiInOutput(), "F0 7F 00 F7") << "data bytes keep seven bits";
    EXPECT_EQ (s.blocks().takeSent(), "F0 7F 00 F7");
}

TEST (MidiOutBlockFunctions, SendAtOnceAndResendTheStoredMessage)
{
    // The stored sysex is sent twice to show that SM_SendMidiOut leaves it in the manager.
    BlockScript s ("SendNowExternal(port, MakeNoteMessageEx(60, 100, 2)) SendSysexExternal(port, #F0 7E 7F 09 01 F7) "
                   "SM_CreateSysexFromString(sm, \"F0 43 10 F7\") SM_SendMidiOut(sm, port) SM_SendMidiOut(sm, port)");
    ASSERT_EQ (s.run(), "");

    EXPECT_EQ (s.blocks().takeSent(), "91 3C 64, F0 7E 7F 09 01 F7, F0 43 10 F7, F0 43 10 F7");
    EXPECT_EQ (s.blocks().takeMidiInOutput(), "") << "nothing goes through the graph";
}

/** A block variable that names no block of its kind: the MIDI IN type bound to the MIDI OUT
    block resolves to none, and so does the MIDI OUT type bound to the MIDI IN block. */
TEST (MidiBlockFunctions, WithoutABlockTheSendersLogOrStaySilentAndTheGettersGiveNeutralValues)
{
    struct Case { const char* call; const char* logged; };
    // A null in the second column means the call must log nothing. The differences are part of
    // what is tested: SendNow logs, for instance, while PlayNote stays silent, and SM_SendMidiOut
    // uses the text for the MIDI IN side.
    const Case cases[] = {
        { "r = GetMinNoteFromMidiInBlock(notIn) + GetMaxNoteFromMidiInBlock(notIn) * 1000 + GetTransposeFromMidiInBlock(notIn)", nullptr },
        { "ScheduleMidiEvent(notIn, MakeNoteMessage(60, 1), 0)", "Midi Plugin does not exist" },
        { "SendLater(notIn, MakeNoteMessage(60, 1), 0)", "Midi Plugin does not exist" },
        { "SendSysexInternal(notIn, #F0 01 F7)", "Midi Plugin does not exist" },
        { "SM_SendMidiIn(sm, notIn)", "Midi Plugin does not exist" },
        { "SendNow(notIn, MakeNoteMessage(60, 1))", "Midi Plugin does not exist" },
        { "AllNotesOff(notIn)", "Midi Plugin does not exist" },
        { "SendNowRespectingParameters(notIn, MakeNoteMessage(60, 1))", "Midi Plugin does not exist" },
        { "SendNoteMessageWithTranspositionsNow(notIn, MakeNoteMessage(60, 1), [0])", nullptr },
        { "SendNoteMessagesNow(notIn, [60], 1, 1)", nullptr },
        { "PlayNote(notIn, 60, 1, 1, 0, 1)", nullptr },
        { "SendNoteMessageWithTranspositionsLater(notIn, MakeNoteMessage(60, 1), [0], 0)", nullptr },
        { "SendNoteMessagesLater(notIn, [60], 1, 1, 0)", nullptr },
        { "GotNoteOn(nt, 60) StopAllPendingNotes(notIn, nt) r = NoteOnCount(nt) * 127000", nullptr },
        { "SendNowExternal(notOut, MakeNoteMessage(60, 1))", "MidiOut Block does not exist" },
        { "SendSysexExternal(notOut, #F0 01 F7)", "MidiOut Block does not exist" },
        { "SM_SendMidiOut(sm, notOut)", "Midi Plugin does not exist" },
    };

    for (const auto& c : cases)
    {
        // Setting r to 127000 first lets one check serve the whole table. Calls that do not touch
        // r leave it alone, the getters' neutral values 0, 127 and 0 add up to 127 * 1000, and a
        // tracker that keeps its one note gives 1 * 127000.
        BlockScript s (juce::String ("r = 127000 ") + c.call, "var notIn : MidiInBlock\nvar notOut : MidiOutBlock\n");
        ASSERT_EQ (s.run(), "") << c.call;

        EXPECT_EQ (s.logLines(), c.logged != nullptr ? juce::StringArray (c.logged) : juce::StringArray()) << c.call;
        EXPECT_EQ (s.script.valueOf ("r"), "127000") << c.call << ": the neutral values, the tracker keeps its note";
        EXPECT_EQ (s.takeQueued().size(), 0u) << c.call;
        EXPECT_EQ (s.blocks().takeMidiInOutput(), "") << c.call;
        EXPECT_EQ (s.blocks().takeSent(), "") << c.call;
    }
}

TEST (MidiBlockFunctions, AutoSustainerWithoutABlockLosesItsTarget)
{
    // The second SetTarget resolves to no block and must clear the target set by the first. If the
    // old one stayed, the Play after it would send "90 3C 01" to the MIDI IN block.
    BlockScript s ("AutoSustainer_SetTarget(sus, keys) AutoSustainer_SetTarget(sus, notIn) AutoSustainer_Play(sus, MakeNoteMessage(60, 1))",
                   "var notIn : MidiInBlock\n");
    ASSERT_EQ (s.run(), "");

    EXPECT_EQ (s.script.object<AutoSustainer> ("sus").getTarget(), nullptr);
    EXPECT_EQ (s.blocks().takeMidiInOutput(), "");
}

TEST (MidiBlockFunctions, EveryBlockFunctionRefusesAMissingBlock)
{
    // Unlike a variable that resolves to none, these make the call itself throw. That includes the
    // functions that stay silent in the test without a block, and the message is the same for MIDI
    // IN and MIDI OUT.
    const char* const calls[] = {
        "r = GetMinNoteFromMidiInBlock(goneIn)", "r = GetMaxNoteFromMidiInBlock(goneIn)", "r = GetTransposeFromMidiInBlock(goneIn)",
        "ScheduleMidiEvent(goneIn, MakeNoteMessage(60, 1), 0)", "SendLater(goneIn, MakeNoteMessage(60, 1), 0)",
        "SendSysexInternal(goneIn, #F0 01 F7)", "SM_SendMidiIn(sm, goneIn)", "SendNow(goneIn, MakeNoteMessage(60, 1))",
        "AllNotesOff(goneIn)", "SendNowRespectingParameters(goneIn, MakeNoteMessage(60, 1))",
        "SendNoteMessageWithTranspositionsNow(goneIn, MakeNoteMessage(60, 1), [0])", "SendNoteMessagesNow(goneIn, [60], 1, 1)",
        "PlayNote(goneIn, 60, 1, 1, 0, 1)", "SendNoteMessageWithTranspositionsLater(goneIn, MakeNoteMessage(60, 1), [0], 0)",
        "SendNoteMessagesLater(goneIn, [60], 1, 1, 0)", "AutoSustainer_SetTarget(sus, goneIn)", "StopAllPendingNotes(goneIn, nt)",
        "SendNowExternal(goneOut, MakeNoteMessage(60, 1))", "SendSysexExternal(goneOut, #F0 01 F7)", "SM_SendMidiOut(sm, goneOut)",
    };

    for (const char* call : calls)
    {
        // A script of its own for each call, because an exception ends main() and the calls after
        // it would not be tested.
        BlockScript s (call, "var goneIn : MidiInBlock\nvar goneOut : MidiOutBlock\n");
        EXPECT_EQ (s.run(), "VXScript System Function Exception: Attempt to access plugin that is either missing or not enabled for VXScript")
            << call;
    }
}

} // namespace
} // namespace vux::test
