#include "LibraryTestSupport.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "engine/AllocationCounter.h"
#include "midi/MIDIAssignmentTable.h"
#include "midi/MIDICodeSets.h"
#include "midi/MIDIControlListener.h"
#include "midi/MIDINoteTrackerCallback.h"
#include "midi/MIDINoteTrackerListener.h"
#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/MidiEventScriptCallbackSystem.h"

// A scripted split as a musician plays it: notes from the MIDI input path reach a script
// callback, which transposes each and sends it into the rackspace's MIDI IN block. After a
// warm-up, neither the thread the notes arrive on nor the callback thread allocates per note:
// handed to the block's script dispatch, or from the start of the path, the MIDI control
// listener, with learned controls and a held note to look up for every message.

namespace vux::test
{
namespace
{

/** Runs on the callback thread, in queue order with the callbacks around it. */
void countOnCallbackThread (void*)  { AllocationCounter::startCounting(); }
void stopOnCallbackThread (void*)   { AllocationCounter::stopCounting(); }
void signalDone (void* done)        { static_cast<juce::WaitableEvent*> (done)->signal(); }

struct ScriptedSplit
{
    ScriptedSplit()
    {
        host.addBlock ("keys", true);
        const auto result = host.compile ("var keys : MidiInBlock\n"
                                          "On NoteEvent(n : NoteMessage) From keys SendNow(keys, Transpose(n, 12)) End\n");
        EXPECT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;

        dispatch.setEngine (&host.getEngine());
        dispatch.setBlockSwitches (&switches);
        dispatch.registerScriptCallbacks ("keys");
    }

    /** A few bars' worth of notes in and out, handed over as the MIDI input thread does. */
    virtual void sendBatch (int batch)
    {
        for (int i = 0; i < notesPerBatch; ++i)
        {
            const auto note = 36 + (batch + i) % 48;
            consumed += dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + i % 127))) ? 1 : 0;
            consumed += dispatch.ProcessMidiMessage (juce::MidiMessage::noteOff (1, note)) ? 1 : 0;
        }
    }

    virtual ~ScriptedSplit() = default;

    /** Every note the batches sent was taken by a script callback. */
    virtual void expectAllConsumed (int batches) const
    {
        EXPECT_EQ (consumed, 2 * batches * notesPerBatch);
    }

    /** The notes the callbacks sent into the block, once everything queued has run. */
    int takeSent()
    {
        flush();
        return drainBlock();
    }

    void flush()
    {
        juce::WaitableEvent done;
        scheduler.scheduleClosure (signalDone, &done);
        EXPECT_TRUE (done.wait (10000));
    }

    /** What the callbacks queued in the MIDI IN block, taken out as its audio thread would. */
    int drainBlock()
    {
        MidiMessagePriorityQueue::Entry entry;
        int sent = 0;

        while (host.midiBlocks.midiIn->getScheduledMessages().popDue (1.0e300, entry) == MidiMessagePriorityQueue::PopResult::popped)
            sent += entry.toMessage().getNoteNumber() >= 48 ? 1 : 0;

        return sent;
    }

    static constexpr int notesPerBatch = 64;

    CapturingLogSink log;
    ScriptCallbackScheduler scheduler { 4096 };
    LibraryScriptHost host { scheduler };
    MidiBlockSwitches switches;
    MidiEventScriptCallbackSystem dispatch;
    int consumed = 0;
};

/** A learned control that counts its moves. */
class CountingControl : public MIDIControlListenerCallback
{
public:
    void midiControllerChanged (float) override  { ++moves; }
    juce::String getControlName() const override { return "Counted"; }

    std::atomic<int> moves { 0 };
};

/** A block waiting for a note's release that keeps waiting, so every release is looked up. */
struct CountingReleases : MIDINoteTrackerListener
{
    void handleTrackedNoteMessage (const juce::MidiMessage&, const juce::String&) override { ++releases; }

    int releases = 0;
};

/** The split as the program wires it: the device's messages go to the MIDI control listener,
    which hands them to the block's collector and so to the block's own script dispatch. The
    active rackspace has a fader on the volume controller of the device, a global command sits
    on another controller, and a note of another rackspace waits for its release. */
