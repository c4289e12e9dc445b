#include "osc/OSCServer.h"

#include "app/AppSettings.h"
#include "osc/OSCArguments.h"
#include "osc/OSCBundleWriter.h"
#include "osc/OSCMessageWriter.h"
#include "osc/OSCPacketReader.h"
#include "osc/OSCSendQueue.h"
#include "platform/RealtimePriority.h"

#include <array>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace vux
{

namespace
{
/** The sending socket of one thread, bound once and used for every destination: sends
    from different threads share nothing, and a thread makes no socket per message nor per
    change of destination (the remote client and a widget's directed target take turns). */
struct ThreadSender
{
    template <typename Packet>
    bool send (const Packet& packet, const juce::String& host, int port)
    {
        // A failed send is not reported; the next one binds again.
        if (isBound() && sender.sendToIPAddress (host, port, packet))
            return true;

        unbind();
        return false;
    }

    /** A packet already written: the bytes go out as they are. */
    bool send (const OSCPacketBytes& packet, const juce::String& host, int port)
    {
        const auto size = (int) packet.getSize();

        if (isBound() && socket->write (host, port, packet.getData(), size) == size)
            return true;

        unbind();
        return false;
    }

    /** The calling thread's one sender, whatever it sends. */
    static ThreadSender& ofThisThread()
    {
        thread_local ThreadSender threadSender;
        return threadSender;
    }

private:
    bool isBound()
    {
        if (socket != nullptr)
            return true;

        // As the class library's sender binds its own: any local port, broadcasts allowed.
        auto newSocket = std::make_unique<juce::DatagramSocket> (true);

        if (! newSocket->bindToPort (0) || ! sender.connectToSocket (*newSocket, {}, 0))
            return false;

        socket = std::move (newSocket);
        return true;
    }

    void unbind()
    {
        sender.disconnect();
        socket.reset();
    }

    // The socket outlives the sender that writes through it.
    std::unique_ptr<juce::DatagramSocket> socket;
    juce::OSCSender sender;
};

bool isUsablePort (int port) noexcept { return port > 0 && port <= 65535; }

std::atomic<const OSCDispatchTargets*> dispatchTargets { nullptr };

/** The tables asked before the server's own: the current rackspace's, then the global one's. */
std::array<const OSCAddressHandler*, 2> rackSpaceHandlers()
{
    const auto* targets = dispatchTargets.load();

    if (targets == nullptr)
        return { nullptr, nullptr };

    return { targets->getCurrentHandler(), targets->getGlobalHandler() };
}

/** A handler's own failure ends that handler only, never the receive thread. */
template <typename Function>
void runGuarded (Function&& function)
{
    try
    {
        function();
    }
    catch (...)
    {
        reportOSCParseError();
    }
}
} // namespace

//==============================================================================
/** The receive thread: it owns the bound socket and hands every datagram to the server. */
class OSCServer::Receiver : private juce::Thread
{
public:
    Receiver (OSCServer& s, std::unique_ptr<juce::DatagramSocket> boundSocket)
        : juce::Thread ("OSC receiver"), server (s), socket (std::move (boundSocket)),
          handle (socket->getRawSocketHandle()),
          // Not zeroed: only the pages that datagrams fill are ever touched.
          buffers (slots * slotBytes)
    {
        for (size_t i = 0; i < slots; ++i)
        {
            vectors[i] = { buffers.getData() + i * slotBytes, slotBytes };
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            headers[i].msg_hdr.msg_name = &senders[i];
        }

        startThread();
    }

    ~Receiver() override
    {
        // Shutting the socket down wakes the thread, which never waits for the message
        // thread; it is closed only once the thread has ended, so that the thread never
        // reads a handle the system may already have given to something else.
        signalThreadShouldExit();
        ::shutdown (handle, SHUT_RDWR);
        stopThread (10000);
    }

private:
    void run() override
    {
        RealtimePriority::requestForThisThread (RealtimePriority::Role::oscReceive);

        if (! prepareSocket())
            return;

        while (! threadShouldExit())
            if (! readWhatIsWaiting())
                return;
    }

    /** The thread sleeps in its read, so the read must block; it wakes at least every
        tenth of a second all the same, should it be asked to end without being woken. */
    bool prepareSocket()
    {
        const auto flags = ::fcntl (handle, F_GETFL);
        const timeval wakeAtLeastEvery { 0, 100000 };

        return flags >= 0 && ::fcntl (handle, F_SETFL, flags & ~O_NONBLOCK) == 0
            && ::setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &wakeAtLeastEvery, sizeof (wakeAtLeastEvery)) == 0;
    }

    /** One call into the kernel per wake-up: it sleeps until a datagram comes and then takes
        every one already waiting, up to the slots. With real-time priority the thread runs
        the moment a datagram comes, and when it shares a core with the sender it is woken
        for every datagram of a burst instead of finding several waiting. A wait, a check of
        the socket's error, a read and a last read that finds nothing for each of them made a
        message cost the thread about twice what it costs when several are found waiting.
        False once the socket is shut down or broken. */
    bool readWhatIsWaiting()
    {
        for (auto& header : headers)
            header.msg_hdr.msg_namelen = sizeof (sockaddr_in);

        const auto received = ::recvmmsg (handle, headers.data(), (unsigned int) slots, MSG_WAITFORONE, nullptr);

        if (threadShouldExit())
            return false;

        // A reply that found no listener can leave an error for the next read, and memory can
        // run short for a moment: neither ends receiving. A socket that is gone does.
        if (received < 0)
            return errno != EBADF && errno != ENOTSOCK && errno != EINVAL && errno != EFAULT;

        for (size_t i = 0; i < (size_t) received; ++i)
        {
            // The receiver's socket is IPv4: every sender has an IPv4 address.
            const auto sender = senders[i].sin_addr.s_addr;

            if (! server.acceptsSender (sender))
                server.reportRefusedSender (sender);
            else if (const auto size = (size_t) headers[i].msg_len; size > 0)
                server.handleDatagram (vectors[i].iov_base, size);
        }

        return true;
    }

    // Each slot larger than any datagram, so none is cut short.
    static constexpr size_t slots = 16, slotBytes = OSCPacketReader::maxPacketBytes + 1;

    OSCServer& server;
    std::unique_ptr<juce::DatagramSocket> socket;
    const int handle;
    juce::HeapBlock<char> buffers;
    std::array<iovec, slots> vectors {};
    std::array<mmsghdr, slots> headers {};
    std::array<sockaddr_in, slots> senders {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Receiver)
};

