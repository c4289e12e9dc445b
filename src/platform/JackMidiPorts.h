#pragma once

#include "platform/JackClientAttachment.h"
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

    The ports live on the audio device's client, as its attachment: they come and go with
    the device. Where there is no audio device on the server, open() makes a client of their
    own instead. The cycle only copies: what arrives at the input goes into one FIFO, which a
    thread of this class empties into the receiver; what was sent goes from another FIFO into
    the output's buffer. Neither side allocates or waits on the server's thread.

    A server that goes away closes a client of their own from that same thread, before
    anything of the program asks the JACK library again (the library rebuilds its state on
    the next connection); open() connects again once a server runs.
*/
class JackMidiPorts : public JackClientAttachment
{
public:
    /** Receives each message of the input, on this class's thread. */
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    JackMidiPorts (const juce::String& inputPortName, const juce::String& outputPortName, Receiver receiver);
    ~JackMidiPorts() override;

    /** Opens a client of that name on the running server (never starting one) with the two
        ports. True when the ports are there, also when they already were. */
    bool open (const juce::String& clientName);

    /** Leaves the server: a client of their own goes with its ports; on the device's client
        the ports stay, unused, until that client closes. */
    void close();

    //==============================================================================
    // The ports on the audio device's client.
    void clientOpened (jack_client_t* deviceClient) override;
    void processCycle (jack_client_t* deviceClient, unsigned int frames) noexcept override;
    void serverWentAway (jack_client_t* deviceClient) noexcept override;
    void clientClosing (jack_client_t* deviceClient) override;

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
    bool registerPorts();
    void startReader();

    const juce::String inputName, outputName;
    const Receiver receiver;

    // The client and its ports change only under this lock, never on the server's thread.
    mutable std::mutex clientLock;
    jack_client_t* client = nullptr;
    bool ownClient = false;            // made by open(), not the device's
    jack_port_t* inputPort = nullptr;
    jack_port_t* outputPort = nullptr;
    double sampleRate = 48000.0;

    std::atomic<bool> active { false }, serverWent { false };
    std::atomic<int> malformed { 0 };
    MidiMessageFifo incoming, outgoing;
    juce::SpinLock senderLock;

    // Held while the ports on the device's client are forgotten: the cycle only tries it
    // and skips itself while it is held.
    juce::SpinLock portsLock;

    // Posted by the server's thread when there is something for the reader thread to do.
    sem_t wakeUp;
    std::unique_ptr<ReaderThread> reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiPorts)
};

} // namespace vux
