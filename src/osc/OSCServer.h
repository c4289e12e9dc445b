#pragma once

#include "osc/OSCAddressHandler.h"
#include "osc/OSCDispatchTargets.h"
#include "platform/PriorityInheritingLock.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace vux
{

class AppSettings;
class OSCBundleWriter;
class OSCMessageWriter;
class OSCSendQueue;

/** The program's one OSC endpoint: it receives OSC over UDP on one port and hands each
    message to the handlers registered for its address, and it sends everything the program
    sends over OSC to the one remote client of the settings.

    Dispatch: the receive thread looks the address up in the current rackspace's
    receive-thread table, then in the global rackspace's (both run when both have it), and
    only when neither has it in the server's own table. The rackspaces live above this room:
    the show hands them in through setDispatchTargets. Messages for which a message-thread
    handler exists are handed to the message thread, through a bounded queue, and looked up
    there the same way. Bundles are taken apart in order, whatever their time tags.

    The receiver listens on 127.0.0.1 while the remote client is on this machine, and on
    every interface only when the user has set a remote client elsewhere. Even then it takes
    datagrams only from this machine and from the remote client's address, unless the user
    opened it to any sender ("OSCAcceptAnySender"): a datagram from anywhere else is
    counted, the first one logged, and dropped unread. A port that cannot be bound is
    logged; the next change of the settings tries again.

    Every send leaves from the sending thread, through that thread's own socket, bound once
    and used for every destination (the remote client, a widget's directed target); nothing
    is sent while OSC is disabled or the server is muted (a show being loaded or saved).
*/
class OSCServer : public OSCAddressHandler,
                  private juce::AsyncUpdater
{
public:
    /** Created on first use (applying the settings) and never destroyed. */
    static OSCServer& getInstance();

    ~OSCServer() override;

    /** Reads "OSCEnabled", "OSCRackspaceListeningPort", "OSCRemoteClientIPAddress" and
        "OSCRemoteClientListeningPort", and starts, restarts or stops the receiver when any
        of them changed; and "OSCAcceptAnySender". Message thread. */
    void applySettings();

    /** Who answers for the current and the global rackspace (null: nobody, the server's own
        table only). Any thread; the targets must outlive the server's use of them. */
    static void setDispatchTargets (const OSCDispatchTargets* targets) noexcept;

    /** The targets set last, or null. */
    static const OSCDispatchTargets* getDispatchTargets() noexcept;

    /** To the remote client; nothing while OSC is disabled or the server is muted. Any
        thread but the audio thread (which uses OSCSendQueue). */
    void sendMessage (const juce::OSCMessage& message);
    void sendBundle (const juce::OSCBundle& bundle);

    /** A message or bundle written as bytes already (the receive thread's answers, a
        widget's value), sent as it is. */
    void sendMessage (const OSCMessageWriter& message);
    void sendBundle (const OSCBundleWriter& bundle);

    /** Sends to another host and port (MIDI forwarded as OSC, widgets' directed targets),
        under the same enabled and muted rules. */
    void sendMessageTo (const juce::OSCMessage& message, const juce::String& host, int port);

    /** Where threads that must not touch a socket (the audio thread) queue what they send;
        it lives as long as the server. */
    OSCSendQueue& getSendQueue() noexcept        { return *sendQueue; }

    /** While muted (a show is being read or written) nothing is sent, and the messages for
        the message thread wait: a show's reader runs the message loop, and a command taken
        half-way through would have its answer swallowed, or its effect undone by the rest
        of the show. They are dispatched, in order, once the mute is lifted. */
    void setMuted (bool shouldBeMuted) noexcept;
    bool isMuted() const noexcept                { return muted.load(); }
    bool isEnabled() const noexcept              { return enabled.load(); }

    /** The user's "OSCEnabled" setting as stored now, which may not be applied yet. */
    bool isEnabledInSettings() const;

    /** True while the receiver is bound and running. */
    bool isConnected() const noexcept            { return connected.load(); }

    int getListeningPort() const noexcept        { return listeningPort.load(); }

    /** How many times the receiver has been started (bound) since the server was made. */
    int getNumReceiverStarts() const noexcept    { return receiverStarts.load(); }

    /** The local address the receiver is bound to: "127.0.0.1", or empty for every interface. */
    juce::String getBoundAddress() const;
    juce::String getRemoteClientIP() const;
    int getRemoteClientPort() const;

    /** True for "localhost" and the IPv4 and IPv6 loopback addresses. */
    static bool isLoopbackHost (const juce::String& host);

    //==============================================================================
    /** What the receive thread does with one datagram: a well-formed OSC packet (see
        OSCPacketReader) is dispatched, anything else is dropped and logged, never handed to
        the class library's reader. Tests and the fuzzer call it as the receive thread would. */
    void handleDatagram (const void* data, size_t size);

    /** Datagrams dropped because they were not well-formed OSC. */
    juce::uint64 getNumDroppedPackets() const noexcept { return droppedPackets.load(); }

    /** Whether the receiver takes a datagram from this IPv4 address (network byte order):
        one of this machine's loopback addresses or the remote client's, or any address
        while the receiver is open to any sender. Receive thread. */
    bool acceptsSender (juce::uint32 address) const noexcept;

    /** Datagrams refused because they came from a sender the receiver does not take. */
    juce::uint64 getNumRefusedDatagrams() const noexcept { return refusedDatagrams.load(); }

    /** What the receive thread does with one received packet's content. */
    void dispatchOnReceiveThread (const juce::OSCMessage& message);
    void dispatchOnReceiveThread (const juce::String& address, const juce::OSCMessage& message);
    void dispatchOnReceiveThread (const juce::OSCBundle& bundle);

    /** What the message thread does with one handed-over message. */
    void dispatchOnMessageThread (const juce::OSCMessage& message);

    /** Messages waiting for the message thread; above this many, new ones are dropped. */
    static constexpr size_t maxWaitingMessages = 1024;

    /** Messages dropped because the message thread fell behind. */
    juce::uint64 getNumDroppedMessages() const noexcept { return droppedMessages.load(); }

private:
    explicit OSCServer (AppSettings& settings);

    class Receiver;

    template <typename Packet>
    void send (const Packet& packet, const juce::String& host, int port);

    bool connectReceiver();
    void disconnectReceiver();
    void handToMessageThread (const juce::OSCMessage& message);
    void reportDroppedPacket (size_t size, const juce::String& reason);
    void reportRefusedSender (juce::uint32 address);
    void handleAsyncUpdate() override;

    std::atomic<bool> muted { false }, enabled { false }, connected { false };
    std::atomic<int> listeningPort { -1 }, receiverStarts { 0 };

    // Read by every sending thread while the message thread may apply new settings.
    mutable PriorityInheritingLock settingsLock;
    juce::String remoteClientIP, boundAddress;
    int remoteClientPort = -1;

    std::unique_ptr<Receiver> receiver;
    std::atomic<juce::uint64> droppedPackets { 0 };
    std::atomic<juce::uint32> lastDropReport { 0 };

    // The remote client's address in network byte order (0: none that parses), and whether
    // every sender is taken; read by the receive thread for each datagram.
    std::atomic<juce::uint32> remoteClientAddress { 0 };
    std::atomic<bool> acceptAnySender { false };
    std::atomic<juce::uint64> refusedDatagrams { 0 };

    std::mutex waitingLock;
    std::deque<juce::OSCMessage> waiting;
    std::atomic<juce::uint64> droppedMessages { 0 };

    AppSettings& settings;

    // Last, so that its thread has stopped before anything it sends through goes.
    std::unique_ptr<OSCSendQueue> sendQueue;

    // Lives until the process ends, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (OSCServer)
};

} // namespace vux
