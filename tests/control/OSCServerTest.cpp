// The OSC server over real UDP on 127.0.0.1: which tables answer an address, on which
// thread, bundles, the settings and where the receiver is bound, and the quiet while a show
// is read.
#include "OSCTestSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "control/OSCUtils.h"
#include "support/AppProcess.h"
#include "support/LogCapture.h"
#include "support/SchedulingRecorder.h"

namespace vux
{
namespace
{
struct OSCServerFixture : test::OSCFixture
{
    /** Who handled what, in order, with the thread it ran on. */
    struct Calls
    {
        void add (const juce::String& who)
        {
            const auto onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            const std::lock_guard<std::mutex> lock (mutex);
            list.add (who + (onMessageThread ? " (message thread)" : ""));
        }

        /** The calls on the receive thread, in order, then those on the message thread. */
        juce::StringArray take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            juce::StringArray receiveThread, messageThread;

            for (const auto& call : list)
                (call.endsWith ("(message thread)") ? messageThread : receiveThread).add (call);

            list.clear();
            receiveThread.addArray (messageThread);
            return receiveThread;
        }

        std::mutex mutex;
        juce::StringArray list;
    };

    OSCAddressHandler::Handler recorder (const juce::String& who)
    {
        return [this, who] (const juce::OSCMessage&) { calls.add (who); };
    }

    /** The local address the kernel has the port bound to ("0100007F" for 127.0.0.1,
        "00000000" for every interface), from /proc/net/udp; empty when it is not bound. */
    static juce::String boundAddressOfPort (int port)
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/net/udp").loadFileAsString());
        const auto portText = ":" + juce::String::toHexString (port).toUpperCase().paddedLeft ('0', 4);

        for (const auto& line : lines)
        {
            const auto local = juce::StringArray::fromTokens (line.trim(), " ", "")[1];

            if (local.endsWith (portText))
                return local.upToFirstOccurrenceOf (":", false, false);
        }

        return {};
    }

    Calls calls;
};

TEST_F (OSCServerFixture, AddressesAreExactTextAndOnlyTheCurrentAndTheGlobalRackspaceAnswer)
{
    buildShow (2);
    auto& current = *manager.getRackSpace (0);
    auto& other = *manager.getRackSpace (1);
    ASSERT_EQ (manager.getCurrentRackSpace (false), &current);

    RackSpace global ("Global", Globals::getInstance(), OSCServer::getInstance());
    manager.setGlobalRackSpace (&global);

    current.addRealtimeHandler ("/Knob1/SetValue", recorder ("current /Knob1"), -1);
    current.addRealtimeHandler ("/Knob*/SetValue", recorder ("current /Knob*"), -1);
    current.addRealtimeHandler ("/both", recorder ("current /both"), -1);
    current.addHandler ("/both", recorder ("current /both"));
    global.addRealtimeHandler ("/both", recorder ("global /both"), -1);
    global.addRealtimeHandler ("/global", recorder ("global /global"), -1);
    other.addRealtimeHandler ("/other", recorder ("other /other"), -1);

    auto& server = OSCServer::getInstance();
    server.addRealtimeHandler ("/both", recorder ("server /both"), -1);
    server.addRealtimeHandler ("/vuxtest/nobody", recorder ("server /vuxtest/nobody"), -1);

    for (auto* address : { "/knob1/SetValue", "/Knob*/SetValue", "/Knob1/SetValue", "/Knob?/SetValue", "/other",
                           "/both", "/global", "/vuxtest/nobody" })
        send (address, 0.5f);

    ASSERT_TRUE (settle());
    EXPECT_EQ (test::lines (calls.take()), test::lines (juce::StringArray ({ "current /Knob*", "current /Knob1", "current /both", "global /both",
                                                  "global /global", "server /vuxtest/nobody",
                                                  "current /both (message thread)" })));

    // The other rackspace answers once it is the current one.
    ASSERT_TRUE (manager.switchToRackSpace (1, -1, true));
    send ("/other", 1.0f);
    send ("/Knob1/SetValue", 1.0f);
    ASSERT_TRUE (settle());
    EXPECT_EQ (test::lines (calls.take()), test::lines (juce::StringArray ({ "other /other" })));

    manager.setGlobalRackSpace (nullptr);
}

