// Parameter changes of a block reaching the widgets bound to it, the script and OSC clients:
// in order, none merged, from any thread, and without allocating on the audio thread.
#include "widgets/WidgetTestFixture.h"
#include "engine/AllocationCounter.h"

#include "app/NotificationNames.h"
#include "osc/OSCPluginParameterListener.h"
#include "osc/OSCServer.h"
#include "document/PluginParamListenerManager.h"
#include "script/runtime/ScriptPluginParameterListener.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptAssembler.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "engine/PlainAudioProcessor.h"
#include "support/OscDump.h"

#include <thread>

namespace vux
{
namespace
{
/** A block with plain float parameters, reporting its changes as plug-ins do. */
class ParameterBlock final : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    // Each parameter ranges from 0 to 1 and starts at 0, so the normalised value a test sets is
    // also the parameter's real value. addParameter hands the parameter over to the processor,
    // which deletes it.
    explicit ParameterBlock (int numParameters = 4)
    {
        for (int i = 0; i < numParameters; ++i)
            addParameter (new juce::AudioParameterFloat ("p" + juce::String (i), "P" + juce::String (i), 0.0f, 1.0f, 0.0f));
    }

    // The index must lie between 0 and numParameters - 1, since the looked-up pointer is
    // dereferenced without a check.
    juce::AudioProcessorParameter& parameter (int index) { return *getParameters()[index]; }

    const juce::String getName() const override                            { return "Parameters"; }
    void prepareToPlay (double, int) override                              {}
    void releaseResources() override                                       {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override                                      { return false; }
    bool producesMidi() const override                                     { return false; }
};

/** Writes what it is told into a log shared with other callbacks. */
struct LoggingCallback final : PluginParamListenerCallback
{
    // Keeps a reference to the log, so the log has to outlive the callback. Several callbacks
    // writing to one log make the order between them visible.
    LoggingCallback (const char* callbackName, juce::StringArray& sharedLog) : name (callbackName), log (sharedLog) {}

    // Takes no lock: the tests run the message loop and read the results on the same thread. The
    // log rounds to three decimals for easy comparison, while values keeps the exact float.
    void parameterChanged (float value, Source source) override
    {
        log.add (name + " " + juce::String (value, 3));
        values.push_back (value);
        sources.push_back (source);
    }

    juce::String name;
    juce::StringArray& log;
    std::vector<float> values;
    std::vector<Source> sources;
};

// Puts one four-parameter block into the rackspace, so that tests bind callbacks by node id and
// cause changes directly on the processor.
struct PluginParamListeners : test::WidgetTest
{
    PluginParamListeners()
    {
        // The plain pointer has to be taken before the move, which leaves block empty. From then
        // on processor only observes an object held through the rackspace's node.
        auto block = std::make_unique<ParameterBlock>();
        processor = block.get();
        nodeId = rackSpace.addNode (std::move (block))->nodeId;
    }

    PluginParamListenerManager& listeners() { return rackSpace.getParamListenerManager(); }

    ParameterBlock* processor = nullptr;
    juce::uint32 nodeId = 0;
    juce::StringArray log;
};

TEST_F (PluginParamListeners, EveryBoundCallbackHearsEachChangeInBindingOrderOnce)
{
    LoggingCallback a ("a", log), b ("b", log);
    listeners().addCallback (&a, nodeId, 1);
    listeners().addCallback (&b, nodeId, 1);
    // Binding the same callback to the same parameter again must not double its deliveries: one
    // change to 0.25 gives one "a" line, and a keeps its place ahead of b.
    listeners().addCallback (&a, nodeId, 1);

    processor->parameter (1).setValueNotifyingHost (0.25f);
    processor->parameter (2).setValueNotifyingHost (0.5f);
    EXPECT_TRUE (log.isEmpty()) << "delivered later, on the message thread";

    test::runPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "a 0.250", "b 0.250" })) << "parameter 2 is not watched";
}