//==============================================================================
OSCServer& OSCServer::getInstance()
{
    static OSCServer server (AppSettings::getInstance());
    return server;
}

OSCServer::OSCServer (AppSettings& settingsToUse)
    : settings (settingsToUse),
      // Made here, on the message thread, before any audio thread can queue a message.
      sendQueue (std::make_unique<OSCSendQueue> (*this))
{
    applySettings();
}

OSCServer::~OSCServer() = default;

void OSCServer::setDispatchTargets (const OSCDispatchTargets* targets) noexcept
{
    dispatchTargets = targets;
}

const OSCDispatchTargets* OSCServer::getDispatchTargets() noexcept
{
    return dispatchTargets.load();
}

bool OSCServer::isLoopbackHost (const juce::String& host)
{
    const auto h = host.trim();
    return h.equalsIgnoreCase ("localhost") || h.startsWith ("127.") || h == "::1";
}

bool OSCServer::isEnabledInSettings() const
{
    auto* file = settings.userSettings;
    return file != nullptr && file->getBoolValue ("OSCEnabled", false);
}

void OSCServer::applySettings()
{
    auto* file = settings.userSettings;

    const auto newEnabled = file->getBoolValue ("OSCEnabled", false);
    const auto newPort = file->getIntValue ("OSCRackspaceListeningPort", 54344);
    const auto newClientIP = file->getValue ("OSCRemoteClientIPAddress", "127.0.0.1");
    const auto newClientPort = file->getIntValue ("OSCRemoteClientListeningPort", 54341);

    in_addr client {};
    remoteClientAddress = ::inet_pton (AF_INET, newClientIP.trim().toRawUTF8(), &client) == 1 ? client.s_addr : 0u;
    acceptAnySender = file->getBoolValue ("OSCAcceptAnySender", false);

    {
        const PriorityInheritingLock::ScopedLockType sl (settingsLock);

        if (newEnabled == enabled.load() && newPort == listeningPort.load()
            && newClientIP == remoteClientIP && newClientPort == remoteClientPort)
            return;

        remoteClientIP = newClientIP;
        remoteClientPort = newClientPort;

        // Nobody elsewhere is meant to reach the receiver while the client is on this machine.
        boundAddress = isLoopbackHost (newClientIP) ? "127.0.0.1" : juce::String();
    }

    enabled = newEnabled;
    listeningPort = newPort;

    if (connected.load())
        disconnectReceiver();

    if (enabled.load() && ! connected.load())
        connected = connectReceiver();
}

