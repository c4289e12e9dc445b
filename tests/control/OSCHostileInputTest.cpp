// Whatever arrives on the OSC port, the program stays up, changes nothing it should not and
// still answers: raw datagrams that are not OSC or push its limits, numbers that no index
// can be, and a stream of messages while shows are read and rackspaces come and go.
#include "OSCTestSupport.h"

#include "support/OSCPacket.h"

#include "osc/OSCPacketReader.h"

#include <thread>

namespace vux
{
namespace
{
// Each test starts from the same show, with a widget "h" at 0.5 and a node "level0". It sends its
// traffic, then checks through state() that nothing moved, through stillAnswers() that the server
// still replies, or both.
struct OSCHostileInput : test::OSCFixture
{
    OSCHostileInput()
    {
        buildShow (2);
        auto& r = *manager.getCurrentRackSpace (false);
        knob = &test::addWidget (r);
        knob->setWidgetHandle ("h");
        knob->setEnableOSC (true);
        // The middle of the range, so that a bad number held to 0 or to 1 would show as a change
        // in state().
        knob->setWidgetValue ({}, 0.5f);

        // The id is kept rather than a pointer, and state() looks the processor up again at each
        // call.
        gainId = r.getNodeIdForHandleName ("level0");
        settings().setValue ("OSCEnabled", true);
    }

    /** What the messages of the table could change. */
    juce::String state()
    {
        // Everything goes into one string, so a single comparison covers it and a failure prints
        // which value moved. The active rackspace must be the one that holds gainId, as nothing
        // here is checked for null.
        auto* r = manager.getCurrentRackSpace (false);
        auto* gain = r->getGraph().getNodeForId (gainId)->getProcessor();
        return "rackspace " + juce::String (manager.getActiveIndex()) + " variation " + juce::String (r->getCurrentVariation())
             + " tempo " + juce::String (manager.getTempo()) + " transpose " + juce::String (manager.getGlobalTranspose())
             + " knob " + juce::String (knob->getValue()) + " gain " + juce::String (gain->getParameters()[0]->getValue());
    }

    /** The show answers its list of rackspaces. */
    bool stillAnswers()
    {
        const auto answers = [this] { return dump.getMessages().indexOf ("/RackspaceListEnd") >= 0 ? countAnswers() : 0; };
        dump.sync();
        // The dump keeps its earlier lines, so only the difference counts. The sync above brings
        // in answers still on their way, which would otherwise be taken for the answer to this
        // request.
        const auto before = answers();
        send ("/Vuxstage/ListAllRackspaces");
        // The settling must come first in the condition, before the lines are counted again.
        // Exactly one more is wanted: a missing answer and a doubled one both fail.
        return settleAndSync() && answers() == before + 1;
    }

    int countAnswers() const
    {
        int count = 0;

        for (const auto& line : dump.getMessages())
            count += line == "/RackspaceListEnd" ? 1 : 0;

        return count;
    }

    // Set once by the constructor. The stream test, which loads shows again, uses neither this
    // pointer nor state().
    VuxRackWidget* knob = nullptr;
    juce::uint32 gainId = 0;
};

TEST_F (OSCHostileInput, DatagramsThatAreNotOSCOrPushItsLimitsChangeNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto before = state();

    // Bundles nested as deep as the server reads them: the one message arrives.
    test::OSCPacket valid;
    // The value differs from the knob's 0.5, so its arrival can be seen.
    valid.text ("/h/SetValue").text (",f").float32 (1.0f);
    auto nested = valid;

    // Each pass wraps the result of the last, which leaves the message inside exactly
    // maxBundleDepth bundles.
    for (int depth = 0; depth < OSCPacketReader::maxBundleDepth; ++depth)
        nested = test::OSCPacket::bundleOf (nested);

    sendRaw (nested.bytes.getData(), nested.bytes.getSize());
    ASSERT_TRUE (settle());
    EXPECT_FLOAT_EQ (knob->getValue(), 1.0f) << "the nested bundle's message arrives";
    // Back to the value that the snapshot in "before" was taken with, or the comparison at the end
    // would fail.
    knob->setWidgetValue ({}, 0.5f);

    auto& server = OSCServer::getInstance();
    // The server is shared by the whole process, so drops are measured from here and not from
    // zero.
    const auto droppedBefore = server.getNumDroppedPackets();
    juce::uint64 malformed = 0;

    for (const auto& p : test::OSCPacket::hostileTable ("/h/SetValue"))
    {
        // A few are well-formed OSC that no handler can use (a blob, a 10,000-character
        // address); an empty datagram is no packet at all.
        std::vector<juce::OSCMessage> messages;
        // The expected count comes from running the reader on the same bytes that are then sent.
        // The size is tested first, so an empty datagram is neither read nor counted.
        malformed += p.bytes.getSize() > 0 && OSCPacketReader::read (p.bytes.getData(), p.bytes.getSize(), messages).failed() ? 1 : 0;

        sendRaw (p.bytes.getData(), p.bytes.getSize());
        // Settling after each datagram stops the test at the one that breaks the server, and keeps
        // them from piling up in the socket.
        ASSERT_TRUE (settle());
    }

    // Without this, a table that the reader accepted in full would pass the next check with zero
    // equal to zero.
    EXPECT_GT (malformed, 25u);
    EXPECT_EQ (server.getNumDroppedPackets() - droppedBefore, malformed) << "the server drops what the reader refuses";
    // The table is built on the address of a live widget, so a bad packet taken for a valid one
    // could move the knob.
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (stillAnswers());
}

TEST_F (OSCHostileInput, ADatagramWhoseAddressIsNotUTF8IsDroppedAndLogged)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";

