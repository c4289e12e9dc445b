/*
 * Runs closures and script callbacks on the scheduler's own thread and checks their order, their
 * isolation and what happens when they fail. The first tests use the scheduler alone; the later
 * ones let two engines share one scheduler and read the callback's frame through a built-in
 * function. Where the contents of the queue matter, a gate closure first occupies the scheduler
 * thread: the test waits until it has been entered, queues its closures, opens the gate and then
 * waits for the results. Everything handed to the scheduler is a bare pointer, so the object
 * behind it must live until its closure has run or been dropped.
 */
#include "ScriptRuntimeTestSupport.h"

#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXRuntimeException.h"
#include "support/LogCapture.h"
#include "support/SchedulingRecorder.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace vux::test
{
namespace
{

/** Records the closures that ran, in order, and notices two running at once. */
struct RunLog
{
    // A closure is a plain function with one context pointer, so the log and the name to record
    // travel together in an item.
    struct Item
    {
        RunLog* log;
        juce::String name;
    };

    static void run (void* context)
    {
        auto* item = static_cast<Item*> (context);
        auto& log = *item->log;

        // The exchange returns the old value, so true means that another closure is still inside
        // run. This has to happen before the mutex is taken: behind the lock, two closures would
        // wait for each other and the overlap would go unseen. Once set, overlapped stays set.
        if (log.running.exchange (true))
            log.overlapped = true;

        {
            // The test thread reads the names while the scheduler thread is still adding to them.
            const std::lock_guard<std::mutex> lock (log.mutex);
            log.names.add (item->name);
        }

        log.running = false;
    }

    // Returns a copy made under the lock, so the caller can walk through it while more closures
    // run.
    juce::StringArray getNames()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return names;
    }

    std::mutex mutex;
    juce::StringArray names;
    std::atomic<bool> running { false }, overlapped { false };
};

/** A closure that holds the scheduler thread until it is opened. */
struct Gate
{
    // Reports that the scheduler thread has arrived and then blocks it. The limit of 20 seconds
    // lets the thread go on when a test stops early and leaves the gate shut.
    static void run (void* context)
    {
        auto* gate = static_cast<Gate*> (context);
        gate->entered.signal();
        gate->open.wait (20000);
    }

    // Each event keeps its signal until a wait takes it, so it does not matter whether the signal
    // or the wait comes first.
    juce::WaitableEvent entered, open;
};

TEST (ScriptCallbackSchedulerTest, ClosuresFromThreeThreadsRunInQueueOrder)
{
    ScriptCallbackScheduler scheduler;
    RunLog log;
    Gate gate;
    RunLog::Item a { &log, "A" }, b { &log, "B" }, c { &log, "C" };

    scheduler.scheduleClosure (Gate::run, &gate);
    ASSERT_TRUE (gate.entered.wait (10000));

    // Each thread is joined before the next one starts. That fixes the order of queueing as A, B,
    // C although the closures come from different threads.
    for (auto* item : { &a, &b, &c })
        std::thread ([&scheduler, item] { scheduler.scheduleClosure (RunLog::run, item); }).join();

    // All three are in the queue by now, so the order in the log is the order of the queue and not
    // an effect of timing.
    gate.open.signal();
    ASSERT_TRUE (waitFor ([&] { return log.getNames().size() == 3; }));
    EXPECT_EQ (log.getNames().joinIntoString (""), "ABC");
}

TEST (ScriptCallbackSchedulerTest, ManyProducersRunOneAtATimeAndKeepTheirOrder)
{
    ScriptCallbackScheduler scheduler;
    RunLog log;
    constexpr int producers = 4, perProducer = 500;
    std::vector<RunLog::Item> items;
    // The vector is filled completely before the threads start and is not changed afterwards,
    // because the queue holds pointers to its elements.
    items.reserve (producers * perProducer);

    for (int p = 0; p < producers; ++p)
        for (int i = 0; i < perProducer; ++i)
            items.push_back ({ &log, juce::String (p) + ":" + juce::String (i) });

    std::vector<std::thread> threads;

    // The producer number is captured by value, since the loop changes it while the threads are
    // running.
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p]
        {
            // Every producer owns a block of 500 items: number 17 of producer 2 is item 2 * 500 +
            // 17 = 1017 and carries the name "2:17".
            for (int i = 0; i < perProducer; ++i)
                while (! scheduler.scheduleClosure (RunLog::run, &items[(size_t) (p * perProducer + i)]))
                    std::this_thread::yield();  // full queue: try again
        });

    for (auto& t : threads)
        t.join();

    ASSERT_TRUE (waitFor ([&] { return log.getNames().size() == producers * perProducer; }));
    EXPECT_FALSE (log.overlapped.load());

    // Holds the number expected next from each producer. Producers may interleave freely; only the
    // order within one of them is promised.
    std::vector<int> next (producers, 0);

    for (const auto& name : log.getNames())
    {
        const int p = name.upToFirstOccurrenceOf (":", false, false).getIntValue();
        // When "2:17" comes up, next[2] must be 17 and then moves to 18. A lost, repeated or
        // swapped closure breaks the count.
        EXPECT_EQ (name.fromFirstOccurrenceOf (":", false, false).getIntValue(), next[(size_t) p]++) << name;
    }
}