bool OSCServer::connectReceiver()
{
    const auto port = listeningPort.load();
    const auto address = getBoundAddress();
    const auto where = (address.isEmpty() ? juce::String ("every interface") : address) + ", port " + juce::String (port);

    if (! isUsablePort (port))
    {
        juce::Logger::writeToLog ("OSC: the listening port " + juce::String (port) + " is not a valid UDP port; "
                                  "no OSC is received until the OSC settings change.");
        return false;
    }

    auto newSocket = std::make_unique<juce::DatagramSocket> (false);

    // The class library shares ports by default: another program could then take the OSC
    // meant for this one. A port in use is an error here.
    newSocket->setEnablePortReuse (false);

    if (! newSocket->bindToPort (port, address))
    {
        juce::Logger::writeToLog ("OSC: cannot listen on " + where + " (the port is in use or not allowed); "
                                  "no OSC is received until the OSC settings change.");
        return false;
    }

    receiver = std::make_unique<Receiver> (*this, std::move (newSocket));
    ++receiverStarts;
    return true;
}

void OSCServer::disconnectReceiver()
{
    receiver.reset();
    connected = false;
}

juce::String OSCServer::getBoundAddress() const
{
    const PriorityInheritingLock::ScopedLockType sl (settingsLock);
    return boundAddress;
}

juce::String OSCServer::getRemoteClientIP() const
{
    const PriorityInheritingLock::ScopedLockType sl (settingsLock);
    return remoteClientIP;
}

int OSCServer::getRemoteClientPort() const
{
    const PriorityInheritingLock::ScopedLockType sl (settingsLock);
    return remoteClientPort;
}

//==============================================================================
template <typename Packet>
void OSCServer::send (const Packet& packet, const juce::String& host, int port)
{
    if (muted.load() || ! enabled.load() || ! isUsablePort (port) || host.isEmpty())
        return;

    ThreadSender::ofThisThread().send (packet, host, port);
}

void OSCServer::sendMessage (const juce::OSCMessage& message)
{
    send (message, getRemoteClientIP(), getRemoteClientPort());
}

void OSCServer::sendBundle (const juce::OSCBundle& bundle)
{
    send (bundle, getRemoteClientIP(), getRemoteClientPort());
}

void OSCServer::sendMessage (const OSCMessageWriter& message)
{
    send (message.getBytes(), getRemoteClientIP(), getRemoteClientPort());
}

void OSCServer::sendBundle (const OSCBundleWriter& bundle)
{
    send (bundle.getBytes(), getRemoteClientIP(), getRemoteClientPort());
}

void OSCServer::sendMessageTo (const juce::OSCMessage& message, const juce::String& host, int port)
{
    send (message, host, port);
}

//==============================================================================
void OSCServer::handleDatagram (const void* data, size_t size)
{
    // One reader per thread that reads datagrams, kept for the next: the receive thread's
    // steady traffic reuses the messages it made for the same addresses.
    thread_local OSCPacketReader reader;

    const auto read = reader.readEach (data, size, [this] (const juce::String& address, const juce::OSCMessage& message)
    {
        dispatchOnReceiveThread (address, message);
    });

    if (read.failed())
        reportDroppedPacket (size, read.getErrorMessage());
}

bool OSCServer::acceptsSender (juce::uint32 address) const noexcept
{
    // 127.0.0.0/8: the first byte in network order is the lowest in memory.
    const auto loopback = (reinterpret_cast<const juce::uint8*> (&address)[0]) == 127;
    return loopback || acceptAnySender.load() || (address != 0 && address == remoteClientAddress.load());
}

