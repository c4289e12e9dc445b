// OSC control of widgets: handles and their addresses, what a value change sends to the
// remote client and to a directed target, seen by the real oscdump on 127.0.0.1.
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "osc/OSCPacketReader.h"
#include "osc/OSCServer.h"
#include "support/OscDump.h"
#include "widgets/VuxRackLabel.h"

#include <set>
#include <thread>

namespace vux
{
namespace
{
struct WidgetOSC : test::WidgetTest
{
    /** OSC on, the remote client being a dump on 127.0.0.1. */
    void sendTo (const test::OscDump& dump, bool enabled = true)
    {
        sendOSCTo (dump.getPort(), enabled);
    }

    ~WidgetOSC() override
    {
        // Without this a following test would start with OSC on and a client port whose listener
        // is gone.
        settings().setValue ("OSCEnabled", false);
        // The stored setting takes effect through this call, as in sendOSCTo.
        OSCServer::getInstance().applySettings();
    }
};

TEST_F (WidgetOSC, AValueGoesOutAsOneBundleOfValueAndCaption)
{
    test::OscDump dump;
    // An ASSERT ends the test body at once, so nothing below reads from a dump that never started.
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    sendTo (dump);

    auto& knob = test::addWidget (rackSpace);
    knob.setCaption ("Cutoff [rackspace]");
    // The handle has to come before setEnableOSC: without one that call returns true but leaves
    // OSC off.
    ASSERT_TRUE (knob.setWidgetHandle ("Knob1"));
    ASSERT_TRUE (knob.setEnableOSC (true));
    EXPECT_EQ (knob.getOSCAddress(), "/Knob1/SetValue");

    knob.setWidgetValue ({}, 0.25f);
    ASSERT_TRUE (dump.sync());
    const auto messages = dump.getMessages();
    // Checked before the indexing below. Exactly two messages also means that naming the widget
    // and switching OSC on sent nothing by themselves.
    ASSERT_EQ (messages.size(), 2);
    // 0.25 is exact in binary, so comparing the printed text is reliable.
    EXPECT_EQ (messages[0], "/Knob1/SetValue f 0.250000");
    EXPECT_EQ (messages[1], "/Knob1Name s \"Cutoff [rackspace]\"") << "the caption as written";
    // Messages of one bundle carry its time tag, so equal tags show that value and caption
    // travelled together.
    EXPECT_EQ (dump.getTimeTags()[0], dump.getTimeTags()[1]) << "one bundle";

    // Off in the settings: nothing at all, neither to the client nor to a directed target.
    ASSERT_TRUE (knob.setDirectedOSCAddressPattern ("/my/addr"));
    // Both routes now end at the same dump, so a single count covers the client and the directed
    // target.
    ASSERT_TRUE (knob.setDirectedOSCIPAddressAndPort ("127.0.0.1:" + juce::String (dump.getPort())));
    knob.setEnableDirectedOSC (true);
    sendTo (dump, false);
    knob.setWidgetValue ({}, 0.5f);
    ASSERT_TRUE (dump.sync());
    EXPECT_EQ (dump.getMessages().size(), 2);

    // The label sends its text beside its value.
    sendTo (dump);
    knob.setEnableDirectedOSC (false);
    auto& label = test::addWidget (rackSpace, VuxRackWidget::labelType);
    label.setWidgetHandle ("Title");
    label.setEnableOSC (true);
    label.setCaption ("Verse");
    // Sends the current state without a value change. The text goes to the bare handle, /Title,
    // whereas the knob's caption went to /Knob1Name.
    label.sendOSCState();
    ASSERT_TRUE (dump.sync());
    EXPECT_TRUE (dump.getMessages().contains ("/Title s \"Verse\""));
    // Nothing set a value on this label; 1 is what it reports by itself.
    EXPECT_TRUE (dump.getMessages().contains ("/Title/SetValue f 1.000000"));
}

TEST_F (WidgetOSC, TheDirectedTargetGetsItsOwnAddressWhenItHasAPort)
{
    // Two receivers, so that each message can be told apart by the route it took.
    test::OscDump client, target;
    ASSERT_TRUE (client.isReady() && target.isReady()) << "oscdump (liblo-tools) is needed";
    sendTo (client);

    auto& knob = test::addWidget (rackSpace);
    ASSERT_TRUE (knob.setDirectedOSCAddressPattern ("/my/addr"));
    ASSERT_TRUE (knob.setDirectedOSCIPAddressAndPort ("127.0.0.1:" + juce::String (target.getPort())));
    // Directed sending needs neither a handle nor setEnableOSC; the address pattern and a target
    // with a port are enough.
    knob.setEnableDirectedOSC (true);

    knob.setWidgetValue ({}, 0.25f);
    ASSERT_TRUE (target.sync());
    // The whole list is compared: one message, with no caption beside it.
    EXPECT_EQ (target.getMessages(), juce::StringArray ("/my/addr f 0.250000"));
    ASSERT_TRUE (client.sync());
    EXPECT_TRUE (client.getMessages().isEmpty()) << "a widget without a handle sends nothing to the client";

    // Muted (a show loading or saving): nothing goes to the target either.
    OSCServer::getInstance().setMuted (true);
    knob.setWidgetValue ({}, 0.5f);
    // Unmuted straight away because the server is shared. The 0.5 is dropped, not held back for
    // later, as the count at the end shows.
    OSCServer::getInstance().setMuted (false);

    // A target without a port is taken but gets nothing.
    ASSERT_TRUE (knob.setDirectedOSCIPAddressAndPort ("127.0.0.1"));
    // A missing port reads back as 0.
    EXPECT_EQ (knob.getDirectedOSCIPAddressAndPort(), "127.0.0.1:0");
    knob.setWidgetValue ({}, 0.75f);
    ASSERT_TRUE (target.sync());
    // Still only the 0.25 from the start: this one count covers both the muted 0.5 and the 0.75
    // set without a port.
    EXPECT_EQ (target.getMessages().size(), 1);
}

/** A UDP port on 127.0.0.1 that notes, of every datagram, the sender's port and the
    addresses of the OSC messages in it. */
class PortWatcher
{
public:
    // Port 0 lets the system pick a free port, so parallel runs do not collide; getPort() then
    // tells which one it was.
    PortWatcher()                   { socket.bindToPort (0, "127.0.0.1"); }
    int getPort() const             { return socket.getBoundPort(); }

