// The OSC server against the class library's bare receiver, both taking the same packets
// from 127.0.0.1: "/h/SetValue" f 0.5 sent in bursts the socket takes whole, each burst
// followed by a mark that says when everything before it was handled. The server dispatches
// to a knob of the current one of 50 rackspaces. Then "/h/GetValue" round trips to a
// remote client on 127.0.0.1, as fast as they go and paced at 1,000 a second, beside
// "/h/GetCaption", which the message thread answers, as the reference for the hop.
#include "app/AppSettings.h"
#include "osc/OSCDispatchTargets.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

#include "PacedDevice.h"
#include "StolenTime.h"

#include <benchmark/benchmark.h>
#include <juce_osc/juce_osc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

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

/** What the kernel counts for the process's threads of that name (/proc/self/task/<id>/
    schedstat): the CPU time they have had, in microseconds, and how many times they were put
    on a CPU (once per wake-up, and again after being preempted). What receiving costs the
    receive thread, whichever cores it shares and however late it is woken. */
struct ThreadUsage
{
    double cpuMicroseconds = 0.0, runs = 0.0;
    bool realtime = true;

    static ThreadUsage of (const juce::String& name)
    {
        ThreadUsage usage;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != name)
                continue;

            const auto fields = juce::StringArray::fromTokens (task.getChildFile ("schedstat").loadFileAsString(), false);
            usage.cpuMicroseconds += fields[0].getDoubleValue() / 1000.0;
            usage.runs += fields[2].getDoubleValue();
            const auto policy = sched_getscheduler ((pid_t) task.getFileName().getIntValue());
            usage.realtime = usage.realtime && policy >= 0 && (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO;
        }

        return usage;
    }
};

/** The receive thread's CPU time and runs per message sent, from what it had before the run,
    and whether it ran with real-time priority (1) or not (0). */
void reportReceiver (benchmark::State& state, const juce::String& threadName, const ThreadUsage& before)
{
    const auto messages = juce::jmax (1.0, (double) state.iterations() * burst * bursts);
    const auto after = ThreadUsage::of (threadName);
    state.counters["receiver_cpu_us_per_message"] = (after.cpuMicroseconds - before.cpuMicroseconds) / messages;
    state.counters["receiver_runs_per_message"] = (after.runs - before.runs) / messages;
    state.counters["receiver_fifo"] = after.realtime ? 1.0 : 0.0;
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
    const auto before = ThreadUsage::of (bareReceiverThread);

    for (auto _ : state)
        if (! sendBursts (port, counter.mark, mark))
            state.SkipWithError ("messages were lost");

    reportReceiver (state, bareReceiverThread, before);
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
        knob = &current.getPanel().addWidget (createWidget (&current, VuxRackWidget::knobType, 0, false, current.getPanel().getWidgetServices()));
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
    const auto before = ThreadUsage::of (serverReceiverThread);

    for (auto _ : state)
        if (! sendBursts (show.listeningPort, show.mark, mark))
            state.SkipWithError ("messages were lost");

    reportReceiver (state, serverReceiverThread, before);
    state.SetItemsProcessed (state.iterations() * burst * bursts);
    state.counters["knob"] = show.knob->getValue();
}

/** Microseconds on the clock the kernel stamps datagrams with, so that the bench's own
    stamps and the kernel's stand side by side; counted from the first call. */
double microsecondsOf (const timespec& t)
{
    static const double origin = (double) t.tv_sec;
    return ((double) t.tv_sec - origin) * 1.0e6 + (double) t.tv_nsec / 1.0e3;
}

double nowMicroseconds()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    return microsecondsOf (now);
}

/** In front of the show's dispatch targets while the round trips run: the receive thread asks
    for the current rackspace's table as it starts dispatching a message, and the first time
    it does after the question is sent says when the server had the question in hand. */
struct DispatchStamp final : OSCDispatchTargets
{
    DispatchStamp()  { OSCServer::setDispatchTargets (this); }
    ~DispatchStamp() override { OSCServer::setDispatchTargets (show); }

    const OSCAddressHandler* getCurrentHandler() const override
    {
        if (armed.exchange (false))
            stamp = nowMicroseconds();

        return show != nullptr ? show->getCurrentHandler() : nullptr;
    }

    const OSCAddressHandler* getGlobalHandler() const override
    {
        return show != nullptr ? show->getGlobalHandler() : nullptr;
    }

    const OSCDispatchTargets* const show = OSCServer::getDispatchTargets();
    mutable std::atomic<bool> armed { false };
    mutable std::atomic<double> stamp { 0.0 };
};

/** The remote client, read by the thread that asks: it has an answer when its read returns,
    with the time the kernel took the answer in (on this machine, while the server's receive
    thread sends it, before any thread has to wake for it). */
class AnswerClient
{
public:
    explicit AnswerClient (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        const int on = 1;
        const timeval giveUpAfter { 5, 0 };

        ready = handle >= 0 && ::bind (handle, (const sockaddr*) &address, sizeof (address)) == 0
             && ::setsockopt (handle, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof (on)) == 0
             && ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &giveUpAfter, sizeof (giveUpAfter)) == 0;
    }

    ~AnswerClient()
    {
        if (handle >= 0)
            ::close (handle);
    }

    bool isReady() const noexcept { return ready; }

    /** Waits for the next answer: asleep in the read, or, for what the message thread
        answers, running the message loop between reads that do not wait (an empty turn of
        the loop sleeps a millisecond). The kernel's stamp of the answer; negative when none
        came. */
    double receive (bool runningMessageLoop)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        for (;;)
        {
            if (const auto stamp = read (runningMessageLoop ? MSG_DONTWAIT : 0); stamp >= 0.0)
                return stamp;

            if (! runningMessageLoop || juce::Time::getMillisecondCounter() > end)
                return -1.0;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }
    }

