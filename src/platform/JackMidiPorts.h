#pragma once

#include "platform/MidiMessageFifo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <mutex>

#include <semaphore.h>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace vux
{

/** An input and an output MIDI port on a JACK server, so that programs that speak only JACK
    MIDI reach the program.

    The class library's JACK device keeps its client to itself, so the ports belong to a
    client of their own. Its process callback only copies: what arrives at the input goes
    into one FIFO, which a thread of this class empties into the receiver; what was sent
    goes from another FIFO into the output's buffer. Neither side allocates or waits on
    the server's thread.

    A server that goes away closes the client from that same thread, before anything of
    the program asks the JACK library again (the library rebuilds its state on the next
    connection); open() connects again once a server runs.

    A JACK2 server that loses both clients of the program at once (the program is killed)
    holds every other client up for its client time-out before it lets them go; one that
    loses a single client does not. A program that quits closes both.
*/
class JackMidiPorts
{
public:
    /** Receives each message of the input, on this class's thread. */
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    JackMidiPorts (const juce::String& inputPortName, const juce::String& outputPortName, Receiver receiver);
    ~JackMidiPorts();

    /** Opens a client of that name on the running server (never starting one) with the two
        ports. True when the ports are there, also when they already were. */
    bool open (const juce::String& clientName);

    /** Leaves the server; the ports go. */
    void close();

    /** Whether the ports are on a server. */
    bool isOpen() const;

    /** The client's name as the server gave it (another instance of the program may hold
        the one asked for); empty while closed. */
    juce::String getClientName() const;

    /** Queues a message for the output, to leave at the start of the server's next cycle.
        Any thread may send, the audio thread included: senders take turns on a spin lock
        that is only held for the copy into the FIFO. Sent while closed, it is dropped. */
    void send (const juce::uint8* data, int size) noexcept;

    /** Whether the bytes of one JACK MIDI event are one whole message: a status byte, as
        many data bytes as it takes, or a system exclusive message from F0 to F7. Another
        program may write anything into its events; the rest of the program gets only whole
        messages, as from the other inputs. */
    static bool isCompleteMessage (const juce::uint8* data, size_t size) noexcept;

    /** Messages the FIFOs had no room for, and events of the input that were no whole
        message, both directions together. */
    int getNumDropped() const noexcept   { return incoming.getNumDropped() + outgoing.getNumDropped() + malformed.load(); }

private:
    class ReaderThread;

    static int processCallback (unsigned int frames, void* self);
    static void shutdownCallback (void* self);
    int process (unsigned int frames) noexcept;
    void readInput (unsigned int frames) noexcept;
    void writeOutput (unsigned int frames) noexcept;

    void deliverIncoming();
    void closeIfServerWent();
    void closeLocked();

    const juce::String inputName, outputName;
    const Receiver receiver;

    // The client and its ports change only under this lock, never on the server's thread.
    mutable std::mutex clientLock;
    jack_client_t* client = nullptr;
    jack_port_t* inputPort = nullptr;
    jack_port_t* outputPort = nullptr;
    double sampleRate = 48000.0;

    std::atomic<bool> active { false }, serverWent { false };
    std::atomic<int> malformed { 0 };
    MidiMessageFifo incoming, outgoing;
    juce::SpinLock senderLock;

    // Posted by the server's thread when there is something for the reader thread to do.
    sem_t wakeUp;
    std::unique_ptr<ReaderThread> reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiPorts)
};

} // namespace vux
