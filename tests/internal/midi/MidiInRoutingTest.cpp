// The MIDI IN block's routing, as a player meets it: channel map, split, transposition,
// velocity window and scaling, note pairing per device, the monophonic modes, the
// program-change policy, and note-offs that leave the way their note-ons went.
#include "MidiBlockTestSupport.h"

#include "app/AppSettings.h"
#include "document/RackSpaceManager.h"
#include "support/LockHeldElsewhere.h"

#include <functional>

namespace vux
{
namespace
{
using test::controller;
using test::noteOff;
using test::noteOn;
using Block = MIDIMessageReceiver;

/** One step of a case: a message from a device, or a change made between messages. */
struct Step
{
    // This constructor leaves action empty, and the loop that runs the cases uses that emptiness
    // to tell a message step from a change.
    Step (const char* deviceToUse, juce::MidiMessage messageToSend) : device (deviceToUse), message (std::move (messageToSend)) {}
    // Deliberately not explicit: the std::function that set() returns turns into a Step inside the
    // braced lists of the table.
    Step (std::function<void (test::MidiInBlock&)> change) : action (std::move (change)) {}

    // Device and message mean something only while action is empty; a change step leaves both at
    // their defaults.
    juce::String device;
    juce::MidiMessage message;
    std::function<void (test::MidiInBlock&)> action;
};

// Returns the change instead of making it, because the block does not exist yet when the table is
// built. Parameter and value are captured by copy, so the step can run later against whichever
// block the case creates.
std::function<void (test::MidiInBlock&)> set (int parameter, float value)
{
    return [=] (test::MidiInBlock& in) { in.set (parameter, value); };
}

struct RoutingCase
{
    const char* what;
    std::vector<Step> steps;
    // The hex text of the blocks that gave output, joined by ", ". A block that gives nothing adds
    // nothing, so a dropped message shows only by its absence.
    const char* expected;
};

// Two data bytes between the F0 and F7 that JUCE adds, hence "F0 7D 01 F7". The temporary string
// lives to the end of the full expression, long enough for the bytes to be copied.
juce::MidiMessage sysex() { return juce::MidiMessage::createSysExMessage (juce::String ("\x7d\x01").toRawUTF8(), 2); }

TEST (MidiInRouting, WhatThePlayerPlaysLeavesAsTheSettingsSay)
{
    // Expected bytes are hexadecimal: "99 3C 64" is a note-on on channel 10, note 60, velocity
    // 100. Parameters 0 and 2 are the map entries of channels 1 and 3, and the value 0 blocks a
    // channel. In the velocity window case 50 lies 30/80 of the way from 20 to 100, which lands
    // near 48 (30 hex) of 127. Steps run in order, so a change placed between a note-on and its
    // note-off tests a held key.
    const RoutingCase cases[] = {
        { "channel 3 off: its notes and their note-offs go, system messages pass",
          { set (2, 0.0f), { "A", noteOn (3, 60, 100) }, { "A", noteOff (3, 60) }, { "A", sysex() }, { "A", juce::MidiMessage::midiClock() } },
          "F0 7D 01 F7, F8" },
        { "channel 1 mapped to 10",
          { set (0, test::channelValue (10)), { "A", noteOn (1, 60, 100) }, { "A", controller (1, 7, 90) } },
          "99 3C 64, B9 07 5A" },
        { "split 60..72: 59 and its note-off go, 72 passes",
          { set (Block::minNoteParameter, test::noteValue (60)), set (Block::maxNoteParameter, test::noteValue (72)),
            { "A", noteOn (1, 59, 100) }, { "A", noteOff (1, 59) }, { "A", noteOn (1, 72, 100) }, { "A", noteOff (1, 72) } },
          "90 48 64, 80 48 00" },
        { "transpose 12: 120 goes with its note-off, 115 becomes 127",
          { set (Block::transposeParameter, test::transposeValue (12)),
            { "A", noteOn (1, 120, 100) }, { "A", noteOff (1, 120) }, { "A", noteOn (1, 115, 100) }, { "A", noteOff (1, 115) } },
          "90 7F 64, 80 7F 00" },
        { "velocity window 20..100: 10 goes, 50 is scaled to 48, a note-on at velocity 0 still releases",
          { set (Block::minNoteVelocityParameter, test::velocityValue (20)), set (Block::maxNoteVelocityParameter, test::velocityValue (100)),
            { "A", noteOn (1, 60, 10) }, { "A", noteOn (1, 61, 50) }, { "A", noteOn (1, 61, 0) } },
          "90 3D 30, 90 3D 00" },
        { "Scale to 64..127: 1, 127 and 64 give 64, 127 and 95",
          { set (Block::minScaledNoteVelocityParameter, test::velocityValue (64)),
            { "A", noteOn (1, 60, 1) }, { "A", noteOn (1, 61, 127) }, { "A", noteOn (1, 62, 64) } },
          "90 3C 40, 90 3D 7F, 90 3E 5F" },
        { "Constrain to 64..100: 30, 110 and 80 give 64, 100 and 80",
          { set (Block::outputVelocityModeParameter, 1.0f), set (Block::minScaledNoteVelocityParameter, test::velocityValue (64)),
            set (Block::maxScaledNoteVelocityParameter, test::velocityValue (100)),
            { "A", noteOn (1, 60, 30) }, { "A", noteOn (1, 61, 110) }, { "A", noteOn (1, 62, 80) } },
          "90 3C 40, 90 3D 64, 90 3E 50" },
        { "Scale with a window of one velocity gives the bottom of the output range",
          { set (Block::minNoteVelocityParameter, test::velocityValue (80)), set (Block::maxNoteVelocityParameter, test::velocityValue (80)),
            set (Block::minScaledNoteVelocityParameter, test::velocityValue (20)), set (Block::maxScaledNoteVelocityParameter, test::velocityValue (40)),
            { "A", noteOn (1, 60, 80) }, { "A", noteOn (1, 61, 79) } },
          "90 3C 14" },
        { "a note-off from another device, or of a note never played, goes",
          { { "A", noteOn (1, 60, 100) }, { "B", noteOff (1, 60) }, { "B", noteOff (1, 61) }, { "A", noteOff (1, 60) } },
          "90 3C 64, 80 3C 00" },
        { "highest note only: 64 replaces 60, 62 stays silent, releasing 64 brings nothing back",
          { set (Block::monoHighestOnlyParameter, 1.0f),
            { "A", noteOn (1, 60, 100) }, { "A", noteOn (1, 64, 100) }, { "A", noteOn (1, 62, 100) }, { "A", noteOff (1, 64) } },
          "90 3C 64, 90 3C 00, 90 40 64, 80 40 00" },
        { "lowest note only: 60 replaces 64, 62 stays silent",
          { set (Block::monoLowestOnlyParameter, 1.0f),
            { "A", noteOn (1, 64, 100) }, { "A", noteOn (1, 60, 100) }, { "A", noteOn (1, 62, 100) } },
          "90 40 64, 90 40 00, 90 3C 64" },
        { "in both monophonic modes a key's release leaves with velocity 0",
          { set (Block::monoHighestOnlyParameter, 1.0f), { "A", noteOn (1, 64, 100) }, { "A", juce::MidiMessage::noteOff (1, 64, (juce::uint8) 70) },
            set (Block::monoHighestOnlyParameter, 0.0f), set (Block::monoLowestOnlyParameter, 1.0f),
            { "A", noteOn (1, 60, 100) }, { "A", juce::MidiMessage::noteOff (1, 60, (juce::uint8) 70) } },
          "90 40 64, 80 40 00, 90 3C 64, 80 3C 00" },
        { "the channel map changed with a key held: its note-off goes where the note went",
          { { "A", noteOn (1, 60, 100) }, set (0, test::channelValue (2)), { "A", noteOff (1, 60) }, { "A", noteOn (1, 60, 90) } },
          "90 3C 64, 80 3C 00, 91 3C 5A" },
        { "channel blocked with a key held: the note still ends",
          { { "A", noteOn (1, 60, 100) }, set (0, 0.0f), { "A", noteOff (1, 60) } },
          "90 3C 64, 80 3C 00" },
        { "split changed with a key held: the note still ends; a note dropped by the split stays dropped",
          { { "A", noteOn (1, 60, 100) }, { "A", noteOn (1, 80, 100) }, set (Block::minNoteParameter, test::noteValue (70)),
            { "A", noteOff (1, 60) }, set (Block::minNoteParameter, 0.0f), set (Block::maxNoteParameter, test::noteValue (70)),
            { "A", noteOff (1, 80) } },
          "90 3C 64, 90 50 64, 80 3C 00, 80 50 00" },
        { "a pedal is lifted on the channel it was pressed on",
          { { "A", controller (1, 64, 127) }, set (0, test::channelValue (2)), { "A", controller (1, 64, 0) }, { "A", controller (1, 64, 0) } },
          "B0 40 7F, B0 40 00, B1 40 00" },
    };

    for (const auto& c : cases)
    {
        // A new block for each case, so held notes, pedals and parameters of one case cannot reach
        // the next.
        test::MidiInBlock in;
        juce::StringArray out;

        for (const auto& step : c.steps)
        {
            // A message step is played and then read back as a block of its own, which keeps the
            // output in step order.
            if (step.action != nullptr)
                step.action (in);
            else
                in.play (step.device, step.message);

            // Each change drops what the reset it caused queued, so only the notes count.
            if (step.action != nullptr)
                in.process();
            else if (const auto block = in.nextBlock(); block.isNotEmpty())
                out.add (block);
        }

        EXPECT_EQ (out.joinIntoString (", "), juce::String (c.expected)) << c.what;
    }
}

// A transposition change ends sounding notes at once, unlike the channel map and split changes
// above, which leave a held note to its own note-off.
TEST (MidiInRouting, TransposingWhileAKeyIsHeldReleasesTheNoteThatSounds)
{
    test::MidiInBlock in;
    in.play ("A", noteOn (1, 60, 100));
    EXPECT_EQ (in.nextBlock(), "90 3C 64");

    in.set (Block::transposeParameter, test::transposeValue (12));
    const auto afterChange = in.nextBlock();
    // The reset begins with a note-on at velocity 0 for the sounding note 60, then all notes off
    // (controller 123), sustain pedal up (controller 64) and the pitch wheel at its centre, 8192.
    // Only the start is compared, so more may follow.
    EXPECT_TRUE (afterChange.startsWith ("90 3C 00, B0 7B 00, B0 40 00, E0 00 40")) << afterChange;
    // 48 hex is 72, the held 60 moved up by 12. Finding it would mean the reset had released the
    // new pitch instead of the one that sounds.
    EXPECT_FALSE (afterChange.contains ("48")) << "nothing of the transposed note";

    // The reset has already taken the note out of the pairing, so this release finds no partner
    // and must not be sent a second time.
    in.play ("A", noteOff (1, 60));
    EXPECT_EQ (in.nextBlock(), "") << "the note ended already";

    in.play ("A", noteOn (1, 60, 100));
    EXPECT_EQ (in.nextBlock(), "90 48 64");

    // Both transpositions add up: 61 + 12 + 2 = 75, which is 4B hex.
    RackSpaceManager::createInstance().setGlobalTranspose (2, false);
    // Runs one block and discards it, so that whatever the new transposition queued does not mix
    // with the note checked next.
    in.process();
    in.play ("A", noteOn (1, 61, 100));
    EXPECT_EQ (in.nextBlock(), "90 4B 64") << "the show's transpose adds to the block's";
    // The manager is reached through a static instance and not owned by this test, so the
    // transposition is put back before the test ends.
    RackSpaceManager::getInstance()->setGlobalTranspose (0, false);
}

TEST (MidiInRouting, ProgramChangesFollowThePolicyExceptASongPartsOwn)
{
    auto& show = RackSpaceManager::createInstance();
    // Gives program 1 a rackspace to select, while program 5 still has none. The policy is about
    // exactly this difference.
    show.createNewRackSpace (true);
    show.createNewRackSpace (true);
    auto& settings = *AppSettings::getInstance().userSettings;

    test::MidiInBlock in;
    // Mapping channel 1 to 10 makes the routing visible: a program change that passes must leave
    // as C9, not C0.
    in.set (0, test::channelValue (10));

    settings.setValue ("passUnusedPCMessages", false);
    in.play ("A", juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (in.nextBlock(), "") << "unused program changes stay out unless the user lets them in";

    settings.setValue ("passUnusedPCMessages", true);
    // Both go into the same block, so the single "C9 05" shows that the first was used up by the
    // selection and the second was not.
    in.play ("A", juce::MidiMessage::programChange (1, 1));
    in.play ("A", juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (in.nextBlock(), "C9 05") << "program 1 selects a rackspace; 5 selects nothing and passes, mapped";

    settings.setValue ("passUnusedPCMessages", false);
    // The flag true marks the message as a song part's own. It goes out although the setting is
    // off and although program 1 would select a rackspace, and it is still mapped to channel 10.
    in.block.processMidiMessage (juce::MidiMessage::programChange (1, 1), true);
    EXPECT_EQ (in.nextBlock(), "C9 01") << "a song part's program change always passes";

    // The note scheduled behind the program change proves that the block did serve the schedule;
    // an empty result alone could also mean that nothing had been due.
    in.block.scheduleMidiMessage (juce::MidiMessage::programChange (1, 6), 0.0);
    in.block.scheduleMidiMessage (noteOn (1, 60, 100), 0.0);
    EXPECT_EQ (in.nextBlock(), "99 3C 64") << "a scheduled program change meets the policy too";

    // The rackspaces belong to the shared manager and would outlive this test's block.
    show.removeAllRackSpaces (true);
}

TEST (MidiInRouting, ScheduledEntriesAreRoutedWhenDueAndInjectedOnesAreNot)
{
    test::MidiInBlock in;
    in.set (Block::transposeParameter, test::transposeValue (12));
    // Discards what the transposition change queued, so the empty block expected below is really
    // empty.
    in.process();

    // Taken before scheduling, so the measured wait can only come out longer than the delay, not
    // shorter.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Two different notes tell the two paths apart: scheduled 60 is routed and leaves as 72 (48
    // hex), injected 62 keeps its pitch (3E hex).
    in.block.scheduleMidiMessage (noteOn (1, 60, 100), 500.0);
    in.block.injectMidiMessageLater (noteOn (1, 62, 100), 500.0);
    EXPECT_EQ (in.nextBlock(), "");

    juce::String due;
    double firstDue = 0.0;

    // The two due times differ slightly, so the notes may fall into different blocks; the text is
    // therefore collected until both are in it. The limit of 30 seconds ends the loop if one never
    // comes.
    while (! (due.contains ("90 48 64") && due.contains ("90 3E 64")) && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
    {
        juce::Thread::sleep (5);
        due += in.nextBlock();

        // Read after the block was fetched and kept only for the first block with output, as 0.0
        // stands for "not yet".
        if (firstDue == 0.0 && due.isNotEmpty())
            firstDue = juce::Time::getMillisecondCounterHiRes();
    }

    EXPECT_GE (firstDue - start, 500.0) << "nothing comes before its time";
    EXPECT_TRUE (due.contains ("90 48 64")) << "the scheduled note was routed (transposed): " << due;
    EXPECT_TRUE (due.contains ("90 3E 64")) << "the injected note was not: " << due;

    // Due at the same moment: both in the first block that reaches it.
    const auto at = juce::Time::getMillisecondCounterHiRes() + 50.0;
    // Here the time stamp is itself the due time, on the millisecond counter, whereas
    // injectMidiMessageLater takes a delay.
    in.block.injectMidiMessage (noteOn (1, 70, 1).withTimeStamp (at));
    in.block.injectMidiMessage (noteOn (1, 71, 1).withTimeStamp (at));

    // Waits past the shared due time first, so that one block must deliver both notes.
    while (juce::Time::getMillisecondCounterHiRes() < at)
        juce::Thread::sleep (5);

    const auto both = in.nextBlock();
    EXPECT_TRUE (both.contains ("90 46 01") && both.contains ("90 47 01")) << both;

    // With no delay: in the next block.
    in.block.injectMidiMessageLater (noteOn (1, 72, 1), 0.0);
    // 48 hex is the injected 72 itself; had it been routed it would have left as 84 (54 hex).
    EXPECT_EQ (in.nextBlock(), "90 48 01");
}

TEST (MidiInRouting, BlockSwitchesTakeTheirKindsBeforeTheRouting)
{
    test::MidiInBlock in;
    in.set (MIDIMessageReceiver::firstBlockSwitchParameter + 5, 1.0f);   // BlockControllers

    // Value 10 is 0A hex in the output. The order of the three that pass must stay 1, 7, 64.
    for (const auto number : { 74, 1, 7, 64 })
        in.play ("A", controller (1, number, 10));

    EXPECT_EQ (in.nextBlock(), "B0 01 0A, B0 07 0A, B0 40 0A") << "controller 74 is taken; 1, 7 and 64 have switches of their own";

    in.set (MIDIMessageReceiver::firstBlockSwitchParameter, 1.0f);   // BlockNoteOn
    // One note-on for each way into the block, each with its own pitch from 60 to 63, so the
    // surviving pitch names the path. Only 62 (3E hex) took the injected one.
    in.play ("A", noteOn (1, 60, 100));
    in.block.getCollector().addMessageToQueue (noteOn (1, 61, 100));
    in.block.injectMidiMessage (noteOn (1, 62, 100));
    in.block.scheduleMidiMessage (noteOn (1, 63, 100), 0.0);
    EXPECT_EQ (in.nextBlock(), "90 3E 64") << "device, sourceless and scheduled note-ons are taken, an injected one sounds";

    // No block is discarded after flipping the switch: the exact comparisons here show that this
    // change puts nothing of its own into the output.
    in.set (MIDIMessageReceiver::firstBlockSwitchParameter, 0.0f);
    in.block.scheduleMidiMessage (noteOn (1, 63, 100), 0.0);
    EXPECT_EQ (in.nextBlock(), "90 3F 64") << "with the switch off again a scheduled note-on sounds";
}

TEST (MidiInRouting, AScheduledRunLongerThanABatchIsRoutedWholeAndInOrder)
{
    // Hundreds of entries due in one block are taken out in several steps; none may be lost,
    // doubled or reordered at a step's edge, and each release still finds its note-on.
    test::MidiInBlock in;
    in.set (0, test::channelValue (3));
    std::vector<juce::MidiMessage> scheduled;

    // Notes 20 to 119 with velocities 1 to 100, then controller values 0 to 99, then the releases:
    // 300 messages in which a swapped or doubled entry changes the text.
    for (int i = 0; i < 100; ++i)
        scheduled.push_back (noteOn (1, 20 + i, 1 + i));

    for (int i = 0; i < 100; ++i)
        scheduled.push_back (controller (1, 20, i));

    for (int i = 0; i < 100; ++i)
        scheduled.push_back (noteOff (1, 20 + i));

    juce::StringArray expected;

    for (const auto& message : scheduled)
    {
        in.block.scheduleMidiMessage (message, 0.0);
        // Only the channel of the copy changes. The first note-on goes in as "90 14 01" and must
        // come out as "92 14 01".
        auto routed = message;
        routed.setChannel (3);
        expected.add (test::hexOf (routed));
    }

    EXPECT_EQ (in.nextBlock(), expected.joinIntoString (", "));
    // The count is looked up by the incoming channel 1, not the mapped 3, and with an empty device
    // name, since scheduled messages come from no device.
    for (int note = 20; note < 120; ++note)
        EXPECT_EQ (in.block.getCollector().getHeldCount ({}, 1, note), 0) << "each note-on was paired with its release: " << note;
}

TEST (MidiInRouting, DueEntriesWaitWhileAnotherThreadRoutes)
{
    test::MidiInBlock in;
    in.block.scheduleMidiMessage (noteOn (1, 60, 100), 0.0);

    {
        // The lock lasts until the end of this scope, so the block after it is the first that can
        // route again.
        const test::LockHeldElsewhere routing (in.block.getCollector().getRoutingLock());
        EXPECT_EQ (in.nextBlock(), "") << "the audio thread does not wait for the routing";
        // The entry must still be in the queue: if it were taken out before the lock was tried, a
        // busy lock would lose it.
        EXPECT_EQ (in.block.getScheduledMessages().getNumWaiting(), 1) << "nothing was lost";
    }

    EXPECT_EQ (in.nextBlock(), "90 3C 64");
}

} // namespace
} // namespace vux
