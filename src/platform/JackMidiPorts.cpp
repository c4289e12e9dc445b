/*
 * Carries MIDI between a JACK server and the program through two FIFOs. The ports sit either on a
 * client opened here by open() or on the audio device's client handed to clientOpened(); ownClient
 * tells which, and with it who closes the client and whose cycle runs process(). Where both locks
 * are needed, clientLock is taken first and portsLock inside it. A reader thread, woken by a
 * semaphore, hands the input to the receiver and closes up after a server that went.
 */
#include "platform/JackMidiPorts.h"

#include "platform/JackServerOrderedBuffers.h"
#include "platform/RealtimePriority.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <ctime>

namespace vux
{

namespace
{
// Enough for every message of several busy cycles; a burst beyond it is dropped and counted.
constexpr int fifoBytes = 64 * 1024;
constexpr int readerWakeMilliseconds = 100;
} // namespace

//==============================================================================
class JackMidiPorts::ReaderThread final : public juce::Thread
{
public:
    explicit ReaderThread (JackMidiPorts& ports) : juce::Thread ("JACK MIDI Input"), owner (ports) {}

    ~ReaderThread() override
    {
        // The flag goes up before the post, so that the woken thread finds it and leaves its loop
        // instead of sleeping out its 100 ms.
        signalThreadShouldExit();
        sem_post (&owner.wakeUp);
        stopThread (2000);
    }

private:
    void run() override
    {
        RealtimePriority::requestOncePerThread (RealtimePriority::Role::midiInput);

        while (! threadShouldExit())
        {
            // sem_timedwait() takes an absolute time on this clock with fewer than 1000000000 ns,
            // hence the carry: 950000000 + 100000000 gives one second more and 50000000 ns. The
            // seconds are raised before the remainder is cut, which would lose the carry.
            timespec until {};
            clock_gettime (CLOCK_REALTIME, &until);
            until.tv_nsec += readerWakeMilliseconds * 1000000L;
            until.tv_sec += until.tv_nsec / 1000000000L;
            until.tv_nsec %= 1000000000L;
            sem_timedwait (&owner.wakeUp, &until);

            owner.closeIfServerWent();
            owner.deliverIncoming();
        }
    }

    JackMidiPorts& owner;
};

//==============================================================================
JackMidiPorts::JackMidiPorts (const juce::String& inputPortName, const juce::String& outputPortName, Receiver receiverToUse)
    : inputName (inputPortName),
      outputName (outputPortName),
      receiver (std::move (receiverToUse)),
      incoming (fifoBytes),
      outgoing (fifoBytes)
{
    sem_init (&wakeUp, 0, 0);
}

JackMidiPorts::~JackMidiPorts()
{
    // Ends the reader, which waits on the semaphore, before the semaphore goes.
    close();
    sem_destroy (&wakeUp);
}

bool JackMidiPorts::open (const juce::String& clientName)
{
    const std::lock_guard<std::mutex> lock (clientLock);

    // A live client is kept, the device's too, and the name asked for is then not looked at.
    if (client != nullptr && ! serverWent.load())
        return true;

    closeLocked();

    jack_status_t status {};
    auto* made = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);

    if (made == nullptr)
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (portsLock);
        client = made;
        ownClient = true;
    }

    if (! registerPorts())
    {
        closeLocked();
        return false;
    }

    // Set before activation, and after the ports are made: process() takes their buffers without
    // asking whether they are null.
    jack_set_process_callback (client, processCallback, this);
    jack_on_shutdown (client, shutdownCallback, this);

    if (jack_activate (client) != 0)
    {
        closeLocked();
        return false;
    }

    active = true;
    startReader();
    return true;
}