// Seven changes go out under different send scopes, and both callbacks must then report the same
// seven sources in the same order.
TEST_F (PluginParamListeners, EachChangeCarriesTheSourceOfTheSendThatCausedIt)
{
    LoggingCallback a ("a", log), b ("b", log);
    listeners().addCallback (&a, nodeId, 0);
    listeners().addCallback (&b, nodeId, 0);
    // Were these sources equal, the comparison at the end could not tell one sender from another.
    ASSERT_NE (a.getChangeSource(), b.getChangeSource());
    ASSERT_NE (a.getChangeSource(), PluginParamListenerCallback::fromPlugin);

    const auto send = [this] (const PluginParamListenerCallback* sender, float value)
    {
        if (sender == nullptr)
        {
            processor->parameter (0).setValueNotifyingHost (value);
            return;
        }

        // The scope must be a named variable: it lasts until the lambda returns and so covers the
        // change below. An unnamed temporary would end before the value is set.
        const PluginParamListenerCallback::SendScope scope (*sender);
        processor->parameter (0).setValueNotifyingHost (value);
    };

    send (&a, 0.1f);
    send (nullptr, 0.2f);   // the plug-in itself, right after a's send
    send (&b, 0.3f);
    // Reports no particular parameter, so the current value of parameter 0, still 0.3 from b's
    // send, is delivered a second time, now with fromPlugin as its source.
    processor->updateHostDisplay();   // a general change outside any send

    {
        // Scopes nest; the innermost one is the source, and leaving it gives the outer one back.
        const PluginParamListenerCallback::SendScope outer (a);
        // Opens b's scope inside the outer one, so 0.4 counts as b's. That scope has closed when
        // send returns, and the 0.5 that follows counts as a's again.
        send (&b, 0.4f);
        processor->parameter (0).setValueNotifyingHost (0.5f);
    }

    // The source is the reporting thread's own: a send scope elsewhere does not reach it.
    {
        const PluginParamListenerCallback::SendScope elsewhere (a);
        std::thread other ([&] { processor->parameter (0).setValueNotifyingHost (0.6f); });
        // Joining inside the block keeps a's scope open on this thread for the whole time the
        // other thread reports 0.6. The expected fromPlugin therefore shows that the scope is tied
        // to its thread, not that it had already ended.
        other.join();
    }

    test::runPendingMessages();
    using Sources = std::vector<PluginParamListenerCallback::Source>;
    const auto fromA = a.getChangeSource(), fromB = b.getChangeSource(), fromPlugin = PluginParamListenerCallback::fromPlugin;
    const Sources expected { fromA, fromPlugin, fromB, fromPlugin, fromB, fromA, fromPlugin };
    juce::StringArray expectedLog;

    // 0.300 stands here twice: once for b's send and once for the general change after it.
    for (const auto* value : { "0.100", "0.200", "0.300", "0.300", "0.400", "0.500", "0.600" })
        expectedLog.addArray ({ juce::String ("a ") + value, juce::String ("b ") + value });

    EXPECT_EQ (log, expectedLog);
    EXPECT_EQ (a.sources, expected);
    EXPECT_EQ (b.sources, expected) << "every callback hears every change with its source";
}

// The message loop does not run between the three changes, so a listener that kept only the latest
// value would deliver just 0.3.
TEST_F (PluginParamListeners, ChangesBeforeTheUpdateArriveEachInOrder)
{
    LoggingCallback a ("a", log);
    listeners().addCallback (&a, nodeId, 0);

    for (auto v : { 0.1f, 0.2f, 0.3f })
        processor->parameter (0).setValueNotifyingHost (v);

    test::runPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "a 0.100", "a 0.200", "a 0.300" }));
}

TEST_F (PluginParamListeners, AGeneralChangeDeliversTheCurrentValuesInParameterOrder)
{
    LoggingCallback high ("p3", log), low ("p1", log);
    listeners().addCallback (&high, nodeId, 3);
    listeners().addCallback (&low, nodeId, 1);

    // setValue changes the value without telling listeners, so only the updateHostDisplay call
    // below reports anything. Parameter 3 is bound and set first, yet p1 must come first in the
    // log.
    processor->parameter (3).setValue (0.75f);
    processor->parameter (1).setValue (0.5f);
    processor->updateHostDisplay();

    test::runPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "p1 0.500", "p3 0.750" }));
}

TEST_F (PluginParamListeners, TheLastUnbindingEndsTheBlocksListener)
{
    LoggingCallback a ("a", log), b ("b", log);
    listeners().addCallback (&a, nodeId, 0);
    listeners().addCallback (&b, nodeId, 2);
    // The two bindings differ in callback and parameter but share the block's one listener, which
    // must stay the same object until both are gone.
    auto* first = listeners().getListener (nodeId);
    ASSERT_NE (first, nullptr);

    listeners().removeCallback (&a, nodeId, 0);
    EXPECT_EQ (listeners().getListener (nodeId), first);
    listeners().removeCallback (&b, nodeId, 2);
    EXPECT_EQ (listeners().getListener (nodeId), nullptr);

    // Falls between the last unbinding and the next binding, so 0.4 must not turn up in the log,
    // even though the message loop runs only after b is bound again.
    processor->parameter (2).setValueNotifyingHost (0.4f);
    listeners().removeCallback (&b, nodeId, 2);  // nothing bound: nothing happens

    listeners().addCallback (&b, nodeId, 2);
    EXPECT_NE (listeners().getListener (nodeId), nullptr);
    processor->parameter (2).setValueNotifyingHost (0.6f);
    test::runPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "b 0.600" }));
}

