// OSC messages to a rackspace's script: compiled "On OSCMessageReceived ... Matching"
// blocks receive exactly their address over UDP while their rackspace is current; the
// message containers go back to their pool whatever becomes of the run; a script's entry
// shadows the widget's until the script goes.
#include "OSCTestSupport.h"
#include "script/ScriptRuntimeTestSupport.h"

#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "script/runtime/ScriptLogSink.h"

#include <stdexcept>

namespace vux
{
namespace
{
/** What the scripts' callbacks saw, on the script thread. */
struct Seen
{
    static Seen& get()
    {
        static Seen seen;
        return seen;
    }

    /** Seen(m): the address and arguments of the message the callback was given. */
    static void seen (RuntimeEngine& engine)
    {
        auto* container = static_cast<OSCMessageContainer*> (engine.popReference());
        juce::String text = container->message.getAddressPattern().toString();

        for (const auto& argument : container->message)
            text << " " << juce::String::charToString ((juce::juce_wchar) argument.getType());

        const std::lock_guard<std::mutex> lock (get().mutex);
        get().lines.add (text);
    }

    static void boom (RuntimeEngine&) { throw std::runtime_error ("the callback failed on purpose"); }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto result = lines;
        lines.clear();
        return result;
    }

    std::mutex mutex;
    juce::StringArray lines;
};

struct DiscardingLog : ScriptLogSink
{
    DiscardingLog()  { ScriptLogSink::setCurrent (this); }
    ~DiscardingLog() override { ScriptLogSink::setCurrent (nullptr); }
    void displayText (const juce::String&, bool) override {}
    void clear() override {}
    void open() override {}
    void close() override {}
};

struct OSCScript : test::OSCFixture
{
    OSCScript()
    {
        other = manager.getRackSpace (manager.createNewRackSpace (true));
        Seen::get().take();
    }

    ~OSCScript() override
    {
        for (auto* r : { &current, other })
            unload (*r);
    }

    /** Compiles the script into the rackspace's engine and binds its OSC callbacks, as the
        rackspace does after a successful compile. */
    void load (RackSpace& rackSpace, const juce::String& text)
    {
        const auto outcome = script::ScriptCompiler::compile (script::ScriptCompiler::getBuiltinTypePrelude()
                                                                  + "function Seen(m : OSCMessage) system\n"
                                                                    "function Boom() system\n",
                                                              text);
        ASSERT_TRUE (outcome.compiled) << outcome.message;

        auto& engine = rackSpace.getScriptEngine();
        engine.registerSystemFunction ("Seen", Seen::seen);
        engine.registerSystemFunction ("Boom", Seen::boom);
        engine.loadProgram (outcome.program);
        rackSpace.InitializeOSCScriptCallbackListeners();
    }

    /** What the script manager's unload does to the OSC side. */
    static void unload (RackSpace& rackSpace)
    {
        rackSpace.getScriptEngine().Reset();
        rackSpace.removeScriptOSCCallbacks();
    }

    /** Waits until the script thread has run everything queued before. */
    bool drainScripts()
    {
        juce::WaitableEvent done;
        scheduler.scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        return done.wait (10000);
    }

    /** Sends, waits for the server and then for the script thread; what the scripts saw. */
    juce::StringArray deliver (std::initializer_list<juce::OSCMessage> messages)
    {
        for (const auto& m : messages)
            send (m);

        EXPECT_TRUE (settle() && drainScripts());
        return Seen::get().take();
    }

    static int containersInUse() { return OSCMessageContainer::getPool().getNumBlocksInUse(); }