    // It once crashed the class library's reader, and with it the program.
    const unsigned char datagram[] { 0x2f, 0xbe, 0xda, 0x9a, 0x8b, 0xac, 0xaf, 0xb2, 0xfa, 0x2c, 0x66,
                                     0x00, 0x11, 0x00, 0xc3, 0x00, 0x00, 0x00, 0xe1, 0x38, 0xc3 };
    auto& server = OSCServer::getInstance();
    // May be above zero when another test has already had packets dropped in this process; the
    // check of the log below is then skipped.
    const auto droppedBefore = server.getNumDroppedPackets();

    {
        // The capture opens before the datagram is sent and closes with this scope, ahead of the
        // valid traffic.
        test::LogCapture log;
        sendRaw (datagram, sizeof (datagram));
        ASSERT_TRUE (settle());

        EXPECT_EQ (server.getNumDroppedPackets(), droppedBefore + 1);

        // One line a second at most, so only a first drop is sure to be written.
        if (droppedBefore == 0)
        {
            const auto lines = log.getLines().joinIntoString ("\n");
            EXPECT_TRUE (lines.contains ("OSC: dropped a packet of 21 bytes")) << lines;
        }
    }

    send ("/h/SetValue", 0.75f);
    ASSERT_TRUE (settle());
    EXPECT_FLOAT_EQ (knob->getValue(), 0.75f) << "the server still takes a valid message";
    EXPECT_TRUE (stillAnswers());
}

TEST_F (OSCHostileInput, NumbersNoIndexCanBeDoNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto before = state();
    // The last one is also out of range for an int: a float cannot hold 2147483647 and rounds it
    // up to 2147483648.
    const float numbers[] { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            1.0e30f, -1.0e30f, 2147483647.0f };

    test::ParseLineCounter lines;

    for (auto n : numbers)
    {
        for (auto* address : { "/RackSpace/SetVariation", "/Vuxstage/SwitchToRack", "/SetBPM", "/AdjustBPM", "/SetMasterFader",
                               "/h/SetValue", "/Play", "/TunerView/SetValue" })
            send (address, n);

        // Here the first argument is an ordinary index and only the second is impossible.
        send ("/Vuxstage/SwitchToRack", (juce::int32) 1, n);
        send ("/level0/SetParam", (juce::int32) 0, n);
    }

    // The smallest int is written as a subtraction because 2147483648 does not fit an int, which
    // would give the list two different types.
    for (auto i : { 2147483647, -2147483647 - 1 })
    {
        for (auto* address : { "/RackSpace/SetVariation", "/Vuxstage/SwitchToRack", "/SetGlobalTranspose", "/level0/SetParam",
                               "/level0/GetParam", "/level0/SetPreset", "/Vuxstage/SwitchToProgramNumber" })
            send (address, (juce::int32) i);

        // The other way round, a good value with an impossible index. An index held to 0 would set
        // the parameter that state() reads.
        send ("/level0/SetParam", (juce::int32) i, 0.9f);
        send ("/Vuxstage/GetSetLists", (juce::int32) i, (juce::int32) i);
        send ("/SetList/GetSongList", (juce::int32) i, (juce::int32) i);
    }

    // The result is kept so that the lines are taken before the assertion can leave the test.
    const auto settled = settle();
    lines.take();
    ASSERT_TRUE (settled);
    // Changes that were only posted must run before the state is compared, or they would be
    // missed.
    test::runPendingMessages();
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (stillAnswers());
}

TEST_F (OSCHostileInput, AStreamOfMessagesWhileShowsAreReadCrashesNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto show = file ("Stream.vux");
    ASSERT_TRUE (manager.saveDocument (show).wasOk());

    // Written by the test and read by the sending thread, so a plain bool would be a data race.
    std::atomic<bool> streaming { true };
    std::thread surface ([this, &streaming]
    {
        // The thread has a sender of its own, so the fixture's is not used from two threads.
        juce::OSCSender s;
        s.connect ("127.0.0.1", listeningPort);

        for (int i = 0; streaming; ++i)
        {
            // Runs from 0 to 0.99 and starts again: pass 250 sends 0.5.
            s.send ("/h/SetValue", (float) (i % 100) / 100.0f);
            s.send ("/level0/SetParam", (juce::int32) 0, 0.5f);
            s.send ("/level0/GetParam", (juce::int32) 0);
            s.send ("/RackSpace/SetVariation", (juce::int32) (i % 2));
            s.send ("/Vuxstage/ListAllRackspaces");
            s.send ("/RackSpace/ListOSCWidgets");
            s.send ("/h/GetValue");
            juce::Thread::sleep (1);
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        // This must not be an ASSERT: leaving the test before the join would destroy a running
        // std::thread, which ends the program.
        EXPECT_TRUE (manager.loadDocument (show).wasOk());
        test::runPendingMessages();

        // The new rackspace gets its own "h", so the streamed address also has a widget there
        // while it exists.
        auto& r = *manager.getRackSpace (manager.createNewRackSpace (false));
        auto& w = test::addWidget (r);
        w.setWidgetHandle ("h");
        w.setEnableOSC (true);
        test::runPendingMessages();
        // Removes whichever rackspace is active. Neither r nor w is used after this.
        manager.removeRackSpace (manager.getActiveIndex());
        test::runPendingMessages();
    }

    // The flag is cleared before the join, which would otherwise wait for ever. What the stream
    // left pending then runs before the last load.
    streaming = false;
    surface.join();
    test::runPendingMessages();

    ASSERT_TRUE (manager.loadDocument (show).wasOk());
    EXPECT_TRUE (stillAnswers());
}

} // namespace
} // namespace vux