TEST_F (PluginParamListeners, TenThousandChangesFromTheAudioThreadArriveInOrderWithoutAllocating)
{
    LoggingCallback a ("a", log);
    listeners().addCallback (&a, nodeId, 0);

    constexpr int count = 10000;
    std::atomic<int> delivered { 0 };
    std::atomic<bool> done { false };
    // Starts at -1 so that zero can only come from a finished measurement.
    long allocations = -1;

    struct Counting final : PluginParamListenerCallback
    {
        explicit Counting (std::atomic<int>& n) : deliveredCount (n) {}
        void parameterChanged (float, Source) override { ++deliveredCount; }
        std::atomic<int>& deliveredCount;
    } counter (delivered);

    // Bound after a on the same parameter, so a has already stored a change when the counter goes
    // up. Once delivered reaches count, a.values is complete.
    listeners().addCallback (&counter, nodeId, 0);
    a.values.reserve (count);

    std::thread audio ([&]
    {
        // Counting starts and stops on this thread. Meanwhile the message thread allocates strings
        // for a's log, so the expected zero relies on the count covering the calling thread alone.
        const auto before = test::AllocationCounter::getCount();
        test::AllocationCounter::startCounting();

        for (int i = 1; i <= count; ++i)
        {
            // As an audio callback would, a few hundred changes per pass of the message thread.
            while (i - delivered.load() > 512)
                std::this_thread::yield();

            // The wait above keeps at most 512 changes undelivered: with none delivered yet,
            // change 512 goes out and change 513 waits for the first delivery. This keeps the test
            // about order and allocation, not about a full queue.
            processor->parameter (0).setValueNotifyingHost ((float) i / count);
        }

        test::AllocationCounter::stopCounting();
        allocations = test::AllocationCounter::getCount() - before;
        done = true;
    });

    // Both conditions are needed, because the last change can be delivered before the audio thread
    // has stored its allocation count and set done.
    ASSERT_TRUE (test::dispatchUntil ([&] { return done && delivered.load() == count; }));
    audio.join();

    EXPECT_EQ (allocations, 0);
    ASSERT_EQ ((int) a.values.size(), count);

    // Exact float comparison works because the expected value comes from the same division as the
    // one sent: index 0 holds 1 / 10000, index 9999 holds 1.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (a.values[(size_t) i], (float) (i + 1) / count) << "change " << i;
}

TEST_F (PluginParamListeners, AFullQueueStillDeliversEachParametersLastValue)
{
    LoggingCallback zero ("0", log), two ("2", log);
    listeners().addCallback (&zero, nodeId, 0);
    listeners().addCallback (&two, nodeId, 2);

    // The message thread is busy elsewhere: nothing is delivered until all is sent.
    std::thread audio ([this]
    {
        for (int i = 1; i <= 5000; ++i)
        {
            // Parameter 0 climbs to 5000 / 5000 = 1 while parameter 2 falls to 1 - 1 = 0. Since
            // both move in one direction only, a stale value delivered late would break the
            // sorting checked below.
            processor->parameter (0).setValueNotifyingHost ((float) i / 5000.0f);
            processor->parameter (2).setValueNotifyingHost (1.0f - (float) i / 5000.0f);
        }
    });
    // Joining before the message loop runs is what lets all 10000 changes pile up and overflow the
    // queue.
    audio.join();

    test::runPendingMessages();
    ASSERT_FALSE (zero.values.empty());
    EXPECT_EQ (zero.values.back(), 1.0f);
    EXPECT_EQ (two.values.back(), 0.0f);
    // Without an overflow the two sizes would add up to exactly 10000, and the test would say
    // nothing about dropped changes.
    EXPECT_LT (zero.values.size() + two.values.size(), 10000u) << "the queue did overflow";
    EXPECT_TRUE (std::is_sorted (zero.values.begin(), zero.values.end())) << "and nothing came back out of order";
    // Reverse iterators turn the falling values into rising ones. Equal neighbours still count as
    // sorted, so a repeated last value is accepted.
    EXPECT_TRUE (std::is_sorted (two.values.rbegin(), two.values.rend()));
}

