// The OSC server against the class library's bare receiver, both taking the same packets
// from 127.0.0.1: "/h/SetValue" f 0.5 sent in bursts the socket takes whole, each burst
// followed by a mark that says when everything before it was handled. The server dispatches
// to a knob of the current one of 50 rackspaces. Then "/h/GetValue" round trips to a
// remote client on 127.0.0.1, as fast as they go and paced at 1,000 a second, beside
// "/h/GetCaption", which the message thread answers, as the reference for the hop.
#include "app/AppSettings.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

#include "PacedDevice.h"

#include <benchmark/benchmark.h>
#include <juce_osc/juce_osc.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vux
{
namespace
{
constexpr int burst = 50, bursts = 200;

// The names the two receive threads run under: the class library's and the server's own.
const juce::String bareReceiverThread = "JUCE OSC server", serverReceiverThread = "OSC receiver";

int freeUdpPort()
{
    juce::DatagramSocket probe;
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

/** The CPU time the process's threads of that name have had, in microseconds, as the kernel
    counts it (/proc/self/task/<id>/schedstat): what receiving costs the receive thread,
    whichever cores it shares and however late it is woken. */
double threadCpuMicroseconds (const juce::String& name)
{
    double nanoseconds = 0.0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            nanoseconds += task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();

    return nanoseconds / 1000.0;
}

/** The receive thread's CPU time per message sent, from the time it had before the run. */
void reportReceiverCpu (benchmark::State& state, const juce::String& threadName, double before)
{
    const auto messages = (double) state.iterations() * burst * bursts;
    state.counters["receiver_cpu_us_per_message"] = (threadCpuMicroseconds (threadName) - before) / juce::jmax (1.0, messages);
}

/** Sends the bursts of "/h/SetValue" to the port, waiting after each for its mark. */
bool sendBursts (int port, const std::atomic<int>& markSeen, int& mark)
{
    juce::OSCSender sender;

    if (! sender.connect ("127.0.0.1", port))
        return false;

    const juce::OSCMessage value ("/h/SetValue", 0.5f);

    for (int b = 0; b < bursts; ++b)
    {
        for (int i = 0; i < burst; ++i)
            sender.send (value);

        sender.send (juce::OSCMessage ("/bench/mark", (juce::int32) ++mark));
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (markSeen.load() != mark)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            std::this_thread::yield();
        }
    }

    return true;
}

void BM_BareReceiverCountingSetValue (benchmark::State& state)
{
    struct Counter : juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
    {
        void oscMessageReceived (const juce::OSCMessage& m) override
        {
            if (m.getAddressPattern().toString() == "/bench/mark")
                mark = m[0].getInt32();
            else
                ++count;
        }

        std::atomic<int> count { 0 }, mark { 0 };
    } counter;

    juce::OSCReceiver receiver;
    juce::DatagramSocket* socket = new juce::DatagramSocket (false);
    const auto port = freeUdpPort();

    if (! socket->bindToPort (port, "127.0.0.1") || ! receiver.connectToSocket (*socket))
    {
        state.SkipWithError ("could not bind");
        delete socket;
        return;
    }

    receiver.addListener (&counter);
    int mark = 0;
    const auto cpuBefore = threadCpuMicroseconds (bareReceiverThread);

    for (auto _ : state)
        if (! sendBursts (port, counter.mark, mark))
            state.SkipWithError ("messages were lost");

    reportReceiverCpu (state, bareReceiverThread, cpuBefore);
    receiver.disconnect();
    delete socket;
    state.SetItemsProcessed (state.iterations() * burst * bursts);
    state.counters["received"] = counter.count.load();
}

/** The show: 50 rackspaces, the current one with an OSC knob "h"; OSC on, with the remote
    client on a port of its own. */
struct OSCShow
{
    OSCShow()
    {
        bench::openPacedDevice();
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.settleMillisecondsPerRackSpace = 0;
        manager.newDocument();

        while (manager.getNumRackSpaces() < 50)
            manager.createNewRackSpace (true);

        manager.switchToRackSpace (0, -1, false);
        auto& current = *manager.getCurrentRackSpace (false);
        knob = &current.getPanel().addWidget (createWidget (&current, VuxRackWidget::knobType, 0, false));
        knob->setWidgetHandle ("h");
        knob->setEnableOSC (true);

        auto& server = OSCServer::getInstance();
        server.addRealtimeHandler ("/bench/mark", [this] (const juce::OSCMessage& m) { mark = m[0].getInt32(); }, -1);

        listeningPort = freeUdpPort();
        clientPort = freeUdpPort();
        auto* settings = AppSettings::getInstance().userSettings;
        settings->setValue ("OSCEnabled", true);
        settings->setValue ("OSCRackspaceListeningPort", listeningPort);
        settings->setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings->setValue ("OSCRemoteClientListeningPort", clientPort);
        server.applySettings();
    }

    ~OSCShow()
    {
        AppSettings::getInstance().userSettings->setValue ("OSCEnabled", false);
        OSCServer::getInstance().applySettings();
        OSCServer::getInstance().removeHandlersStartingWith ("/bench/");
        RackSpaceManager::getInstance()->removeAllRackSpaces (true);
    }

    VuxRackWidget* knob = nullptr;
    int listeningPort = 0, clientPort = 0;
    std::atomic<int> mark { 0 };
};

void BM_ServerDispatchingSetValueToAWidget (benchmark::State& state)
{
    OSCShow show;

    // The knob sends every value it takes on to the remote client, as it does for a control
    // surface. A client is bound there, so that each send is taken (and, once the client's
    // buffer is full, dropped) instead of making the machine answer a closed port, which
    // costs more than the delivery. It reads nothing: a reading thread would take a share
    // of the two cores that the bare receiver's run does not have to give.
    juce::DatagramSocket client (false);

    if (! client.bindToPort (show.clientPort, "127.0.0.1"))
    {
        state.SkipWithError ("could not bind the remote client");
        return;
    }

    int mark = 0;
    const auto cpuBefore = threadCpuMicroseconds (serverReceiverThread);

    for (auto _ : state)
        if (! sendBursts (show.listeningPort, show.mark, mark))
            state.SkipWithError ("messages were lost");

    reportReceiverCpu (state, serverReceiverThread, cpuBefore);
    state.SetItemsProcessed (state.iterations() * burst * bursts);
    state.counters["knob"] = show.knob->getValue();
}

/** The question answered to a receiver standing for the remote client; each round trip's
    time in microseconds. Paced: one question every pacingMicroseconds (0: at once). */
std::vector<double> roundTrips (OSCShow& show, const char* address, bool byMessageThread, int count, int pacingMicroseconds)
{
    struct Replies : juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
    {
        void oscMessageReceived (const juce::OSCMessage&) override { ++count; }
        std::atomic<int> count { 0 };
    } replies;

    juce::OSCReceiver client;
    auto* socket = new juce::DatagramSocket (false);
    std::vector<double> times;

    if (socket->bindToPort (show.clientPort, "127.0.0.1") && client.connectToSocket (*socket))
    {
        client.addListener (&replies);
        juce::OSCSender sender;
        sender.connect ("127.0.0.1", show.listeningPort);
        const juce::OSCMessage question { juce::OSCAddressPattern (address) };
        auto next = std::chrono::steady_clock::now();

        for (int i = 0; i < count; ++i)
        {
            const auto before = replies.count.load();
            const auto start = juce::Time::getHighResolutionTicks();
            sender.send (question);

            // This is the message thread. For what it answers its loop runs while waiting,
            // and an empty turn of the loop sleeps a millisecond; what the receive thread
            // answers is waited for without it.
            while (replies.count.load() == before)
            {
                if (byMessageThread)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
                else
                    std::this_thread::yield();
            }

            times.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1.0e6);

            if (pacingMicroseconds > 0)
            {
                next += std::chrono::microseconds (pacingMicroseconds);
                std::this_thread::sleep_until (next);
            }
        }

        client.disconnect();
    }

    delete socket;
    return times;
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[(size_t) (fraction * (double) (values.size() - 1))];
}

void measureRoundTrips (benchmark::State& state, const char* address, bool byMessageThread)
{
    OSCShow show;
    const auto paced = state.range (0) != 0;
    std::vector<double> all;

    for (auto _ : state)
    {
        const auto times = roundTrips (show, address, byMessageThread, 1000, paced ? 1000 : 0);

        if (times.size() != 1000)
            state.SkipWithError ("no answers");

        all.insert (all.end(), times.begin(), times.end());
    }

    state.SetItemsProcessed (state.iterations() * 1000);
    state.counters["p50_us"] = percentile (all, 0.5);
    state.counters["p99_us"] = percentile (all, 0.99);
}

void BM_GetValueRoundTrips (benchmark::State& state)   { measureRoundTrips (state, "/h/GetValue", false); }
void BM_GetCaptionRoundTrips (benchmark::State& state) { measureRoundTrips (state, "/h/GetCaption", true); }

} // namespace
} // namespace vux

BENCHMARK (vux::BM_BareReceiverCountingSetValue)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (vux::BM_ServerDispatchingSetValueToAWidget)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (vux::BM_GetValueRoundTrips)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
BENCHMARK (vux::BM_GetCaptionRoundTrips)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
