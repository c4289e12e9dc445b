// Whatever arrives on the OSC port, the program stays up, changes nothing it should not and
// still answers: raw datagrams that are not OSC or push its limits, numbers that no index
// can be, and a stream of messages while shows are read and rackspaces come and go.
#include "OSCTestSupport.h"

#include "plugins/HostedPluginSupport.h"

#include <thread>

namespace vux
{
namespace
{
/** OSC as bytes, built by hand so that any part of it can be wrong. */
struct Packet
{
    juce::MemoryBlock bytes;

    Packet& text (const juce::String& s)
    {
        const auto* utf8 = s.toRawUTF8();
        const auto length = std::strlen (utf8);
        bytes.append (utf8, length);
        const char zeros[4] {};
        bytes.append (zeros, 4 - length % 4);
        return *this;
    }

    Packet& int32 (juce::int32 value)
    {
        const auto big = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) value);
        bytes.append (&big, 4);
        return *this;
    }

    Packet& float32 (float value)
    {
        juce::uint32 raw;
        std::memcpy (&raw, &value, 4);
        return int32 ((juce::int32) raw);
    }

    Packet& raw (const juce::MemoryBlock& more)
    {
        bytes.append (more.getData(), more.getSize());
        return *this;
    }

    /** A bundle holding one element, with a time tag of 1. */
    static Packet bundleOf (const Packet& element)
    {
        Packet p;
        p.text ("#bundle").int32 (0).int32 (1).int32 ((juce::int32) element.bytes.getSize()).raw (element.bytes);
        return p;
    }

    Packet prefix (size_t size) const
    {
        Packet p;
        p.bytes.append (bytes.getData(), juce::jmin (size, bytes.getSize()));
        return p;
    }
};

struct OSCHostileInput : test::OSCFixture
{
    OSCHostileInput()
    {
        buildShow (2);
        auto& r = *manager.getCurrentRackSpace (false);
        knob = &test::addWidget (r);
        knob->setWidgetHandle ("h");
        knob->setEnableOSC (true);
        knob->setWidgetValue ({}, 0.5f);

        gainId = r.getNodeIdForHandleName ("level0");
        settings().setValue ("OSCEnabled", true);
    }

    /** What the messages of the table could change. */
    juce::String state()
    {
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
        const auto before = answers();
        send ("/Vuxstage/ListAllRackspaces");
        return settleAndSync() && answers() == before + 1;
    }

    int countAnswers() const
    {
        int count = 0;

        for (const auto& line : dump.getMessages())
            count += line == "/RackspaceListEnd" ? 1 : 0;

        return count;
    }

    VuxRackWidget* knob = nullptr;
    juce::uint32 gainId = 0;
};

TEST_F (OSCHostileInput, DatagramsThatAreNotOSCOrPushItsLimitsChangeNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto before = state();

    Packet valid;
    valid.text ("/h/SetValue").text (",f").float32 (1.0f);

    std::vector<Packet> packets;

    for (size_t size = 0; size < valid.bytes.getSize(); ++size)
        packets.push_back (valid.prefix (size));                                      // truncated

    packets.push_back (Packet().text ("/h/SetValue").text ("f").float32 (1.0f));      // no comma
    packets.push_back (Packet().text ("/h/SetValue").text (",x").float32 (1.0f));     // unknown type
    packets.push_back (Packet().text ("/h/SetValue").text (",ff").float32 (1.0f));    // an argument short
    packets.push_back (Packet().text ("/h/SetValue").text (",b").int32 (100000).float32 (1.0f)); // blob longer than the packet
    packets.push_back (Packet().text ("/h/SetValue").text (",b").int32 (-8));         // negative blob size
    packets.push_back (Packet().text ("/h/SetValue").text (",b").int32 (4).int32 (1)); // a blob for the value
    packets.push_back (Packet().text ("").text (",f").float32 (1.0f));                // blank address
    packets.push_back (Packet().text ("h/SetValue").text (",f").float32 (1.0f));      // no leading slash
    packets.push_back (Packet().text ("/" + juce::String::repeatedString ("a", 10000)).text (",f").float32 (1.0f));
    packets.push_back (Packet().text ("/h/Set Value").text (",f").float32 (1.0f));    // a space
    packets.push_back (Packet().text ("#bundle").int32 (0).int32 (1).int32 (-4));    // negative element size
    packets.push_back (Packet().text ("#bundle").int32 (0).int32 (1).int32 (2000).raw (valid.bytes));

    // Bundles nested to the size of a datagram.
    auto nested = Packet::bundleOf (valid);

    while (nested.bytes.getSize() + 20 <= 65000)
        nested = Packet::bundleOf (nested);

    packets.push_back (nested);
    packets.push_back (nested.prefix (nested.bytes.getSize() - 3));

    for (const auto& p : packets)
        sendRaw (p.bytes.getData(), p.bytes.getSize());

    ASSERT_TRUE (settle());
    EXPECT_NE (state(), before) << "the nested bundle's message is valid and sets the knob";
    knob->setWidgetValue ({}, 0.5f);
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (stillAnswers());
}

TEST_F (OSCHostileInput, NumbersNoIndexCanBeDoNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto before = state();
    const float numbers[] { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            1.0e30f, -1.0e30f, 2147483647.0f };

    test::ParseLineCounter lines;

    for (auto n : numbers)
    {
        for (auto* address : { "/RackSpace/SetVariation", "/Vuxstage/SwitchToRack", "/SetBPM", "/AdjustBPM", "/SetMasterFader",
                               "/h/SetValue", "/Play", "/TunerView/SetValue" })
            send (address, n);

        send ("/Vuxstage/SwitchToRack", (juce::int32) 1, n);
        send ("/level0/SetParam", (juce::int32) 0, n);
    }

    for (auto i : { 2147483647, -2147483647 - 1 })
    {
        for (auto* address : { "/RackSpace/SetVariation", "/Vuxstage/SwitchToRack", "/SetGlobalTranspose", "/level0/SetParam",
                               "/level0/GetParam", "/level0/SetPreset", "/Vuxstage/SwitchToProgramNumber" })
            send (address, (juce::int32) i);

        send ("/level0/SetParam", (juce::int32) i, 0.9f);
        send ("/Vuxstage/GetSetLists", (juce::int32) i, (juce::int32) i);
        send ("/SetList/GetSongList", (juce::int32) i, (juce::int32) i);
    }

    const auto settled = settle();
    lines.take();
    ASSERT_TRUE (settled);
    test::runPendingMessages();
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (stillAnswers());
}

TEST_F (OSCHostileInput, AStreamOfMessagesWhileShowsAreReadCrashesNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    const auto show = file ("Stream.vux");
    ASSERT_TRUE (manager.saveDocument (show).wasOk());

    std::atomic<bool> streaming { true };
    std::thread surface ([this, &streaming]
    {
        juce::OSCSender s;
        s.connect ("127.0.0.1", listeningPort);

        for (int i = 0; streaming; ++i)
        {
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
        EXPECT_TRUE (manager.loadDocument (show).wasOk());
        test::runPendingMessages();

        auto& r = *manager.getRackSpace (manager.createNewRackSpace (false));
        auto& w = test::addWidget (r);
        w.setWidgetHandle ("h");
        w.setEnableOSC (true);
        test::runPendingMessages();
        manager.removeRackSpace (manager.getActiveIndex());
        test::runPendingMessages();
    }

    streaming = false;
    surface.join();
    test::runPendingMessages();

    ASSERT_TRUE (manager.loadDocument (show).wasOk());
    EXPECT_TRUE (stillAnswers());
}

} // namespace
} // namespace vux