TEST (ScriptCallbackSchedulerTest, SuspendedQueueRefusesAndClearingDropsWaitingClosures)
{
    ScriptCallbackScheduler scheduler;
    RunLog log;
    Gate gate;
    RunLog::Item waiting { &log, "waiting" }, refused { &log, "refused" }, later { &log, "later" };

    scheduler.scheduleClosure (Gate::run, &gate);
    ASSERT_TRUE (gate.entered.wait (10000));
    scheduler.scheduleClosure (RunLog::run, &waiting);
    // Drops the waiting closure and leaves the queue suspended, as the refusal below shows. The
    // gate closure is already running and is not affected.
    scheduler.ClearQueue (true);
    EXPECT_FALSE (scheduler.scheduleClosure (RunLog::run, &refused));
    gate.open.signal();

    // Lifting the suspension lets new closures in but does not bring back the ones that were
    // dropped or refused.
    scheduler.setSuspended (false);
    EXPECT_TRUE (scheduler.scheduleClosure (RunLog::run, &later));
    ASSERT_TRUE (waitFor ([&] { return log.getNames().size() == 1; }));
    // Gives a closure that was wrongly kept the time to show up in the log after the expected one.
    juce::Thread::sleep (50);
    EXPECT_EQ (log.getNames().joinIntoString (","), "later");
}

TEST (ScriptCallbackSchedulerTest, ThrowingClosureIsReportedAndTheThreadGoesOn)
{
    // Declared before the scheduler so that it is destroyed after it and can still take whatever
    // the scheduler thread logs at the end.
    CapturingLogSink sink;
    ScriptCallbackScheduler scheduler;
    RunLog log;
    RunLog::Item after { &log, "after" };

    // An exception that left the thread's function would end the whole process, so the scheduler
    // has to catch it around each closure.
    scheduler.scheduleClosure ([] (void*) { throw std::runtime_error ("closure broke"); }, nullptr);
    scheduler.scheduleClosure (RunLog::run, &after);

    ASSERT_TRUE (waitFor ([&] { return log.getNames().size() == 1; }));
    // Checked without waiting: the second closure has run, and the report on the first must be
    // written before that.
    EXPECT_TRUE (sink.contains ("Callback Scheduler: closure broke"));
}

TEST (ScriptCallbackSchedulerTest, FullQueueDropsAndCountsInTheLog)
{
    CapturingLogSink sink;
    // The queue has four places. The gate closure has left it once it is entered, so all four are
    // free for the loop below.
    ScriptCallbackScheduler scheduler (4);
    Gate gate;
    RunLog log;
    RunLog::Item item { &log, "x" };

    scheduler.scheduleClosure (Gate::run, &gate);
    ASSERT_TRUE (gate.entered.wait (10000));

    int accepted = 0;

    for (int i = 0; i < 10; ++i)
        accepted += scheduler.scheduleClosure (RunLog::run, &item) ? 1 : 0;

    // Of ten closures four fit and the other six are refused, and the drop counter must agree with
    // the return values.
    EXPECT_EQ (accepted, 4);
    EXPECT_EQ (scheduler.getNumDropped(), 6u);
    gate.open.signal();

    // The drops are reported as one total. The line is awaited only after the gate has opened and
    // the scheduler thread can move again.
    ASSERT_TRUE (waitFor ([&] { return sink.contains ("6 callback(s) dropped"); }));
    EXPECT_TRUE (waitFor ([&] { return log.getNames().size() == 4; }));
}

