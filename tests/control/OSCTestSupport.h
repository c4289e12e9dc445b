#pragma once

#include "document/ShowFixture.h"
#include "osc/OSCServer.h"
#include "plugins/HostedPluginSupport.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/OscDump.h"

#include <gtest/gtest.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <mutex>

namespace vux::test
{

/** Counts the lines "OSC parse exception caught" that handlers write while it exists. */
class ParseLineCounter
{
public:
    ParseLineCounter()  { ::testing::internal::CaptureStdout(); }
    ~ParseLineCounter() { if (! taken) ::testing::internal::GetCapturedStdout(); }

    int take()
    {
        taken = true;
        const auto text = juce::String (::testing::internal::GetCapturedStdout());
        int count = 0;

        for (int i = text.indexOf ("OSC parse exception caught"); i >= 0; i = text.indexOf (i + 1, "OSC parse exception caught"))
            ++count;

        return count;
    }

private:
    bool taken = false;
};

/** What the answer tests ask: a knob "h" at 0.25 and the real MDA ePiano "piano" with its
    parameter 3 at 0.5, both under OSC in the rackspace. The piano, or null when the plug-in
    is not installed. */
inline juce::AudioProcessor* addKnobAndPianoThatAnswer (RackSpace& rackSpace)
{
    auto& knob = addWidget (rackSpace);
    EXPECT_TRUE (knob.setWidgetHandle ("h") && knob.setEnableOSC (true));
    knob.setWidgetValue ({}, 0.25f);

    const auto pianoId = addLv2Block (rackSpace, mdaEPiano);

    if (pianoId == 0)
        return nullptr;

    auto* piano = rackSpace.getGraph().getNodeForId (pianoId)->getProcessor();
    EXPECT_TRUE (rackSpace.setNodeHandleName (pianoId, "piano").wasOk());
    rackSpace.setNodeOSCEnabled (pianoId, true);
    piano->getParameters()[3]->setValueNotifyingHost (0.5f);
    return piano;
}

/** The show of the test process with OSC on: the server listens on a free port of
    127.0.0.1 and its remote client is a real oscdump. Messages reach the server over UDP, as
    from a control surface, and settle() waits until both of its threads have dealt with
    everything sent before. */
struct OSCFixture : ShowFixture
{
    OSCFixture()
    {
        listeningPort = OscDump::findFreePort();
        configure (true);

        auto& server = OSCServer::getInstance();
        server.addRealtimeHandler ("/vuxtest/settle", [this] (const juce::OSCMessage& m) { receiveThreadMark = m[0].getInt32(); }, -1);
        server.addHandler ("/vuxtest/settle", [this] (const juce::OSCMessage& m) { messageThreadMark = m[0].getInt32(); });
        sender.connect ("127.0.0.1", listeningPort);
    }

    ~OSCFixture() override
    {
        auto& server = OSCServer::getInstance();
        server.removeHandlersStartingWith ("/vuxtest/");
        settings().setValue ("OSCEnabled", false);
        settings().setValue ("OSCRemoteClientIsLemur", false);
        server.applySettings();
        runPendingMessages();
    }

    /** The four OSC settings, applied as the options page applies them. */
    void configure (bool enabled, const juce::String& clientIP = "127.0.0.1")
    {
        settings().setValue ("OSCEnabled", enabled);
        settings().setValue ("OSCRackspaceListeningPort", listeningPort);
        settings().setValue ("OSCRemoteClientIPAddress", clientIP);
        settings().setValue ("OSCRemoteClientListeningPort", dump.getPort());
        OSCServer::getInstance().applySettings();
    }

    void send (const juce::OSCMessage& message)  { sender.send (message); }
    void send (const juce::OSCBundle& bundle)    { sender.send (bundle); }

    template <typename... Arguments>
    void send (const juce::String& address, Arguments... arguments)
    {
        send (juce::OSCMessage (juce::OSCAddressPattern (address), arguments...));
    }

    /** A datagram as it stands, whatever it holds. */
    void sendRaw (const void* data, size_t size)
    {
        juce::DatagramSocket socket;
        socket.write ("127.0.0.1", listeningPort, data, (int) size);
    }

    /** Waits, running the message loop, until the server has dispatched everything sent
        before on the receive thread and handed on to the message thread. */
    bool settle()
    {
        const auto mark = ++settleCount;
        send ("/vuxtest/settle", (juce::int32) mark);
        return dispatchUntil ([this, mark] { return receiveThreadMark.load() == mark && messageThreadMark.load() == mark; }, 10000);
    }

    /** Settles, then waits for the dump to have what the server sent by then. */
    bool settleAndSync()
    {
        return settle() && dump.sync();
    }

    /** What the dump received since the last call, once the server has settled. */
    juce::StringArray takeArrived()
    {
        EXPECT_TRUE (settleAndSync());
        const auto messages = dump.getMessages();
        juce::StringArray result;

        for (int i = seen; i < messages.size(); ++i)
            result.add (messages[i]);

        seen = messages.size();
        return result;
    }

    OscDump dump;
    int listeningPort = 0;
    int seen = 0;
    juce::OSCSender sender;
    int settleCount = 0;
    std::atomic<int> receiveThreadMark { 0 }, messageThreadMark { 0 };
};

} // namespace vux::test