    // The show's own scheduler, made with the show.
    ScriptCallbackScheduler& scheduler = *ScriptCallbackScheduler::getInstance();
    RackSpace& current = *manager.getCurrentRackSpace (false);
    RackSpace* other = nullptr;
};

const char* const fooBarScript = "On OSCMessageReceived(m : OSCMessage) Matching \"/foo/bar\"\n"
                                 "    Seen(m)\n"
                                 "End\n";

TEST_F (OSCScript, ACallbackRunsOncePerMessageOfExactlyItsAddressWhileItsRackspaceIsCurrent)
{
    load (current, fooBarScript);
    EXPECT_GE (current.getScriptOSCOwnerId(), 0);

    EXPECT_EQ (test::lines (deliver ({ juce::OSCMessage ("/foo/bar"), juce::OSCMessage ("/Foo/bar"), juce::OSCMessage ("/foo/ba"),
                                       juce::OSCMessage ("/foo/bar/baz"),
                                       juce::OSCMessage ("/foo/bar", (juce::int32) 1, 2.0f, juce::String ("x"), juce::MemoryBlock (4)) })),
               test::lines ({ "/foo/bar", "/foo/bar i f s b" }));

    // The class library reads an address without its trailing slashes, so "/foo/bar/" is
    // "/foo/bar" by the time anything sees it.
    EXPECT_EQ (test::lines (deliver ({ juce::OSCMessage ("/foo/bar/") })), test::lines ({ "/foo/bar" }));

    // The same script in a rackspace that is not current hears nothing.
    unload (current);
    load (*other, fooBarScript);
    EXPECT_TRUE (deliver ({ juce::OSCMessage ("/foo/bar") }).isEmpty());

    // Recompiled without the callback: the address is gone, the group with it.
    load (current, fooBarScript);
    const auto firstOwner = current.getScriptOSCOwnerId();
    EXPECT_EQ (deliver ({ juce::OSCMessage ("/foo/bar") }).size(), 1);
    load (current, "On OSCMessageReceived(m : OSCMessage) Matching \"/other\"\n    Seen(m)\nEnd\n");
    EXPECT_NE (current.getScriptOSCOwnerId(), firstOwner) << "a new group for a new program";
    EXPECT_GE (current.getScriptOSCOwnerId(), 0);
    EXPECT_TRUE (deliver ({ juce::OSCMessage ("/foo/bar") }).isEmpty());

    load (current, "Var x : Integer\n");
    EXPECT_EQ (current.getScriptOSCOwnerId(), -1) << "a program without OSC callbacks has no group";
    EXPECT_TRUE (deliver ({ juce::OSCMessage ("/other") }).isEmpty());
}

TEST_F (OSCScript, ContainersReturnToTheirPoolAfterSuccessFailureAndDiscard)
{
    const DiscardingLog log;
    load (current, "On OSCMessageReceived(m : OSCMessage) Matching \"/ok\"\n    Seen(m)\nEnd\n"
                   "On OSCMessageReceived(m : OSCMessage) Matching \"/fail\"\n    Boom()\nEnd\n");

    // Warm the pool up, so that what follows only takes blocks it has.
    deliver ({ juce::OSCMessage ("/ok") });
    const auto inUse = containersInUse();

    EXPECT_EQ (deliver ({ juce::OSCMessage ("/ok"), juce::OSCMessage ("/ok", 1.0f) }).size(), 2);
    EXPECT_EQ (containersInUse(), inUse) << "after runs that ended normally";

    test::ParseLineCounter unrelated;
    deliver ({ juce::OSCMessage ("/fail"), juce::OSCMessage ("/fail") });
    unrelated.take();
    EXPECT_EQ (containersInUse(), inUse) << "after runs that failed";

    // Queued behind a callback that holds the script thread, then dropped unrun.
    juce::WaitableEvent holding, release;
    struct Hold { juce::WaitableEvent* holding; juce::WaitableEvent* release; } hold { &holding, &release };
    scheduler.scheduleClosure ([] (void* h)
    {
        auto* gate = static_cast<Hold*> (h);
        gate->holding->signal();
        gate->release->wait (20000);
    }, &hold);
    ASSERT_TRUE (holding.wait (10000));

    for (int i = 0; i < 5; ++i)
        send ("/ok", (juce::int32) i);

    ASSERT_TRUE (settle());
    EXPECT_EQ (containersInUse(), inUse + 5) << "five waiting runs hold five containers";
    current.getScriptEngine().discardQueuedCallbacks();
    release.signal();
    ASSERT_TRUE (drainScripts());
    EXPECT_TRUE (Seen::get().take().isEmpty());
    EXPECT_EQ (containersInUse(), inUse) << "after runs that were dropped";

    // Refused outright (the queue is suspended while rackspaces are torn down).
    scheduler.setSuspended (true);
    send ("/ok");
    ASSERT_TRUE (settle());
    scheduler.setSuspended (false);
    EXPECT_EQ (containersInUse(), inUse) << "after runs that were refused";
}

TEST_F (OSCScript, AScriptEntryShadowsTheWidgetsUntilTheScriptIsUnloaded)
{
    auto& knob = test::addWidget (current);
    ASSERT_TRUE (knob.setWidgetHandle ("h") && knob.setEnableOSC (true));

    load (current, "On OSCMessageReceived(m : OSCMessage) Matching \"/h/SetValue\"\n    Seen(m)\nEnd\n");
    EXPECT_EQ (test::lines (deliver ({ juce::OSCMessage ("/h/SetValue", 0.75f) })), test::lines ({ "/h/SetValue f" }));
    EXPECT_FLOAT_EQ (knob.getValue(), 0.0f) << "the script has the address";
    EXPECT_EQ (current.getOwnerOf (OSCAddressHandler::realtimeHandlers, "/h/SetValue"), current.getScriptOSCOwnerId());

    // Commands of the rackspace's own table: one served on the message thread runs beside
    // the script, one served on the receive thread is taken over.
    load (current, "On OSCMessageReceived(m : OSCMessage) Matching \"/SetBPM\"\n    Seen(m)\nEnd\n");
    EXPECT_EQ (deliver ({ juce::OSCMessage ("/SetBPM", 97.0f) }).size(), 1);
    EXPECT_DOUBLE_EQ (manager.getTempo(), 97.0);

    load (current, "On OSCMessageReceived(m : OSCMessage) Matching \"/Vuxstage/NextRackSpace\"\n    Seen(m)\nEnd\n");
    EXPECT_EQ (deliver ({ juce::OSCMessage ("/Vuxstage/NextRackSpace") }).size(), 1);
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 0) << "the script took the command over";