TEST (ScriptCallbackSchedulerTest, TheThreadAsksForRealtimePriorityAndRunsItsCallbacksWhenRefused)
{
    // The second round makes the request fail, to show that callbacks run in the same order
    // without the priority.
    for (const bool refuse : { false, true })
    {
        LogCapture log;
        // Must exist before the scheduler, whose thread makes its request on its own without being
        // asked by the test.
        SchedulingRecorder answers (refuse);
        ScriptCallbackScheduler scheduler;
        RunLog runs;
        RunLog::Item first { &runs, "first" }, second { &runs, "second" };
        std::atomic<int> policySeen { -1 };

        scheduler.scheduleClosure (RunLog::run, &first);
        // Reads the policy from inside a closure because only the scheduler thread can report its
        // own. It is queued between the two named closures, so its value is stored by the time the
        // second name appears.
        scheduler.scheduleClosure ([] (void* seen) { static_cast<std::atomic<int>*> (seen)->store (ThreadScheduling::ofThisThread().policy); },
                                   &policySeen);
        scheduler.scheduleClosure (RunLog::run, &second);

        ASSERT_TRUE (waitFor ([&] { return runs.getNames().size() == 2; })) << refuse;
        EXPECT_EQ (runs.getNames(), juce::StringArray ({ "first", "second" }));

        const auto requests = answers.getRequests (RealtimePriority::Role::scriptCallbacks);
        ASSERT_EQ (requests.size(), 1u) << refuse;
        // An error of 0 means the request was granted. The expectations below follow this answer,
        // so the test holds on machines with and without the right to realtime scheduling.
        const auto granted = requests[0].error == 0;
        // Handed to the system, the answer is the machine's: granted where rtprio allows it.
        EXPECT_TRUE (! refuse || ! granted);

        EXPECT_EQ (policySeen.load(), granted ? SCHED_FIFO : SCHED_OTHER) << refuse;
        EXPECT_EQ (countRefusalLines (log.getLines()), granted ? 0 : 1) << refuse;
    }
}

//==============================================================================
// Engines on a scheduler: a probe built-in records where the callback's values lie.
struct Probe
{
    // Only the run counter is atomic. It is raised last, so a test that has seen the new count can
    // read the plain fields.
    int sp = 0, fp = 0, stackBase = 0;
    double doubleBelow = 0;
    int marker = 0, ints[3] = {};
    std::atomic<int> runs { 0 };
};

// A built-in receives nothing but the engine, so it finds the place for its results through this
// pointer.
Probe* probe = nullptr;

// Copies the same places whatever kind of callback runs, so each test checks just the fields that
// its callback fills. The marker lies 8 bytes below the frame pointer, and three Integers begin at
// -20, -16 and -12.
void recordProbe (RuntimeEngine& engine)
{
    probe->sp = engine.getSP();
    probe->fp = engine.getFP();
    probe->stackBase = engine.getStackBase();
    probe->marker = readInt (engine, engine.getFP() - 8);
    probe->doubleBelow = readDouble (engine, engine.getStackBase());

    for (int i = 0; i < 3; ++i)
        probe->ints[i] = readInt (engine, engine.getFP() - 20 + 4 * i);

    probe->runs++;
}

class EngineCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probe = &state;

        // Both engines load the same program, which is why the entry addresses looked up in one of
        // them are valid for the other.
        for (auto* e : { &engine, &other })
        {
            e->registerSystemFunction ("Probe", recordProbe);
            e->registerSystemFunction ("Fail", [] (RuntimeEngine&) { throw VXScriptRuntimeException ("callback failed"); });

            ScriptAssembler a;
            a.entry ("probe").emit (op::Enter, { 0 }).emit (op::CallExternalFunction, { a.external ("Probe") })
             .emit (op::Leave, { 0 }).emit (op::Stop);
            // This entry needs no Enter or Leave, because its built-in throws and the code after
            // the call is not reached.
            a.entry ("fail").emit (op::CallExternalFunction, { a.external ("Fail") }).emit (op::Stop);
            e->loadProgram (a.build());
        }

        engine.GetFunctionAddress ("probe", probeEntry);
        engine.GetFunctionAddress ("fail", failEntry);
    }

    // A callback that ran after this point would have no probe to write to, so a test must see its
    // callbacks finished or dropped before it ends.
    void TearDown() override { probe = nullptr; }

    // The order of the members matters. The engines hold a pointer to the scheduler, so it is
    // built before them and destroyed after them, and the sink outlives them all.
    CapturingLogSink sink;
    ScriptCallbackScheduler scheduler;
    RuntimeEngine engine { &scheduler }, other { &scheduler };
    Probe state;
    int probeEntry = -1, failEntry = -1;
};