bool JackMidiPorts::registerPorts()
{
    inputPort = jack_port_register (client, inputName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    outputPort = jack_port_register (client, outputName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // At least 1, as readInput() divides by it.
    sampleRate = juce::jmax (1.0, (double) jack_get_sample_rate (client));

    // What was queued while there was no server is not sent now, out of its time.
    outgoing.discardAll();
    return inputPort != nullptr && outputPort != nullptr;
}

void JackMidiPorts::startReader()
{
    if (reader == nullptr)
    {
        reader = std::make_unique<ReaderThread> (*this);
        reader->startThread();
    }
}

//==============================================================================
void JackMidiPorts::clientOpened (jack_client_t* deviceClient)
{
    const std::lock_guard<std::mutex> lock (clientLock);

    // Ports already on a live client (a second device while the first still stands) stay
    // where they are.
    if (client != nullptr && ! serverWent.load())
        return;

    closeLocked();

    {
        // Held through the registration, so that a cycle of the device passes over the ports until
        // they are complete.
        const juce::SpinLock::ScopedLockType sl (portsLock);
        client = deviceClient;
        ownClient = false;

        if (! registerPorts())
        {
            // The client is the device's, so it is forgotten here and not closed.
            client = nullptr;
            inputPort = outputPort = nullptr;
            return;
        }
    }

    active = true;
    startReader();
}

void JackMidiPorts::processCycle (jack_client_t* deviceClient, unsigned int frames) noexcept
{
    // Only tried, so the audio cycle never waits; what send() queued then stays in the FIFO. An
    // own client is refused because processCallback() already runs process() for it.
    const juce::SpinLock::ScopedTryLockType sl (portsLock);

    if (sl.isLocked() && active.load() && client == deviceClient && ! ownClient)
        process (frames);
}

void JackMidiPorts::serverWentAway (jack_client_t* deviceClient) noexcept
{
    const juce::SpinLock::ScopedLockType sl (portsLock);

    if (client == deviceClient && ! ownClient)
    {
        active = false;
        serverWent = true;
        sem_post (&wakeUp);
    }
}

void JackMidiPorts::clientClosing (jack_client_t* deviceClient)
{
    const std::lock_guard<std::mutex> lock (clientLock);

    // Once this returns, no cycle touches the ports on this client: processCycle() runs process()
    // under portsLock, and closeLocked() clears the client under the same lock.
    if (client == deviceClient && ! ownClient)
        closeLocked();
}

void JackMidiPorts::close()
{
    {
        const std::lock_guard<std::mutex> lock (clientLock);
        closeLocked();
    }

    // Outside clientLock: the reader may be waiting for that lock in closeIfServerWent(), and
    // could not end while it was held here.
    reader.reset();
}

void JackMidiPorts::closeLocked()
{
    active = false;

    if (client != nullptr && ownClient)
    {
        // Deactivating first: no process callback runs once the client goes. A server that
        // went away takes no more requests; its client is only closed.
        if (! serverWent.load())
            jack_deactivate (client);

        jack_client_close (client);
    }

    // The device's client keeps its ports until it closes; its cycle no longer touches them.
    const juce::SpinLock::ScopedLockType sl (portsLock);
    client = nullptr;
    ownClient = false;
    inputPort = outputPort = nullptr;
    serverWent = false;
}

void JackMidiPorts::closeIfServerWent()
{
    if (! serverWent.load())
        return;

    const std::lock_guard<std::mutex> lock (clientLock);

    // Asked again under the lock: open() or close() may have cleared up meanwhile, and a new live
    // client must not be closed.
    if (serverWent.load())
        closeLocked();
}

bool JackMidiPorts::isOpen() const
{
    const std::lock_guard<std::mutex> lock (clientLock);
    return client != nullptr && ! serverWent.load();
}

juce::String JackMidiPorts::getClientName() const
{
    const std::lock_guard<std::mutex> lock (clientLock);
    return client != nullptr && ! serverWent.load() ? juce::String::fromUTF8 (jack_get_client_name (client)) : juce::String();
}

//==============================================================================
bool JackMidiPorts::isCompleteMessage (const juce::uint8* data, size_t size) noexcept
{
    if (data == nullptr || size == 0 || data[0] < 0x80)
        return false;

    const auto status = data[0];
    const auto isData = [] (juce::uint8 byte) { return byte < 0x80; };

    if (status == 0xf0)
        return size >= 2 && data[size - 1] == 0xf7 && std::all_of (data + 1, data + size - 1, isData);

    // On its own it would pass below as a message of one byte.
    if (status == 0xf7)
        return false;

    // Lengths count the status byte: 0x95 has kind 0x90 and takes 3, 0xc5 takes 2, 0xf2 takes 3
    // and 0xf8 takes 1. So 90 3c 40 passes and 90 3c does not.
    const auto kind = status & 0xf0;
    const size_t length = status < 0xf0 ? (kind == 0xc0 || kind == 0xd0 ? 2 : 3)
                                        : (status == 0xf1 || status == 0xf3 ? 2 : status == 0xf2 ? 3 : 1);
    return size == length && std::all_of (data + 1, data + size, isData);
}

//==============================================================================
void JackMidiPorts::send (const juce::uint8* data, int size) noexcept
{
    if (! active.load())
        return;

    // For senders only: the cycle empties the FIFO without it. The time given is 0, as
    // writeOutput() ignores it.
    const juce::SpinLock::ScopedLockType sl (senderLock);
    outgoing.push (data, size, 0.0);
}

void JackMidiPorts::deliverIncoming()
{
    incoming.popAll ([this] (const juce::MidiMessage& message) { receiver (message); });
}

//==============================================================================
int JackMidiPorts::processCallback (unsigned int frames, void* self)
{
    return static_cast<JackMidiPorts*> (self)->process (frames);
}

void JackMidiPorts::shutdownCallback (void* self)
{
    // On the server's thread, where the client may not be closed: the reader thread does it.
    auto& ports = *static_cast<JackMidiPorts*> (self);
    ports.active = false;
    ports.serverWent = true;
    sem_post (&ports.wakeUp);
}

int JackMidiPorts::process (unsigned int frames) noexcept
{
    readInput (frames);
    writeOutput (frames);
    return 0;
}

void JackMidiPorts::readInput (unsigned int frames) noexcept
{
    const JackServerOrderedBuffers orderedByServer (JackServerOrderedBuffers::Access::reads);
    auto* buffer = jack_port_get_buffer (inputPort, frames);
    const auto count = jack_midi_get_event_count (buffer);

    if (count == 0)
        return;

    // The events arrived during the last cycle, each at its frame of it; they are stamped
    // with that moment in seconds, as the system's inputs stamp theirs.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (uint32_t index = 0; index < count; ++index)
    {
        jack_midi_event_t event {};

        if (jack_midi_event_get (&event, buffer, index) != 0)
            continue;

        // With 256 frames at 48000 Hz, an event at frame 64 is stamped (256 - 64) / 48000 = 0.004
        // s before now.
        if (isCompleteMessage (event.buffer, event.size))
            incoming.push (event.buffer, (int) event.size, now - (double) (frames - event.time) / sampleRate);
        else
            ++malformed;
    }

    sem_post (&wakeUp);
}

void JackMidiPorts::writeOutput (unsigned int frames) noexcept
{
    const JackServerOrderedBuffers orderedByServer (JackServerOrderedBuffers::Access::writes);
    auto* buffer = jack_port_get_buffer (outputPort, frames);
    // JACK wants the buffer cleared in each cycle before events are put in.
    jack_midi_clear_buffer (buffer);

    outgoing.popAllInto ([buffer] (int size, double) -> juce::uint8*
    {
        // All at frame 0: JACK takes events only in order of time, and equal times keep the order
        // of sending.
        return jack_midi_event_reserve (buffer, 0, (size_t) size);
    });
}

} // namespace vux