TEST_F (PluginParamListeners, WhileThePanelIsEditedAnyTouchedParameterIsRemembered)
{
    LoggingCallback a ("a", log);
    listeners().addCallback (&a, nodeId, 0);
    auto* listener = listeners().getListener (nodeId);

    struct Touches final : juce::ActionListener
    {
        // Registering here and unregistering in the destructor takes the listener off the
        // broadcaster even when a failed ASSERT leaves the test early.
        Touches()  { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
        ~Touches() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }
        void actionListenerCallback (const juce::String& m) override { count += m == MSG_PLUGIN_PARAMETER_TOUCHED ? 1 : 0; }
        int count = 0;
    } touches;

    processor->parameter (3).setValueNotifyingHost (0.5f);
    test::runPendingMessages();
    // Outside edit mode a touch leaves no trace, and -1 stands for no parameter touched.
    EXPECT_EQ (listener->getLastTouchedParameter(), -1);

    // The mode is set through a static function, not on this listener, so it has to be switched
    // off again before the test ends.
    PluginParamListener::setFrontPanelEditMode (true);
    std::thread audio ([this] { processor->parameter (3).setValueNotifyingHost (0.25f); });
    audio.join();
    // No messages have been run since the change, so the index must already have been stored on
    // the reporting thread. The broadcast about it is waited for separately below.
    EXPECT_EQ (listener->getLastTouchedParameter(), 3) << "an unwatched parameter too";
    ASSERT_TRUE (test::dispatchUntil ([&] { return touches.count > 0; }));

    // The start of a gesture counts as a touch by itself, without a change of value.
    processor->parameter (1).beginChangeGesture();
    EXPECT_EQ (listener->getLastTouchedParameter(), 1);
    PluginParamListener::setFrontPanelEditMode (false);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (PluginParamListeners, UnderOSCControlEveryChangeIsSentToTheClientOffTheReportingThread)
{
    test::OscDump dump;
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    sendOSCTo (dump.getPort());

    {
        OSCPluginParameterListener osc (*processor, "/Synth/SetParam", OSCServer::getInstance());
        std::thread audio ([this]
        {
            // The third value repeats the first, so merging changes or skipping values already
            // sent would leave fewer than three messages.
            for (auto v : { 0.5f, 0.25f, 0.5f })
                processor->parameter (1).setValueNotifyingHost (v);
        });
        audio.join();

        ASSERT_TRUE (test::dispatchUntil ([&] { return dump.getMessages().size() >= 3; }));
    }

    sendOSCTo (dump.getPort(), false);

    // The wait above accepts three or more messages, and this comparison fixes the exact number
    // and order. In "if 1 0.500000" the type tags announce an int, the parameter index, and a
    // float, its value.
    EXPECT_EQ (dump.getMessages(), juce::StringArray ({ "/Synth/SetParam if 1 0.500000", "/Synth/SetParam if 1 0.250000",
                                                        "/Synth/SetParam if 1 0.500000" }));
}

std::atomic<int> scriptCallbackRuns { 0 };

TEST_F (PluginParamListeners, TheScriptsParameterCallbackIsQueuedForEachChangeWhileItHasAnEntry)
{
    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    ScriptCallbackScheduler scheduler;
    RuntimeEngine engine (&scheduler);
    engine.registerSystemFunction ("Count", [] (RuntimeEngine&) { ++scriptCallbackRuns; });

    ScriptAssembler a;
    // A minimal script function whose only effect is to call Count, so the counter shows how often
    // the callback ran.
    a.entry ("parameterChanged").emit (op::Enter, { 0 }).emit (op::CallExternalFunction, { a.external ("Count") })
     .emit (op::Leave, { 0 }).emit (op::Stop);
    engine.loadProgram (a.build());
    int entry = -1;
    ASSERT_TRUE (engine.GetFunctionAddress ("parameterChanged", entry));

    {
        // With -1 as its entry the listener has no function to call, so the change to 0.1 must not
        // add to the 40 runs expected later.
        ScriptPluginParameterListener script (engine, *processor, -1);
        processor->parameter (0).setValueNotifyingHost (0.1f);

        // Changes from two threads at once each reach the callback: none is lost while
        // another is being queued.
        script.setCallbackEntry (entry);
        // Each thread raises its own parameter in 20 steps from 0.025 to 0.5, so every step is a
        // real change and the two threads together cause 40 runs.
        auto changes = [this] (int index)
        {
            for (int i = 1; i <= 20; ++i)
                processor->parameter (index).setValueNotifyingHost ((float) i / 40.0f);
        };
        std::thread audio (changes, 2), other (changes, 3);
        audio.join();
        other.join();

        EXPECT_EQ (script.getCallbackEntry(), entry);
        ASSERT_TRUE (test::dispatchUntil ([] { return scriptCallbackRuns.load() == 40; })) << scriptCallbackRuns.load();
    }

    // The listener went out of scope with the block above, so this change has no script callback
    // to queue.
    processor->parameter (2).setValueNotifyingHost (0.9f);
    // A run that should not happen gives no condition to wait for, so a fixed pause comes before
    // the count is read again.
    juce::Thread::sleep (50);
    EXPECT_EQ (scriptCallbackRuns.load(), 40) << "no entry, or gone: nothing queued";
}

} // namespace
} // namespace vux