TEST_F (EngineCallbackTest, ValuesAreLaidOutBelowTheFrame)
{
    ASSERT_TRUE (engine.RunOnWidgetChange (probeEntry, 0.5));
    ASSERT_TRUE (waitFor ([&] { return state.runs == 1; }));
    // The frame pointer lies above 8 bytes for the double, 4 for the marker and 4 for the saved
    // frame pointer, together 16.
    EXPECT_EQ (state.fp, state.stackBase + 16) << "double, marker, saved frame pointer";
    EXPECT_EQ (state.doubleBelow, 0.5);
    EXPECT_EQ (state.marker, -1);

    // Three Integers take 12 bytes and the linkage 8, so the first value is found at the frame
    // pointer minus 20.
    ASSERT_TRUE (engine.RunOnBeatChangedSync (probeEntry, 7, 3, 96));
    ASSERT_TRUE (waitFor ([&] { return state.runs == 2; }));
    EXPECT_EQ (state.ints[0], 7);
    EXPECT_EQ (state.ints[1], 3);
    EXPECT_EQ (state.ints[2], 96);

    ASSERT_TRUE (engine.RunNoArgs (probeEntry));
    ASSERT_TRUE (waitFor ([&] { return state.runs == 3; }));
    // A run without arguments pushes no marker either, which leaves just the 4 bytes of the saved
    // frame pointer.
    EXPECT_EQ (state.fp, state.stackBase + 4) << "nothing below the saved frame pointer";
}

TEST_F (EngineCallbackTest, FailureDiscardsOnlyItsOwnEnginesCallbacks)
{
    Gate gate;
    // With the thread held, all three callbacks are waiting when the first one fails, so the test
    // really covers queued callbacks being discarded.
    scheduler.scheduleClosure (Gate::run, &gate);
    ASSERT_TRUE (gate.entered.wait (10000));

    engine.RunNoArgs (failEntry);
    engine.RunNoArgs (probeEntry);   // discarded with the failure
    other.RunNoArgs (probeEntry);    // another rackspace's callback still runs
    gate.open.signal();

    ASSERT_TRUE (waitFor ([&] { return state.runs == 1; }));
    // The count is already 1 through the other engine. The pause gives the discarded callback time
    // to run if it was kept by mistake.
    juce::Thread::sleep (50);
    EXPECT_EQ (state.runs, 1);
    EXPECT_TRUE (sink.contains ("VXScript Runtime Exception: callback failed"));
    EXPECT_TRUE (sink.contains ("Callback Scheduler: callback failed"));

    engine.RunNoArgs (probeEntry);   // callbacks queued after the failure run normally
    EXPECT_TRUE (waitFor ([&] { return state.runs == 2; }));
}

TEST_F (EngineCallbackTest, ResetAndDestructionDropQueuedCallbacks)
{
    Gate gate;
    scheduler.scheduleClosure (Gate::run, &gate);
    ASSERT_TRUE (gate.entered.wait (10000));

    // A third engine, so that it can be destroyed inside the test. Its program has no named entry
    // and is started at address 0.
    auto doomed = std::make_unique<RuntimeEngine> (&scheduler);
    doomed->registerSystemFunction ("Probe", recordProbe);
    ScriptAssembler a;
    a.emit (op::CallExternalFunction, { a.external ("Probe") }).emit (op::Stop);
    doomed->loadProgram (a.build());
    doomed->RunNoArgs (0);
    // The engine goes away while its callback is still queued. The callback must leave the queue
    // with it, or the scheduler would later call into freed memory.
    doomed.reset();

    engine.RunOnTempoChanged (probeEntry, 120.0);
    engine.Reset();
    gate.open.signal();

    RunLog log;
    RunLog::Item marker { &log, "done" };
    // Queued behind everything else, so once it has run, any callback that had survived would have
    // run before it. No pause is needed.
    scheduler.scheduleClosure (RunLog::run, &marker);
    ASSERT_TRUE (waitFor ([&] { return log.getNames().size() == 1; }));
    EXPECT_EQ (state.runs, 0);
}

