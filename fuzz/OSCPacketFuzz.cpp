// OSC datagrams as a control surface or anyone on the network could send them, taken in by
// the program's own OSC server over UDP on 127.0.0.1: the class library reads the packet,
// and the server dispatches it to a show's address tables (commands, a widget "h", the
// MIDI IN block "keys") on its receive thread and the message thread. Whatever the bytes,
// nothing crashes and the server keeps answering.

#include "FuzzSupport.h"

#include "app/AppSettings.h"
#include "control/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Endpoint
{
    int port = 0;
    std::atomic<int> receivedMark { 0 }, handledMark { 0 };
    int sentMark = 0;
    juce::DatagramSocket socket;
};

int freeUdpPort()
{
    juce::DatagramSocket probe;
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

Endpoint& endpoint()
{
    static Endpoint* const e = []
    {
        // Everything lives until the process ends, as the class library does: tearing it
        // down under a live server at exit would only test the exit.
        vux::fuzz::initialiseProcess();
        auto* result = new Endpoint();

        auto& manager = vux::RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();

        // Without an audio device no rackspace is current; the show's first one is served
        // as the global rackspace, which the server also dispatches to.
        auto& rackSpace = *manager.getRackSpace (0);
        manager.setGlobalRackSpace (&rackSpace);
        rackSpace.setNodeHandleName (rackSpace.getMidiInNodeId(), "keys");
        rackSpace.setNodeOSCEnabled (rackSpace.getMidiInNodeId(), true);

        auto& knob = rackSpace.getPanel().addWidget (vux::createWidget (&rackSpace, vux::VuxRackWidget::knobType, 0, false));
        knob.setWidgetHandle ("h");
        knob.setEnableOSC (true);

        auto& server = vux::OSCServer::getInstance();
        server.addRealtimeHandler ("/vuxfuzz/mark", [result] (const juce::OSCMessage& m) { result->receivedMark = m[0].getInt32(); }, -1);
        server.addHandler ("/vuxfuzz/mark", [result] (const juce::OSCMessage& m) { result->handledMark = m[0].getInt32(); });

        auto* settings = vux::AppSettings::getInstance().userSettings;
        result->port = freeUdpPort();
        settings->setValue ("OSCEnabled", true);
        settings->setValue ("OSCRackspaceListeningPort", result->port);
        settings->setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings->setValue ("OSCRemoteClientListeningPort", freeUdpPort());
        server.applySettings();
        return result;
    }();

    return *e;
}

/** Sends a mark behind the datagram and runs the message loop until both of the server's
    threads have handled it, so every input is dealt with before the next. */
void waitForServer (Endpoint& e)
{
    const auto mark = ++e.sentMark;
    juce::OSCMessage message ("/vuxfuzz/mark", (juce::int32) mark);
    juce::OSCSender sender;

    if (! sender.connect ("127.0.0.1", e.port) || ! sender.send (message))
        std::abort();

    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (e.receivedMark.load() != mark || e.handledMark.load() != mark)
    {
        if (juce::Time::getMillisecondCounter() > end)
            std::abort(); // the server stopped answering

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& e = endpoint();

    // A UDP datagram holds at most this much.
    if (size > 65507)
        return 0;

    e.socket.write ("127.0.0.1", e.port, data, static_cast<int> (size));
    waitForServer (e);
    return 0;
}
