#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace vux::test
{

/** A JACK client of the test, under a unique name, with a MIDI output and a MIDI input: it
    plays the messages it is given at its next cycle and keeps every message that arrives,
    as another program speaking JACK MIDI would. */
class JackMidiTestClient
{
public:
    JackMidiTestClient() = default;
    ~JackMidiTestClient();

    /** Connects to the running server; false when there is none. */
    bool open();

    /** Leaves the server; one that went away must be left before a client connects to the
        next (the JACK library then frees what it still holds of the old one). */
    void close();

    /** Wires this client's output to that port, or that port to this client's input. */
    bool connectOutputTo (const juce::String& destinationPort);
    bool connectInputFrom (const juce::String& sourcePort);

    /** Queues the message's bytes for the next cycle. */
    void send (std::vector<juce::uint8> bytes);

    /** The messages that arrived so far, each as hex ("90 3c 64"), in order. */
    juce::StringArray getReceived() const;

private:
    int process (unsigned int frames);

    jack_client_t* client = nullptr;
    juce::String name;
    jack_port_t* output = nullptr;
    jack_port_t* input = nullptr;

    // The test's own client may wait a cycle: the server's thread only tries the lock.
    mutable std::mutex lock;
    std::vector<std::vector<juce::uint8>> toSend;
    juce::StringArray received;

    JUCE_DECLARE_NON_COPYABLE (JackMidiTestClient)
};

} // namespace vux::test