TEST_F (OSCServerFixture, BundlesAreTakenApartInOrderWhateverTheirTimeTags)
{
    auto& current = *manager.getCurrentRackSpace (false);

    for (auto* address : { "/a", "/b", "/c", "/d" })
        current.addRealtimeHandler (address, recorder (address), -1);

    const juce::OSCTimeTag later (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    juce::OSCBundle innermost (later), inner (later), outer (later);
    innermost.addElement (juce::OSCMessage ("/c"));
    inner.addElement (juce::OSCMessage ("/b"));
    inner.addElement (innermost);
    outer.addElement (juce::OSCMessage ("/a"));
    outer.addElement (inner);
    outer.addElement (juce::OSCMessage ("/d"));

    send (outer);
    ASSERT_TRUE (settle());
    EXPECT_EQ (test::lines (calls.take()), test::lines (juce::StringArray ({ "/a", "/b", "/c", "/d" })));
}

TEST_F (OSCServerFixture, DatagramsWaitingTogetherAreEachDispatchedWholeAndInOrder)
{
    auto& server = OSCServer::getInstance();
    auto& current = *manager.getCurrentRackSpace (false);
    std::atomic<bool> held { false };
    juce::WaitableEvent release;

    // Holds the receive thread in a handler, so that everything sent meanwhile waits in the
    // socket and is read together once it lets go.
    server.addRealtimeHandler ("/vuxtest/hold", [&] (const juce::OSCMessage&)
    {
        held = true;
        release.wait (10000);
    }, -1);

    current.addRealtimeHandler ("/n", [this] (const juce::OSCMessage& m) { calls.add ("/n " + juce::String (m[0].getInt32())); }, -1);
    current.addRealtimeHandler ("/big", [this] (const juce::OSCMessage& m) { calls.add ("/big " + juce::String ((int) m[0].getBlob().getSize())); }, -1);

    // The largest datagram the server takes (a size OSC allows: a multiple of four), among
    // more small ones than one read takes in.
    constexpr int blobBytes = 65504 - 8 - 4 - 4;
    juce::MemoryOutputStream big;
    big.write ("/big\0\0\0\0,b\0\0", 12);
    big.writeIntBigEndian (blobBytes);
    big.writeRepeatedByte (0x5a, blobBytes);
    ASSERT_EQ (big.getDataSize(), (size_t) 65504);

    const auto droppedBefore = server.getNumDroppedPackets();
    send ("/vuxtest/hold");
    ASSERT_TRUE (test::dispatchUntil ([&] { return held.load(); }, 10000));

    juce::StringArray expected;

    for (int i = 0; i < 30; ++i)
    {
        if (i == 15)
        {
            sendRaw (big.getData(), big.getDataSize());
            expected.add ("/big " + juce::String (blobBytes));
        }

        send ("/n", (juce::int32) i);
        expected.add ("/n " + juce::String (i));
    }

    release.signal();
    ASSERT_TRUE (settle());
    EXPECT_EQ (test::lines (calls.take()), test::lines (expected));
    EXPECT_EQ (server.getNumDroppedPackets(), droppedBefore);
}

TEST_F (OSCServerFixture, DisabledItNeitherReceivesNorSends)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    manager.getCurrentRackSpace (false)->addRealtimeHandler ("/x", recorder ("/x"), -1);
    auto& server = OSCServer::getInstance();
    EXPECT_TRUE (server.isConnected());

    configure (false);
    EXPECT_FALSE (server.isConnected());
    send ("/x", 1.0f);
    server.sendMessage (juce::OSCMessage ("/sent/while/disabled"));
    server.sendBundle (juce::OSCBundle());
    OSCUtils::getInstance().sendCurrentBPM (120.0);
    juce::Thread::sleep (200);

    configure (true);
    EXPECT_TRUE (server.isConnected()) << "the port was free again";
    ASSERT_TRUE (settleAndSync());
    EXPECT_TRUE (calls.take().isEmpty()) << "what came while disabled was never received";

    server.sendMessage (juce::OSCMessage ("/sent/while/enabled"));
    ASSERT_TRUE (dump.sync());

    // Only what this test sends counts: the show may tell the client of a change of its own
    // once OSC is back, which is not what is checked here.
    const auto arrived = dump.getMessages();
    juce::StringArray sentByTest;

    for (const auto& message : arrived)
        if (message.startsWith ("/sent/") || message.startsWith ("/CurrentBPM"))
            sentByTest.add (message);

    EXPECT_EQ (test::lines (sentByTest), test::lines (juce::StringArray ("/sent/while/enabled"))) << "all that arrived: " << test::lines (arrived);
}