TEST_F (EngineCallbackTest, InitializationTellsTheOwnerOnTheMessageThread)
{
    struct Owner : ScriptEngineOwner
    {
        void initializationCompleted() override
        {
            // Stored before the call is counted, so the loop that waits for the count also sees
            // this value.
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++calls;
        }

        std::atomic<int> calls { 0 };
        std::atomic<bool> onMessageThread { false };
    } owner;

    engine.setOwner (&owner);
    ASSERT_TRUE (engine.RunInitialization (failEntry));  // a failed run posts nothing
    // The failed run must be over before the next one is queued, because a failure discards the
    // callbacks its engine has waiting.
    ASSERT_TRUE (waitFor ([&] { return sink.contains ("Callback Scheduler: callback failed"); }));
    ASSERT_TRUE (engine.RunInitialization (probeEntry));
    ASSERT_TRUE (waitFor ([&] { return state.runs == 1; }));

    // The message reaches the owner only while the message loop runs, so the test drives it in
    // steps of 10 ms, for about 5 seconds at most, and stops at the first call.
    for (int i = 0; i < 500 && owner.calls == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (owner.calls.load(), 1);
    EXPECT_TRUE (owner.onMessageThread.load());
}

// The blocking built-in gets no context of its own, so the events of the running test are reached
// through these two pointers.
juce::WaitableEvent* blockEntered = nullptr;
juce::WaitableEvent* blockRelease = nullptr;

TEST_F (EngineCallbackTest, ResetWaitsForTheRunningCallback)
{
    juce::WaitableEvent entered, release;
    blockEntered = &entered;
    blockRelease = &release;

    engine.registerSystemFunction ("Block", [] (RuntimeEngine&)
    {
        blockEntered->signal();
        blockRelease->wait (20000);
    });

    // After the built-in returns, the callback still reads and writes its frame and globals.
    ScriptAssembler a;
    // Reserves one Integer global at address 0. The program copies a parameter into it: two
    // Integer values lie at -16 and -12, so -12 is the second one, here 2.
    a.setDataSize (4);
    a.emit (op::Enter, { 4 }).emit (op::CallExternalFunction, { a.external ("Block") })
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue)
     .emit (op::StoreIntValue).emit (op::Leave, { 4 }).emit (op::Stop);
    engine.loadProgram (a.build());
    engine.RunOnVariation (0, 1, 2);
    ASSERT_TRUE (entered.wait (10000));

    std::atomic<bool> resetDone { false };
    // The reset blocks until the callback ends, so it needs a thread of its own while this one
    // checks on it and opens the way.
    std::thread resetter ([&] { engine.Reset(); resetDone = true; });
    // A reset that did not wait would be done well within this time.
    juce::Thread::sleep (100);
    EXPECT_FALSE (resetDone.load()) << "the reset must wait for the callback";

    release.signal();
    resetter.join();
    EXPECT_TRUE (resetDone.load());
    // The reset frees the engine's memory, which is why it must not overtake a callback that still
    // has its frame there.
    EXPECT_EQ (engine.getMemorySize(), 0);
    blockEntered = blockRelease = nullptr;
}

TEST_F (EngineCallbackTest, LongMidiMessagesArriveWhole)
{
    engine.registerSystemFunction ("Probe", [] (RuntimeEngine& e)
    {
        // The message value begins 32 bytes below the frame pointer, the address the compiler
        // gives to a message parameter.
        const auto* slot = e.getMemory() + e.getFP() - 32;
        probe->ints[0] = ScriptMidiValue::getSize (slot);
        probe->ints[1] = ScriptMidiValue::getData (slot)[18];
        probe->runs++;
    });
    ScriptAssembler a;
    a.emit (op::Enter, { 0 }).emit (op::CallExternalFunction, { a.external ("Probe") }).emit (op::Leave, { 0 }).emit (op::Stop);
    engine.loadProgram (a.build());

    // A system exclusive message starts with 0xF0 and ends with 0xF7. The byte before the end is
    // set to a value of its own, so a message cut short on its way to the script would be noticed.
    uint8_t sysex[20] = { 0xF0 };
    sysex[18] = 0x55;
    sysex[19] = 0xF7;
    engine.RunOnMidiMessage (0, juce::MidiMessage (sysex, 20));
    ASSERT_TRUE (waitFor ([&] { return state.runs == 1; }));
    EXPECT_EQ (state.ints[0], 20);
    EXPECT_EQ (state.ints[1], 0x55);
}

} // namespace
} // namespace vux::test