private:
    double read (int flags)
    {
        iovec vector { data.data(), data.size() };
        msghdr header {};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        header.msg_control = control.data();
        header.msg_controllen = control.size();

        if (::recvmsg (handle, &header, flags) < 0)
            return -1.0;

        for (auto* c = CMSG_FIRSTHDR (&header); c != nullptr; c = CMSG_NXTHDR (&header, c))
        {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
            {
                timespec stamp {};
                std::memcpy (&stamp, CMSG_DATA (c), sizeof (stamp));
                return microsecondsOf (stamp);
            }
        }

        return nowMicroseconds();
    }

    const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
    bool ready = false;
    std::array<char, 1024> data {};
    alignas (cmsghdr) std::array<char, CMSG_SPACE (sizeof (timespec))> control {};
};

/** One round trip, in microseconds, and its legs: the question sent until the server's
    receive thread dispatches it, until the answer is sent (the kernel's stamp of its arrival
    at the client), until the asking thread has it. Apart: how long the asking thread's own
    send took, which the first leg includes. */
struct RoundTrip
{
    double total, toDispatch, toAnswer, toClient, sending;
};

/** The question answered to the remote client, paced: one question every
    pacingMicroseconds (0: at once). The asking thread is the message thread. */
std::vector<RoundTrip> roundTrips (OSCShow& show, const char* address, bool byMessageThread, int count, int pacingMicroseconds)
{
    AnswerClient client (show.clientPort);
    std::vector<RoundTrip> trips;

    if (! client.isReady())
        return trips;

    const DispatchStamp dispatch;
    juce::OSCSender sender;
    sender.connect ("127.0.0.1", show.listeningPort);
    const juce::OSCMessage question { juce::OSCAddressPattern (address) };
    auto next = std::chrono::steady_clock::now();

    for (int i = 0; i < count; ++i)
    {
        dispatch.armed = true;
        const auto sent = nowMicroseconds();
        sender.send (question);
        const auto sendReturned = nowMicroseconds();
        const auto answered = client.receive (byMessageThread);
        const auto received = nowMicroseconds();

        if (answered < 0.0)
            break;

        const auto dispatched = dispatch.stamp.load();
        trips.push_back ({ received - sent, dispatched - sent, answered - dispatched, received - answered, sendReturned - sent });

        if (pacingMicroseconds > 0)
        {
            next += std::chrono::microseconds (pacingMicroseconds);
            std::this_thread::sleep_until (next);
        }
    }

    return trips;
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[(size_t) (fraction * (double) (values.size() - 1))];
}

/** Where the slowest hundredth of the round trips spent their time: each leg's mean over them. */
void reportSlowestLegs (benchmark::State& state, std::vector<RoundTrip> trips)
{
    std::sort (trips.begin(), trips.end(), [] (const RoundTrip& a, const RoundTrip& b) { return a.total > b.total; });
    const auto slowest = std::max<size_t> (1, trips.size() / 100);
    RoundTrip sum {};

    for (size_t i = 0; i < std::min (slowest, trips.size()); ++i)
    {
        sum.toDispatch += trips[i].toDispatch;
        sum.toAnswer += trips[i].toAnswer;
        sum.toClient += trips[i].toClient;
        sum.sending += trips[i].sending;
    }

    state.counters["max_us"] = trips.empty() ? 0.0 : trips.front().total;
    state.counters["slow_to_dispatch_us"] = sum.toDispatch / (double) slowest;
    state.counters["slow_to_answer_us"] = sum.toAnswer / (double) slowest;
    state.counters["slow_to_client_us"] = sum.toClient / (double) slowest;
    state.counters["slow_sending_us"] = sum.sending / (double) slowest;
}

void measureRoundTrips (benchmark::State& state, const char* address, bool byMessageThread)
{
    OSCShow show;
    const auto paced = state.range (0) != 0;
    std::vector<RoundTrip> all;
    const auto stolenBefore = bench::stolenMilliseconds();

    for (auto _ : state)
    {
        const auto trips = roundTrips (show, address, byMessageThread, 1000, paced ? 1000 : 0);

        if (trips.size() != 1000)
            state.SkipWithError ("no answers");

        all.insert (all.end(), trips.begin(), trips.end());
    }

    std::vector<double> totals;

    for (const auto& trip : all)
        totals.push_back (trip.total);

    state.SetItemsProcessed (state.iterations() * 1000);
    state.counters["p50_us"] = percentile (totals, 0.5);
    state.counters["p99_us"] = percentile (totals, 0.99);
    reportSlowestLegs (state, all);
    state.counters["stolen_ms"] = bench::stolenMilliseconds() - stolenBefore;
}

void BM_GetValueRoundTrips (benchmark::State& state)   { measureRoundTrips (state, "/h/GetValue", false); }
void BM_GetCaptionRoundTrips (benchmark::State& state) { measureRoundTrips (state, "/h/GetCaption", true); }

} // namespace
} // namespace vux

BENCHMARK (vux::BM_BareReceiverCountingSetValue)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (vux::BM_ServerDispatchingSetValueToAWidget)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (vux::BM_GetValueRoundTrips)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
BENCHMARK (vux::BM_GetCaptionRoundTrips)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
