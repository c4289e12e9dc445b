#pragma once

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <semaphore.h>
#include <vector>

namespace vux
{

class OSCServer;

/** OSC sent from threads that must not touch a socket (the audio thread above all): the
    message is written into a preallocated ring and sent by a thread of its own.

    Queueing neither allocates, blocks nor makes a system call other than waking the
    sender; writers only try the ring's short lock, and a message that finds it busy for
    long or the ring full is dropped and counted. Messages carry int32 and float32
    arguments only. The OSC server owns one and makes it with itself, on the message thread,
    before any audio thread can queue; the queue's thread sends through that server.
*/
class OSCSendQueue : private juce::Thread
{
public:
    /** Where a queued message goes. */
    enum Destination : juce::uint8
    {
        remoteClient,   ///< the OSC server's remote client, as the server sends
        givenHost       ///< the host and port queued with the message
    };

    /** One argument: 'i' with an int32 or 'f' with a float32. */
    struct Argument
    {
        char type = 'i';
        juce::int32 intValue = 0;
        float floatValue = 0.0f;

        static Argument int32 (juce::int32 v) noexcept  { return { 'i', v, 0.0f }; }
        static Argument float32 (float v) noexcept      { return { 'f', 0, v }; }
    };

    static constexpr size_t ringBytes = 1 << 16;

    /** Starts the queue's thread, which sends through the server. */
    explicit OSCSendQueue (OSCServer& server);
    ~OSCSendQueue() override;

    /** False when the message was dropped (ring full or busy, or too long for it). Any thread. */
    bool push (Destination destination, const juce::String& address, const Argument* arguments, int numArguments,
               const juce::String& host = {}, int port = 0) noexcept;

    /** A message to host:port with one int32 argument per byte (MIDI sent as OSC). */
    bool pushBytes (const juce::String& address, const juce::uint8* bytes, int numBytes,
                    const juce::String& host, int port) noexcept;

    /** One int32 per byte of the MIDI message to host:port, under the OSC server's enabled
        and muted rules. Any thread, the audio thread included: it leaves from the queue's
        thread. */
    static void sendMidiMessageAsOSC (const juce::uint8* bytes, int numBytes, const juce::String& address,
                                      const juce::String& host, int port) noexcept;

    /** Waits until everything queued so far has been sent (tests). */
    void waitUntilSent();

    juce::uint64 getNumDropped() const noexcept { return dropped.load(); }

private:
    template <typename ArgumentAt>
    bool write (Destination destination, const juce::String& address, const juce::String& host, int port,
                int numArguments, ArgumentAt argumentAt) noexcept;

    void run() override;
    bool popAndSend();
    void readBytes (void* destination, int numBytes);

    OSCServer& server;
    std::vector<char> ring;
    juce::AbstractFifo fifo { (int) ringBytes };
    juce::SpinLock writeLock;
    sem_t wakeUp;
    std::atomic<juce::uint64> dropped { 0 }, queued { 0 }, sent { 0 };

    JUCE_DECLARE_NON_COPYABLE (OSCSendQueue)
};

} // namespace vux
