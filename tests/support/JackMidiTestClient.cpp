/*
 * Exchanges MIDI messages with a JACK server through one output and one input port. send() queues
 * bytes on the test's thread, process() writes them out on JACK's thread and stores arriving
 * events as hex text, and getReceived() returns a copy of that text. One mutex guards both the
 * queue and the received list.
 */
#include "support/JackMidiTestClient.h"

#include "platform/JackServerOrderedBuffers.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <utility>

namespace vux::test
{

JackMidiTestClient::~JackMidiTestClient()
{
    close();
}

void JackMidiTestClient::close()
{
    // The pointer is cleared as the client closes, so a second close(), or the destructor after
    // it, does nothing and the connect methods return false.
    if (client != nullptr)
        jack_client_close (std::exchange (client, nullptr));
}

bool JackMidiTestClient::open()
{
    const auto clientName = "vuxtest-midi-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    jack_status_t status {};
    client = jack_client_open (clientName.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

    if (client == nullptr)
        return false;

    name = jack_get_client_name (client);
    output = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    input = jack_port_register (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<JackMidiTestClient*> (self)->process (frames); }, this);
    // process() uses both ports unchecked, so the client is activated only when both were
    // registered.
    return output != nullptr && input != nullptr && jack_activate (client) == 0;
}

bool JackMidiTestClient::connectOutputTo (const juce::String& destinationPort)
{
    return client != nullptr && jack_connect (client, (name + ":midi_out").toRawUTF8(), destinationPort.toRawUTF8()) == 0;
}

bool JackMidiTestClient::connectInputFrom (const juce::String& sourcePort)
{
    return client != nullptr && jack_connect (client, sourcePort.toRawUTF8(), (name + ":midi_in").toRawUTF8()) == 0;
}

void JackMidiTestClient::send (std::vector<juce::uint8> bytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    toSend.push_back (std::move (bytes));
}

juce::StringArray JackMidiTestClient::getReceived() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

int JackMidiTestClient::process (unsigned int frames)
{
    const JackServerOrderedBuffers orderedByServer (JackServerOrderedBuffers::Access::readsAndWrites);
    auto* out = jack_port_get_buffer (output, frames);
    auto* in = jack_port_get_buffer (input, frames);
    // JACK does not empty a MIDI output buffer by itself. Clearing it before the lock is tried
    // keeps old events from going out again in a cycle that returns early.
    jack_midi_clear_buffer (out);

    // JACK's thread must not wait for the test's thread. When the lock is taken, the queue stays
    // as it is for a later cycle.
    const std::unique_lock<std::mutex> guard (lock, std::try_to_lock);

    if (! guard.owns_lock())
        return 0;

    // All queued messages go out at frame 0 in the order they were sent; JACK accepts equal times
    // but not falling ones.
    for (const auto& bytes : toSend)
        jack_midi_event_write (out, 0, bytes.data(), bytes.size());

    toSend.clear();

    for (uint32_t index = 0, count = jack_midi_get_event_count (in); index < count; ++index)
    {
        jack_midi_event_t event {};

        if (jack_midi_event_get (&event, in, index) == 0)
            received.add (juce::String::toHexString (event.buffer, (int) event.size));
    }

    return 0;
}

} // namespace vux::test
