/*
 * Drives a script host through compiling, starting, recompiling and unloading, and checks the
 * returned result, the log and the number of pooled objects in use. Script callbacks run on the
 * scheduler's own thread, so the tests control timing with events: a gate blocks that thread while
 * callbacks queue up, and a drain waits until the queue has been worked through. Scripts leave
 * traces by calling Note, whose lines are collected in an object shared by all the tests. The gate
 * must be open again before a drain, or the drain times out.
 */
#include "ScriptHostTestSupport.h"

#include "support/MessageLoop.h"

#include <thread>

// The script host: what compiling and starting a script answers, what runs when, and what an
// unload or a recompile leaves behind.

namespace vux::test
{
namespace
{

/** A closure that holds the callback thread until the test opens it. */
struct SchedulerGate
{
    // Returns only once the callback thread is inside the closure, so whatever is scheduled from
    // here on stays queued until the gate opens.
    explicit SchedulerGate (ScriptCallbackScheduler& s)
    {
        s.scheduleClosure (&SchedulerGate::run, this);
        EXPECT_TRUE (entered.wait (10000));
    }

    // The callback thread is still inside open.wait() when the gate opens: the gate stays
    // until that thread has left it.
    ~SchedulerGate()
    {
        open.signal();
        left.wait (20000);
    }

    // The scheduler takes a plain function and a context pointer, so the gate passes itself as the
    // context. Signalling that it has left must be the last use of the gate, because the
    // destructor may finish right after it.
    static void run (void* context)
    {
        auto* gate = static_cast<SchedulerGate*> (context);
        gate->entered.signal();
        gate->open.wait (20000);
        gate->left.signal();
    }

    // In the order of use: the callback thread has arrived, the test lets it go on, the callback
    // thread is done with the gate.
    juce::WaitableEvent entered, open, left;
};

// Members are destroyed in reverse order: the host goes before the scheduler it refers to, and the
// log sink goes last, so it still captures what the others write while shutting down.
class VXScriptManagerTest : public ::testing::Test
{
protected:
    // The notes outlive a single test, so lines of an earlier one would otherwise be counted here.
    void SetUp() override { ScriptNotes::get().clear(); }

    /** Waits until the callbacks queued so far (on every host) have run. */
    void drain()
    {
        // The closure is queued behind the earlier callbacks, so its signal means that they are
        // finished. The event lives on this stack frame, which is why the wait is generous.
        juce::WaitableEvent done;
        scheduler.scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        ASSERT_TRUE (done.wait (10000));
    }