    struct Datagram
    {
        // Stays 0 when nothing arrives, which no real sender's port is.
        int senderPort = 0;
        juce::StringArray addresses;
    };

    /** The next datagram, or one with no addresses after 5 s. */
    Datagram next()
    {
        Datagram datagram;
        char buffer[2048];
        juce::String senderIP;

        // The result is 1 when data is there, 0 on a timeout and -1 on an error. The last two give
        // the empty datagram, so a lost message fails a comparison instead of hanging the test.
        if (socket.waitUntilReady (true, 5000) != 1)
            return datagram;

        // Takes one datagram without blocking and fills in the sender's port, which identifies the
        // socket it left from.
        const auto size = socket.read (buffer, (int) sizeof (buffer), false, senderIP, datagram.senderPort);
        std::vector<juce::OSCMessage> messages;

        // The reader flattens a bundle into its messages, so a value and its caption come out as
        // two addresses in sending order. An unreadable packet keeps its port but has no
        // addresses.
        if (size > 0 && OSCPacketReader::read (buffer, (size_t) size, messages).wasOk())
            for (const auto& message : messages)
                datagram.addresses.add (message.getAddressPattern().toString());

        return datagram;
    }

private:
    juce::DatagramSocket socket { false };
};

TEST_F (WidgetOSC, DirectedValuesLeaveThroughTheSendingThreadsOwnSocketAsTheClientsDo)
{
    PortWatcher client, target;
    // A failed bind gives no positive port, and the sends below would then have no receiver.
    ASSERT_GT (client.getPort(), 0);
    ASSERT_GT (target.getPort(), 0);
    sendOSCTo (client.getPort());

    auto& knob = test::addWidget (rackSpace);
    knob.setWidgetHandle ("Knob1");
    ASSERT_TRUE (knob.setEnableOSC (true));
    ASSERT_TRUE (knob.setDirectedOSCAddressPattern ("/my/addr"));
    ASSERT_TRUE (knob.setDirectedOSCIPAddressAndPort ("127.0.0.1:" + juce::String (target.getPort())));
    knob.setEnableDirectedOSC (true);

    // Each value goes to the client as a bundle, then to the target; from one thread all of
    // them leave from one port, whichever destination comes next.
    const auto sendThree = [&]
    {
        for (const auto value : { 0.25f, 0.5f, 0.75f })
            knob.setWidgetValue ({}, value);
    };

    // Reads what sendThree sent, one client and one target datagram per value. Both receivers are
    // separate sockets, so the order between the two destinations does not matter here.
    const auto expectOnePort = [&] (const char* thread)
    {
        std::set<int> ports;

        for (int i = 0; i < 3; ++i)
        {
            const auto toClient = client.next();
            const auto toTarget = target.next();
            EXPECT_EQ (toClient.addresses, juce::StringArray ("/Knob1/SetValue", "/Knob1Name")) << thread;
            EXPECT_EQ (toTarget.addresses, juce::StringArray ("/my/addr")) << thread;
            ports.insert (toClient.senderPort);
            ports.insert (toTarget.senderPort);
        }

        // Six inserts must collapse into one port. A single datagram that never came would add
        // port 0 and break this as well.
        EXPECT_EQ (ports.size(), 1u) << thread << ": one socket for every value and both destinations";
        return *ports.begin();
    };

    sendThree();
    const auto messageThreadPort = expectOnePort ("message thread");

    std::thread other (sendThree);
    // Joined before reading; the datagrams wait at the receiving sockets, even after the thread
    // has ended.
    other.join();
    const auto otherThreadPort = expectOnePort ("another thread");
    EXPECT_NE (otherThreadPort, messageThreadPort) << "threads share no socket";
}

TEST_F (WidgetOSC, TargetTextsAreCheckedAndABadOneSwitchesDirectedSendingOff)
{
    auto& knob = test::addWidget (rackSpace);
    // A valid target comes first, so directed sending can be switched on before the refusals
    // start.
    ASSERT_TRUE (knob.setDirectedOSCIPAddressAndPort ("10.0.0.5:9001"));
    knob.setEnableDirectedOSC (true);

    struct Case { const char* text; bool accepted; };
    // The refused texts cover a host name, a byte above 255, a port one above 65535, an empty
    // port, three address parts, a leading space and a port too large for an int. A missing port
    // is accepted.
    const Case cases[] { { "localhost:9000", false }, { "256.0.0.1:9000", false }, { "127.0.0.1:65536", false },
                         { "127.0.0.1:", false }, { "1.2.3:80", false }, { " 127.0.0.1:9000", false },
                         { "127.0.0.1:99999999999", false }, { "10.0.0.5", true }, { "192.168.1.20:65535", true } };

    for (const auto& c : cases)
    {
        knob.setEnableDirectedOSC (true);
        EXPECT_EQ (knob.setDirectedOSCIPAddressAndPort (c.text), c.accepted) << c.text;
        EXPECT_EQ (knob.isDirectedOSCEnabled(), c.accepted) << c.text;
    }

    EXPECT_EQ (knob.getDirectedOSCIPAddressAndPort(), "192.168.1.20:65535");
    knob.setDirectedOSCIPAddressAndPort ("localhost:9000");
    EXPECT_EQ (knob.getDirectedOSCIPAddressAndPort(), "192.168.1.20:65535") << "a refused text keeps the previous target";

    // In turn: no leading slash, an empty part, a space, no name at all and a trailing slash.
    for (const auto* address : { "my/addr", "/my//addr", "/my addr", "/", "/my/addr/" })
        EXPECT_FALSE (knob.setDirectedOSCAddressPattern (address)) << address;
}

TEST_F (WidgetOSC, HandlesAreUniqueAndTheirAddressesFollowThem)
{
    // What the receive thread runs for "/<handle>/SetValue"; false when nothing answers.
    const auto setValue = [this] (const juce::String& address, float value)
    {
        // The handler runs on the calling thread, so the tests can read the widget's value
        // straight after it without dispatching messages.
        const auto handler = rackSpace.findRealtimeHandler (address);

        if (handler == nullptr)
            return false;

        handler (juce::OSCMessage (juce::OSCAddressPattern (address), value));
        return true;
    };

    auto& first = test::addWidget (rackSpace);
    auto& second = test::addWidget (rackSpace);

    ASSERT_TRUE (first.setWidgetHandle ("Knob1"));
    ASSERT_TRUE (first.setEnableOSC (true));
    // The call succeeds although the widget ends up with another name, so callers have to read the
    // handle back.
    ASSERT_TRUE (second.setWidgetHandle ("Knob1"));
    EXPECT_EQ (second.getWidgetHandle(), "Knob1_1") << "a taken handle gets _1";
    EXPECT_EQ (rackSpace.getWidgetByHandle ("Knob1_1"), &second);

    const auto gainId = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    ASSERT_TRUE (rackSpace.setNodeHandleName (gainId, "knob1").wasOk());
    // Upper and lower case count as the same name: "knob1" meets Knob1, then Knob1_1, and ends at
    // _2.
    EXPECT_EQ (rackSpace.getNodeHandleName (gainId), "knob1_2") << "blocks count widget handles too";

    EXPECT_TRUE (setValue ("/Knob1/SetValue", 0.25f));
    EXPECT_FLOAT_EQ (first.getValue(), 0.25f);
    // Captions are looked up through findHandler, values through findRealtimeHandler.
    EXPECT_NE (rackSpace.findHandler ("/Knob1/GetCaption"), nullptr);

    // OSC stays on across the rename, so the new addresses are registered without another
    // setEnableOSC.
    first.setWidgetHandle ("Lead");
    EXPECT_FALSE (setValue ("/Knob1/SetValue", 0.5f)) << "a rename drops the old addresses";
    EXPECT_TRUE (setValue ("/Lead/SetValue", 0.75f));
    EXPECT_FLOAT_EQ (first.getValue(), 0.75f);

    // An address under the handle already registered (as a script's OSC callback is):
    // switching on is refused and OSC stays off.
    rackSpace.addRealtimeHandler ("/Pad/SetValue", [] (const juce::OSCMessage&) {}, 7);
    // The handle itself is free to take; the clash only matters once OSC is switched on.
    ASSERT_TRUE (second.setWidgetHandle ("Pad"));
    EXPECT_FALSE (second.setEnableOSC (true));
    EXPECT_FALSE (second.isOSCEnabled());
    // A refusal leaves nothing half done: the addresses that were free are not registered either.
    EXPECT_EQ (rackSpace.findRealtimeHandler ("/Pad/GetValue"), nullptr);

    auto& withoutHandle = test::addWidget (rackSpace);
    EXPECT_TRUE (withoutHandle.setEnableOSC (true)) << "without a handle switching on reports success";
    EXPECT_FALSE (withoutHandle.isOSCEnabled()) << "and changes nothing";

    // The reference first dangles from here on. Its handlers must go with it, or the lookup below
    // would run one on a deleted widget.
    rackSpace.getPanel().deleteWidget (&first);
    EXPECT_FALSE (setValue ("/Lead/SetValue", 0.5f)) << "a deleted widget leaves no address";
}

TEST_F (WidgetOSC, AHandleFromAFileThatNoAddressAllowsIsKeptButSendsNothing)
{
    test::OscDump dump;
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    sendTo (dump);

    // Loading takes the handle as written, although it has a space, a slash and a wildcard in it.
    auto& knob = test::addWidgetFromXml (rackSpace, "<WIDGET type=\"0\" widgetHandle=\"my knob/*\" enableOSC=\"1\"/>");
    EXPECT_EQ (knob.getWidgetHandle(), "my knob/*");
    EXPECT_TRUE (knob.isOSCEnabled());
    // The empty address is what stops the sending; the enabled flag alone does not tell whether a
    // widget sends.
    EXPECT_TRUE (knob.getOSCAddress().isEmpty());
    EXPECT_FALSE (rackSpace.hasAddressStartingWith ("/my knob/*/"));

    knob.setWidgetValue ({}, 0.5f);
    // Covers the second way out, besides the value change above.
    knob.sendOSCState();
    ASSERT_TRUE (dump.sync());
    EXPECT_TRUE (dump.getMessages().isEmpty());

    const auto saved = knob.createXml (false);
    EXPECT_EQ (saved->getStringAttribute ("widgetHandle"), "my knob/*") << "kept for the file";
    EXPECT_EQ (saved->getIntAttribute ("enableOSC"), 1);
}

} // namespace
} // namespace vux