    // Unloaded: the widget and the command answer again.
    unload (current);
    EXPECT_TRUE (deliver ({ juce::OSCMessage ("/h/SetValue", 0.75f) }).isEmpty());
    EXPECT_FLOAT_EQ (knob.getValue(), 0.75f);
    EXPECT_EQ (current.getOwnerOf (OSCAddressHandler::realtimeHandlers, "/h/SetValue"), -1);

    send ("/Vuxstage/NextRackSpace");
    ASSERT_TRUE (settle());
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 1);
}

TEST_F (OSCScript, TheRackspacesOwnCompileBindsItsOSCCallbacksAndItsUnloadRemovesThem)
{
    test::CapturingLogSink log;
    current.scriptText = "On OSCMessageReceived(m : OSCMessage) Matching \"/foo/bar\"\n    Print(\"heard \" + OSC_GetArgAsString(m, 0))\nEnd\n";
    ::testing::internal::CaptureStdout();
    const auto result = current.CompileAndRun();
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ (result.status, 2) << result.message;
    EXPECT_GE (current.getScriptOSCOwnerId(), 0);

    log.forget();
    deliver ({ juce::OSCMessage ("/foo/bar", juce::String ("a")), juce::OSCMessage ("/foo/baz", juce::String ("b")),
               juce::OSCMessage ("/foo/bar", juce::String ("c")) });
    EXPECT_EQ (log.getLines(), juce::StringArray ({ "heard a", "heard c" }));

    current.UnloadScript();
    EXPECT_EQ (current.getScriptOSCOwnerId(), -1);
    log.forget();
    deliver ({ juce::OSCMessage ("/foo/bar", juce::String ("d")) });
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("|");
}

} // namespace
} // namespace vux
