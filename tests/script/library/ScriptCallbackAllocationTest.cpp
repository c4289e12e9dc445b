#include "LibraryTestSupport.h"

#include "engine/AllocationCounter.h"
#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/MidiEventScriptCallbackSystem.h"

// A scripted split as a musician plays it: notes from the MIDI input path reach a script
// callback, which transposes each and sends it into the rackspace's MIDI IN block. After a
// warm-up, neither the thread the notes arrive on nor the callback thread allocates per note.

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
    void sendBatch (int batch)
    {
        for (int i = 0; i < notesPerBatch; ++i)
        {
            const auto note = 36 + (batch + i) % 48;
            consumed += dispatch.ProcessMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + i % 127))) ? 1 : 0;
            consumed += dispatch.ProcessMidiMessage (juce::MidiMessage::noteOff (1, note)) ? 1 : 0;
        }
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

TEST (ScriptCallbackAllocations, NonePerNoteOnTheInputOrTheCallbackThreadAfterWarmUp)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    ScriptedSplit split;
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
    EXPECT_EQ (split.consumed, 2 * (warmUpBatches + countedBatches) * ScriptedSplit::notesPerBatch);
    EXPECT_EQ (split.scheduler.getNumDropped(), 0u);
    EXPECT_TRUE (split.log.getLines().isEmpty()) << split.log.getLines().joinIntoString ("\n");
}

} // namespace
} // namespace vux::test