    CapturingLogSink log;
    ScriptCallbackScheduler scheduler;
    TestScriptHost host { scheduler };
};

TEST_F (VXScriptManagerTest, EveryOutcomeHasItsStatusAndText)
{
    // Result positions count from 0 for columns while the message counts from 1: "End" in the
    // second line of the third script begins at column 16 and is shown as Col 17. A line and
    // column of -1 mean that the error has no position.
    struct Case { const char* script; int status; const char* message; int line; int column; };
    const Case cases[] = {
        { "", 0, "Nothing to compile, but the answer is 42 :)", -1, -1 },
        { "   \n", 1, "Errors found during compilation.", -1, -1 },
        { "var x : Integer\nvar y : Integer End", 1, "Syntax Error: Line 2, Col 17", 2, 16 },
        { "var x : Integer\nOn Activate y = 1 End", 1, "Semantic error: Line 2, Col 13: Variable not found: y", 2, 12 },
        { "Function Missing() system", 1, "External function 'Missing' does not exist", -1, -1 },
        { "var s : PluginBlock", 1, "Plugin 's' not found in rackspace 'RS1'", -1, -1 },
    };

    for (const auto& c : cases)
    {
        ::testing::internal::CaptureStdout();
        // Standard output is captured around the compile to keep the expected errors out of the
        // test log.
        const auto result = host.compile (c.script);
        ::testing::internal::GetCapturedStdout();

        EXPECT_EQ (result.status, c.status) << c.script;
        EXPECT_TRUE (result.message.startsWith (c.message)) << c.script << ": " << result.message;
        EXPECT_EQ (result.errorLine, c.line) << c.script;
        EXPECT_EQ (result.errorColumn, c.column) << c.script;
        EXPECT_FALSE (host.isRunning()) << c.script;
        EXPECT_EQ (host.getEngine().getMemory(), nullptr) << c.script << ": nothing may stay loaded";
    }

    const auto fine = host.compile ("var x : Integer");
    EXPECT_EQ (fine.status, ScriptCompileResult::compiledAndStarted);
    EXPECT_TRUE (fine.message.endsWith (": Compilation successful.")) << fine.message;
    // The message starts with the time of the compile. Only the characters before its first colon
    // are checked, digits, blanks and the letters of the short English month names, so the test
    // holds on any date.
    EXPECT_TRUE (fine.message.upToFirstOccurrenceOf (":", false, false).containsOnly ("0123456789 JanFebMrApyulgSOctNovDc"));
    EXPECT_TRUE (host.isRunning());

    // An empty script unloads the one that ran.
    EXPECT_EQ (host.compile ("").status, ScriptCompileResult::nothingToCompile);
    EXPECT_FALSE (host.isRunning());

    // While compiling is not allowed nothing is compiled, and the old program is gone all the same.
    host.compile ("var x : Integer");
    // The script is the same one that has just compiled, so the refusal can only come from this
    // switch.
    host.compileAllowed = false;
    const auto refused = host.compile ("var x : Integer");
    EXPECT_EQ (refused.status, ScriptCompileResult::failed);
    EXPECT_EQ (refused.message, "Errors found during compilation.");
    EXPECT_FALSE (host.isRunning());
}

TEST_F (VXScriptManagerTest, ARejectedImageIsAFailureWithItsReason)
{
    ASSERT_EQ (host.compile ("var x : Integer").status, ScriptCompileResult::compiledAndStarted);
    // Only the version attribute changes, so the rest of the image is known to be loadable and the
    // rejection must come from the version check.
    const auto image = host.getCompiledImageText().replace ("Version=\"1\"", "Version=\"2\"");

    ::testing::internal::CaptureStdout();
    const auto result = host.LoadAndRunImage (image);
    const auto output = juce::String (::testing::internal::GetCapturedStdout());

    EXPECT_EQ (result.status, ScriptCompileResult::failed);
    EXPECT_EQ (result.message, "Bad script version: 2. Expected 1");
    EXPECT_TRUE (output.contains ("Bad script version: 2. Expected 1\n"));
    EXPECT_FALSE (host.isRunning());

    // The rejected text has not replaced the host's own compiled image, which still loads and
    // starts.
    EXPECT_EQ (host.LoadAndRunImage (host.getCompiledImageText()).status, ScriptCompileResult::compiledAndStarted);
}

TEST_F (VXScriptManagerTest, BlocksWidgetsAndGeneratorsAreBoundByNameWhenTheScriptStarts)
{
    // The first flag marks a block as a MidiIn block, and the second, when false, keeps scripts
    // from referring to it.
    host.addBlock ("Synth", false);
    host.addBlock ("Keys", true);
    host.addBlock ("Hidden", false, false);
    host.widgets["Vol"] = 0;

    ::testing::internal::CaptureStdout();
    auto result = host.compile ("var Synth : PluginBlock\nvar Keys : MidiInBlock\nvar Vol : Widget\nvar g : Ramp");
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;
    // The single Ramp variable accounts for the one generator.
    EXPECT_EQ (host.generators.getNumGenerators(), 1);

    // A MidiInBlock variable that names another kind of block stays empty; the script goes on.
    result = host.compile ("var Synth : MidiInBlock");
    EXPECT_EQ (result.status, ScriptCompileResult::compiledAndStarted);
    EXPECT_TRUE (log.contains ("Synth Synth is not a MidiIn Block"));

    // So does a widget that is not there.
    result = host.compile ("var K : Widget");
    EXPECT_EQ (result.status, ScriptCompileResult::compiledAndStarted);
    EXPECT_TRUE (log.contains ("The widget 'K' is declared in a script but does not exist in the rackspace called 'RS1'"));

    // A block that does not let scripts refer to it stops the start.
    result = host.compile ("var Hidden : PluginBlock");
    EXPECT_EQ (result.status, ScriptCompileResult::failed);
    EXPECT_EQ (result.message, "Plugin 'Hidden' in rackspace 'RS1' is not VXScript enabled");

    // A missing block too, and it is shown twice in the log: where it was found and by the run.
    result = host.compile ("var Synth2 : PluginBlock");
    EXPECT_EQ (result.status, ScriptCompileResult::failed);
    EXPECT_EQ (result.message, "Plugin 'Synth2' not found in rackspace 'RS1'");
    // The log still holds the lines of all the compiles above, so the count compares whole lines
    // and uses a block name that appears nowhere else in this test.
    int shown = 0;
    for (const auto& line : log.getLines())
        shown += line == "Plugin 'Synth2' not found in rackspace 'RS1'" ? 1 : 0;
    EXPECT_EQ (shown, 2);
    EXPECT_FALSE (host.isRunning());
}

TEST_F (VXScriptManagerTest, AStartThatFailsHalfwayReleasesWhatItHadMade)
{
    // The counts are compared with this snapshot and not with zero, so objects already in use
    // elsewhere do not disturb the test.
    const auto before = poolsInUse();

    // The tracker and the string are made before the missing block ends the set-up.
    const auto result = host.compile ("var t : NoteTracker\nvar s : String\nvar m : NoteMessage\nvar b : PluginBlock\nvar c : ChordRecognizer");
    EXPECT_EQ (result.status, ScriptCompileResult::failed);
    EXPECT_EQ (result.message, "Plugin 'b' not found in rackspace 'RS1'");
    EXPECT_EQ (poolsInUse(), before);
    EXPECT_EQ (host.listenersRemoved, host.listenersRegistered + 1) << "the failed start unbinds what it bound";
}

TEST_F (VXScriptManagerTest, SystemInitialisationRunsBeforeTheCompileReturnsAndInitializationAfter)
{
    // Counts the completion calls, so the end of the test can tell that the host was told exactly
    // once.
    struct Host : TestScriptHost
    {
        using TestScriptHost::TestScriptHost;
        void initializationCompleted() override { ++completed; }
        int completed = 0;
    } initHost { scheduler };

    juce::StringArray linesWhenReturned;

    {
        // With the callback thread held, the Initialization block cannot run yet. Without the gate
        // it might finish before the compile returns, and the empty list expected below would
        // depend on luck.
        SchedulerGate gate (scheduler);
        const auto result = initHost.compile ("var t : NoteTracker\nInitialization Note(\"init\") End");
        ASSERT_EQ (result.status, ScriptCompileResult::compiledAndStarted);

        // "$sysinit" made the tracker before CompileAndRun returned ...
        const auto* tracker = readPointer<VXSRTBaseObject> (initHost.getEngine(), initHost.getEngine().getGlobalBase());
        // The tracker is the script's first variable, so its pointer lies at the very start of the
        // globals. The check is fatal because the pointer is used next.
        ASSERT_NE (tracker, nullptr);
        EXPECT_EQ (tracker->ToString(), "NoteTracker: NotesPendingCount = 0");
        // Taken while the gate is still closed; the end of this scope opens it and lets the
        // Initialization block write its line.
        linesWhenReturned = ScriptNotes::get().getLines();
    }

    // ... and the Initialization block ran afterwards, on the callback thread.
    EXPECT_TRUE (linesWhenReturned.isEmpty());
    EXPECT_TRUE (ScriptNotes::get().waitForLines (1));
    EXPECT_EQ (ScriptNotes::get().getLines(), juce::StringArray ({ "init" }));
    // The completion may come later than the note, so it is waited for separately.
    EXPECT_TRUE (dispatchUntil ([&] { return initHost.completed == 1; }, 10000));
}

TEST_F (VXScriptManagerTest, ARecompileDropsOnlyItsOwnQueuedCallbacks)
{
    // Both hosts share one scheduler and so one queue, which is what makes it possible for a
    // recompile to drop too much.
    TestScriptHost other (scheduler, "RS2");
    ASSERT_EQ (host.compile ("On Activate Note(\"first program\") End").status, ScriptCompileResult::compiledAndStarted);
    ASSERT_EQ (other.compile ("On Activate Note(\"other rackspace\") End").status, ScriptCompileResult::compiledAndStarted);

    {
        // The gate keeps both activations in the queue until the recompile has happened. The
        // recompile has to return while the callback thread is still blocked, so it must not wait
        // for a closure that is not its own.
        SchedulerGate gate (scheduler);
        host.getEngine().RunNoArgs (host.callback ("$activate"));
        other.getEngine().RunNoArgs (other.callback ("$activate"));
        ASSERT_EQ (host.compile ("On Activate Note(\"second program\") End").status, ScriptCompileResult::compiledAndStarted);
    }

    drain();
    // The second program's text is missing because nothing activates it after the recompile; the
    // first program's call was dropped with its program.
    EXPECT_EQ (ScriptNotes::get().getLines(), juce::StringArray ({ "other rackspace" }));
}

TEST_F (VXScriptManagerTest, AnUnloadWaitsForItsRunningCallback)
{
    ASSERT_EQ (host.compile ("var t : NoteTracker\nOn Activate Hold() Note(\"callback ended\") End").status,
               ScriptCompileResult::compiledAndStarted);
    auto& notes = ScriptNotes::get();
    // Both events are shared between tests, so a signal left from earlier would let the waits
    // below pass too soon.
    notes.held.reset();
    notes.release.reset();

    host.getEngine().RunNoArgs (host.callback ("$activate"));
    // From here on the callback is known to be in the middle of its run, before its Note call.
    ASSERT_TRUE (notes.held.wait (10000));

    std::atomic<bool> unloaded { false };
    // The unload blocks, so it needs a thread of its own; on this one it would keep the test from
    // ever releasing the callback.
    std::thread unloader ([&] { host.UnloadScript(); unloaded = true; });

    // Gives the unload time to return too early, which the next check would then notice.
    juce::Thread::sleep (200);
    EXPECT_FALSE (unloaded.load()) << "the unload must not free the program under the running callback";

    notes.release.signal();
    unloader.join();
    EXPECT_TRUE (unloaded.load());
    // The note comes after Hold in the script, so its presence shows that the callback ran to its
    // end and was not cut off by the unload.
    EXPECT_EQ (notes.getLines(), juce::StringArray ({ "callback ended" }));
    EXPECT_FALSE (host.isRunning());
}

TEST_F (VXScriptManagerTest, AHundredRecompilesLeaveThePoolsAsTheyWere)
{
    // The variables cover several kinds of pooled objects, arrays and strings, and both blocks run
    // code, so an object that any of these paths fails to release adds up over the rounds.
    const juce::String script ("var t : NoteTracker\nvar c : ChordRecognizer\nvar o : OSCMessage\nvar x : SysexManager\n"
                               "var s : String\nvar a : Integer[8]\nvar l : String Array\nvar m : NoteMessage\n"
                               "Initialization s = \"text\" l = [\"a\", \"b\"] Note(s) End\n"
                               "On Activate Note(\"activate\") End");

    // One compile first, so that every pool the script uses exists.
    ASSERT_EQ (host.compile (script).status, ScriptCompileResult::compiledAndStarted);
    // Lets the Initialization block finish before the unload, so the snapshot below is taken with
    // nothing loaded and nothing running.
    drain();
    host.UnloadScript();
    const auto before = poolsInUse();

    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (host.compile (script).status, ScriptCompileResult::compiledAndStarted);
        // The activation is not waited for, so the next compile may meet it queued, running or
        // finished; the pools must come out even in each case.
        host.getEngine().RunNoArgs (host.callback ("$activate"));
    }

    drain();
    host.UnloadScript();
    EXPECT_EQ (poolsInUse(), before);
}

} // namespace
} // namespace vux::test