TEST_F (OSCServerFixture, TheReceiverListensOnLoopbackUnlessTheClientIsElsewhereAndRestartsOnAnyChange)
{
    auto& server = OSCServer::getInstance();
    const auto starts = server.getNumReceiverStarts();

    EXPECT_EQ (server.getBoundAddress(), "127.0.0.1");
    EXPECT_EQ (boundAddressOfPort (listeningPort), "0100007F");

    server.applySettings();
    EXPECT_EQ (server.getNumReceiverStarts(), starts) << "unchanged settings leave the receiver alone";

    // A remote client elsewhere: every interface. The address belongs to documentation
    // (TEST-NET-1): nothing sent to it goes anywhere.
    configure (true, "192.0.2.7");
    EXPECT_EQ (server.getNumReceiverStarts(), starts + 1);
    EXPECT_EQ (server.getBoundAddress(), "");
    EXPECT_EQ (boundAddressOfPort (listeningPort), "00000000");

    // Only the client's address changes: the receiver starts again on the same port.
    configure (true, "127.0.0.2");
    EXPECT_EQ (server.getNumReceiverStarts(), starts + 2);
    EXPECT_EQ (server.getListeningPort(), listeningPort);
    EXPECT_EQ (boundAddressOfPort (listeningPort), "0100007F");

    configure (true);
    EXPECT_TRUE (settle()) << "and receives there";
}

TEST_F (OSCServerFixture, WithTheClientElsewhereOnlyThisMachineAndTheClientMaySendUnlessOpenedToAny)
{
    // The "other" sender is this machine's own address on a network interface: a datagram
    // sent to it never leaves the machine, but it comes from an address that is not loopback.
    juce::IPAddress own;

    for (const auto& address : juce::IPAddress::getAllAddresses (false))
        if (! address.isNull() && address.address[0] != 127)
            own = address;

    if (own.isNull())
        GTEST_SKIP() << "no address but loopback on this machine";

    manager.getCurrentRackSpace (false)->addRealtimeHandler ("/x", recorder ("/x"), -1);
    auto& server = OSCServer::getInstance();
    test::LogCapture log;

    juce::DatagramSocket stranger;
    ASSERT_TRUE (stranger.bindToPort (0, own.toString()));
    const auto sendFromOwnAddress = [&] (float value)
    {
        juce::OSCSender via;
        ASSERT_TRUE (via.connectToSocket (stranger, own.toString(), listeningPort));
        ASSERT_TRUE (via.send ("/x", value));
    };

    const struct { const char* client; bool anySender; bool taken; } cases[] = {
        { "192.0.2.7", false, false },  // a client elsewhere, and somebody else sends
        { "192.0.2.7", false, false },  // again: counted, not logged again
        { "",          false, true },   // the client itself sends (its address filled in below)
        { "192.0.2.7", true,  true },   // opened to any sender
    };

    const auto refusedBefore = server.getNumRefusedDatagrams();
    int expectedRefusals = 0;

    for (const auto& c : cases)
    {
        const auto client = juce::String (c.client).isEmpty() ? own.toString() : juce::String (c.client);
        SCOPED_TRACE (client + (c.anySender ? " open to any" : ""));
        settings().setValue ("OSCAcceptAnySender", c.anySender);
        configure (true, client);
        ASSERT_EQ (server.getBoundAddress(), "");

        sendFromOwnAddress (0.5f);
        ASSERT_TRUE (settle()) << "loopback is always taken";
        EXPECT_EQ (calls.take().size(), c.taken ? 1 : 0);
        expectedRefusals += c.taken ? 0 : 1;
        EXPECT_EQ (server.getNumRefusedDatagrams() - refusedBefore, (juce::uint64) expectedRefusals);
    }

    settings().removeValue ("OSCAcceptAnySender");
    configure (true);

    int refusalLines = 0;

    for (const auto& line : log.getLines())
        if (line.startsWith ("OSC: refused a datagram from " + own.toString()))
            ++refusalLines;

    EXPECT_EQ (refusalLines, refusedBefore == 0 ? 1 : 0) << log.getLines().joinIntoString ("\n");
}

TEST_F (OSCServerFixture, APortThatCannotBeBoundIsLoggedAndTriedAgainWhenTheSettingsChange)
{
    juce::DatagramSocket occupant;
    ASSERT_TRUE (occupant.bindToPort (0, "127.0.0.1"));
    const auto taken = occupant.getBoundPort();

    test::LogCapture log;
    auto& server = OSCServer::getInstance();
    const auto free = listeningPort;
    listeningPort = taken;
    configure (true);

    EXPECT_FALSE (server.isConnected());
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].contains ("cannot listen on 127.0.0.1, port " + juce::String (taken))) << log.getLines()[0];

    server.applySettings();
    EXPECT_EQ (log.getLines().size(), 1) << "unchanged settings do not try again";

    listeningPort = free;
    configure (true);
    EXPECT_TRUE (server.isConnected());

    for (auto port : { 0, 70000, -5 })
    {
        listeningPort = port;
        configure (true);
        EXPECT_FALSE (server.isConnected()) << port;
    }

    EXPECT_TRUE (log.getLines()[2].contains ("not a valid UDP port")) << log.getLines()[2];
}