void OSCServer::reportRefusedSender (juce::uint32 address)
{
    if (++refusedDatagrams != 1)
        return;

    char text[INET_ADDRSTRLEN] = {};
    in_addr sender {};
    sender.s_addr = address;
    ::inet_ntop (AF_INET, &sender, text, sizeof (text));

    juce::Logger::writeToLog ("OSC: refused a datagram from " + juce::String (text) + ": only this machine and the "
                              "remote client " + getRemoteClientIP() + " may send OSC to Vuxstage. Later ones are counted, "
                              "not logged; \"Accept OSC from any sender\" on the OSC page takes them all.");
}

void OSCServer::reportDroppedPacket (size_t size, const juce::String& reason)
{
    const auto dropped = ++droppedPackets;

    // A flood of bad packets writes a line a second, not a line a packet.
    const auto now = juce::Time::getMillisecondCounter();
    auto last = lastDropReport.load();

    if ((dropped > 1 && now - last < 1000) || ! lastDropReport.compare_exchange_strong (last, now))
        return;

    juce::Logger::writeToLog ("OSC: dropped a packet of " + juce::String ((juce::uint64) size) + " bytes that is not "
                              "well-formed OSC (" + reason + "); " + juce::String (dropped) + " dropped since start.");
}

void OSCServer::dispatchOnReceiveThread (const juce::OSCMessage& message)
{
    dispatchOnReceiveThread (message.getAddressPattern().toString(), message);
}

void OSCServer::dispatchOnReceiveThread (const juce::String& address, const juce::OSCMessage& message)
{
    const ScopedDispatch dispatch;
    const auto [current, global] = rackSpaceHandlers();

    bool handled = false, forMessageThread = false;

    for (const auto* handler : { current, global })
    {
        if (! isOpen (handler) || (handler == global && global == current))
            continue;

        runGuarded ([&] { handled = handler->callRealtimeHandler (address, message) || handled; });
        forMessageThread = forMessageThread || handler->hasHandler (address);
    }

    if (! handled)
        runGuarded ([&] { callRealtimeHandler (address, message); });

    if (forMessageThread || hasHandler (address))
        handToMessageThread (message);
}

void OSCServer::dispatchOnReceiveThread (const juce::OSCBundle& bundle)
{
    // Walked without recursion: a packet may nest bundles thousands deep.
    struct Level
    {
        const juce::OSCBundle* bundle;
        int next;
    };

    std::vector<Level> levels { { &bundle, 0 } };

    while (! levels.empty())
    {
        auto& level = levels.back();

        if (level.next >= level.bundle->size())
        {
            levels.pop_back();
            continue;
        }

        const auto& element = (*level.bundle)[level.next++];

        if (element.isMessage())
            dispatchOnReceiveThread (element.getMessage());
        else if (element.isBundle())
            levels.push_back ({ &element.getBundle(), 0 });
    }
}

void OSCServer::handToMessageThread (const juce::OSCMessage& message)
{
    {
        const std::lock_guard<std::mutex> lock (waitingLock);

        if (waiting.size() >= maxWaitingMessages)
        {
            ++droppedMessages;
            return;
        }

        waiting.push_back (message);
    }

    triggerAsyncUpdate();
}

void OSCServer::setMuted (bool shouldBeMuted) noexcept
{
    muted = shouldBeMuted;

    if (! shouldBeMuted)
        triggerAsyncUpdate();
}

void OSCServer::handleAsyncUpdate()
{
    // Called again once the mute is lifted.
    if (muted.load())
        return;

    std::deque<juce::OSCMessage> messages;

    {
        const std::lock_guard<std::mutex> lock (waitingLock);
        messages.swap (waiting);
    }

    for (const auto& message : messages)
        dispatchOnMessageThread (message);
}

void OSCServer::dispatchOnMessageThread (const juce::OSCMessage& message)
{
    const auto address = message.getAddressPattern().toString();
    Handler handlers[2];

    {
        const ScopedDispatch dispatch;

        const auto [current, global] = rackSpaceHandlers();

        if (isOpen (current))
            handlers[0] = current->findHandler (address);

        if (isOpen (global) && global != current)
            handlers[1] = global->findHandler (address);

        if (handlers[0] == nullptr && handlers[1] == nullptr)
            handlers[0] = findHandler (address);
    }

    // Run outside the section: a handler may change tables or switch rackspaces.
    for (auto& handler : handlers)
        if (handler != nullptr)
            runGuarded ([&] { handler (message); });
}

} // namespace vux