struct SplitBehindControlListener : ScriptedSplit
{
    SplitBehindControlListener()
    {
        auto& block = *host.midiBlocks.midiIn;
        block.getScriptCallbacks().setEngine (&host.getEngine());
        block.registerScriptCallbacks ("keys");
        listener.getBlockInputs().add (device, &block.getCollector());

        const auto assign = [this] (MIDIControlListenerCallback& control, const juce::MidiMessage& message,
                                    MIDIAssignmentTable* table, MIDICodeSets* codeSets)
        {
            control.setMIDIAssignment (describeMidiMessage (device, message), device, getMidiMessageCode (message), 0,
                                       false, table, codeSets, false);
        };

        assign (fader, volume (0), &assignments, &codes);
        listener.setActiveRackSpaceAssignments (&assignments, &codes);

        if (auto* command = tuner())
            assign (*command, juce::MidiMessage::controllerEvent (1, 80, 127), nullptr, nullptr);

        listener.addNoteTrackerCallback (&held);
    }

    ~SplitBehindControlListener() override
    {
        if (auto* command = tuner())
            command->setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);

        fader.setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);
        listener.setActiveRackSpaceAssignments (nullptr, nullptr);
        listener.getBlockInputs().remove (device, &host.midiBlocks.midiIn->getCollector());
        host.midiBlocks.midiIn->getScriptCallbacks().clearCallbacks();
    }

    MIDIControlListener::GlobalMIDIListener* tuner() const
    {
        return listener.getGlobalListener (MIDIControlListener::GlobalMIDIListener::tuner);
    }

    static juce::MidiMessage volume (int value) { return juce::MidiMessage::controllerEvent (1, 7, value); }

    /** The notes, and between them the fader moved, as the MIDI input thread hands them on. */
    void sendBatch (int batch) override
    {
        for (int i = 0; i < notesPerBatch; ++i)
        {
            const auto note = 36 + (batch + i) % 48;
            listener.handleIncomingMidiMessage (device, juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + i % 127)));
            listener.handleIncomingMidiMessage (device, volume (i));
            listener.handleIncomingMidiMessage (device, juce::MidiMessage::noteOff (1, note));
            ++faderMovesSent;
            releasesSent += note == heldNote ? 1 : 0;
        }
    }

    /** The fader took its controller from the notes' way; the held note saw its releases. */
    void expectAllConsumed (int) const override
    {
        EXPECT_EQ (fader.moves.load(), faderMovesSent);
        EXPECT_EQ (waiting.releases, releasesSent);
        EXPECT_GT (releasesSent, 0);
    }

    static constexpr int heldNote = 60;
    const juce::String device { "Split Keys" };
    MIDIControlListener& listener = Globals::getInstance().getMidiControlListener();
    MIDIAssignmentTable assignments;
    MIDICodeSets codes;
    CountingControl fader;
    CountingReleases waiting;
    MIDINoteTrackerCallback held { device, juce::MidiMessage::noteOff (1, heldNote), waiting, listener };
    int faderMovesSent = 0, releasesSent = 0;
};

/** Warms the split up, then counts the allocations of the thread that hands the messages on
    and of the callback thread. */
void expectNoAllocationsPerNote (ScriptedSplit& split)
{
    constexpr int warmUpBatches = 4, countedBatches = 100;

    for (int batch = 0; batch < warmUpBatches; ++batch)
    {
        split.sendBatch (batch);
        ASSERT_EQ (split.takeSent(), 2 * ScriptedSplit::notesPerBatch) << "the split sends every note on";
    }

    const auto before = AllocationCounter::getCount();
    split.scheduler.scheduleClosure (countOnCallbackThread, nullptr);
    int sent = 0;

    for (int batch = warmUpBatches; batch < warmUpBatches + countedBatches; ++batch)
    {
        AllocationCounter::startCounting();
        split.sendBatch (batch);
        AllocationCounter::stopCounting();
        sent += split.takeSent();
    }

    split.scheduler.scheduleClosure (stopOnCallbackThread, nullptr);
    split.flush();
    const auto allocations = AllocationCounter::getCount() - before;

    EXPECT_EQ (allocations, 0) << "over " << 2 * countedBatches * ScriptedSplit::notesPerBatch << " notes";
    EXPECT_EQ (sent, 2 * countedBatches * ScriptedSplit::notesPerBatch);
    split.expectAllConsumed (warmUpBatches + countedBatches);
    EXPECT_EQ (split.scheduler.getNumDropped(), 0u);
    EXPECT_TRUE (split.log.getLines().isEmpty()) << split.log.getLines().joinIntoString ("\n");
}

TEST (ScriptCallbackAllocations, NonePerNoteOnTheInputOrTheCallbackThreadAfterWarmUp)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    ScriptedSplit split;
    expectNoAllocationsPerNote (split);
}

TEST (ScriptCallbackAllocations, NonePerMessageFromTheControlListenerAfterWarmUp)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    SplitBehindControlListener split;
    expectNoAllocationsPerNote (split);
}

} // namespace
} // namespace vux::test