TEST_F (OSCServerFixture, ACommandThatCameDuringALoadWaitsForItsEndAndIsTakenAndAnswered)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    buildShow (3);
    manager.setTempo (97.0f);
    const auto show = file ("Tempo.vux");
    ASSERT_TRUE (manager.saveDocument (show).wasOk());
    ASSERT_TRUE (settleAndSync());
    const auto before = dump.getMessages().size();

    // The tempo reaches the receive thread, and waits for the message thread, just before
    // the show is read: the reader runs the message loop between its rackspaces.
    send ("/SetBPM", 101.0f);
    send ("/vuxtest/settle", (juce::int32) 99);
    ASSERT_TRUE (test::waitFor ([this] { return receiveThreadMark.load() == 99; }, 10000));

    manager.settleMillisecondsPerRackSpace = 20;
    ASSERT_TRUE (manager.loadDocument (show).wasOk());
    manager.settleMillisecondsPerRackSpace = 0;

    ASSERT_TRUE (settleAndSync());
    EXPECT_DOUBLE_EQ (manager.getTempo(), 101.0) << "the command was taken after the show was read";

    const auto lines = dump.getMessages();
    juce::StringArray sinceLoad;

    for (int i = before; i < lines.size(); ++i)
        sinceLoad.add (lines[i]);

    EXPECT_TRUE (sinceLoad.contains ("/CurrentBPM f 101.000000")) << "and announced: " << test::lines (sinceLoad);
}

TEST_F (OSCServerFixture, NothingLeavesWhileAShowIsReadOrWritten)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    manager.setTempo (97.0f);
    ASSERT_TRUE (dump.sync());
    EXPECT_EQ (test::lines (dump.getMessages()), test::lines (juce::StringArray ("/CurrentBPM f 97.000000")));

    const auto show = file ("Tempo.vux");
    ASSERT_TRUE (manager.saveDocument (show).wasOk());
    EXPECT_FALSE (OSCServer::getInstance().isMuted());

    manager.setTempo (120.0f);
    ASSERT_TRUE (dump.sync());
    ASSERT_EQ (dump.getMessages().size(), 2);

    // Reading the show sets its tempo: the notification stays in.
    ASSERT_TRUE (manager.loadDocument (show).wasOk());
    EXPECT_DOUBLE_EQ (manager.getTempo(), 97.0);
    EXPECT_FALSE (OSCServer::getInstance().isMuted());

    const auto damaged = file ("Damaged.vux");
    damaged.replaceWithText ("this is no show");
    EXPECT_TRUE (manager.loadDocument (damaged).failed());
    EXPECT_FALSE (OSCServer::getInstance().isMuted()) << "a failed load unmutes too";

    ASSERT_TRUE (dump.sync());
    EXPECT_EQ (dump.getMessages().size(), 2);

    manager.setTempo (98.0f);
    ASSERT_TRUE (dump.sync());
    EXPECT_EQ (dump.getMessages()[2], "/CurrentBPM f 98.000000");
}

TEST_F (OSCServerFixture, TheReceiveThreadAsksForRealtimePriorityAndDispatchesWhenRefused)
{
    std::atomic<int> policySeen { -1 };
    OSCServer::getInstance().addRealtimeHandler ("/vuxtest/policy", [&policySeen] (const juce::OSCMessage&)
                                                 { policySeen = test::ThreadScheduling::ofThisThread().policy; }, -1);
    manager.getCurrentRackSpace (false)->addRealtimeHandler ("/x", recorder ("/x"), -1);

    for (const bool refuse : { false, true })
    {
        // The receiver running so far has asked already.
        ASSERT_TRUE (settle());
        test::LogCapture log;
        test::SchedulingRecorder answers (refuse);

        // A receiver started while these answers are in use.
        configure (false);
        configure (true);
        ASSERT_TRUE (OSCServer::getInstance().isConnected());

        send ("/x");
        send ("/vuxtest/policy");
        ASSERT_TRUE (settle()) << refuse;
        EXPECT_EQ (test::lines (calls.take()), test::lines (juce::StringArray ({ "/x" }))) << refuse;

        const auto requests = answers.getRequests (RealtimePriority::Role::oscReceive);
        ASSERT_EQ (requests.size(), 1u) << refuse;
        const auto granted = requests[0].error == 0;

        // Handed to the system, the answer is the machine's: granted where rtprio allows it.
        EXPECT_TRUE (! refuse || ! granted);

        EXPECT_EQ (policySeen.load(), granted ? SCHED_FIFO : SCHED_OTHER) << refuse;
        EXPECT_EQ (test::countRefusalLines (log.getLines()), granted ? 0 : 1) << refuse;
    }
}

} // namespace
} // namespace vux
