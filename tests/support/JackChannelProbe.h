#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace vux::test
{

/** A JACK client of the test that tells channels apart: each of its outputs
    ("sig_1".."sig_N") plays a constant level of its own (levelOf), and each of its inputs
    ("in_1".."in_N") keeps the lowest and highest sample of its last block. A channel that
    arrives on the wrong port, or a mix of two, shows as a level no output played.

    It also makes and breaks connections between any ports of the server, as a patchbay
    does, through the client library's own calls.
*/
class JackChannelProbe
{
public:
    JackChannelProbe() = default;
    ~JackChannelProbe();

    /** Connects to the running server with that many outputs and inputs; false when none. */
    bool open (int numChannels);

    const juce::String& getName() const noexcept { return name; }
    int getNumChannels() const noexcept          { return (int) inputs.size(); }

    /** The level output `channel` (from 0) plays: a different one for each. */
    static float levelOf (int channel) noexcept  { return 0.125f * (float) (channel + 1); }

    juce::String outputName (int channel) const  { return name + ":sig_" + juce::String (channel + 1); }
    juce::String inputName (int channel) const   { return name + ":in_" + juce::String (channel + 1); }

    /** Whether input `channel`'s last block held `level` throughout. */
    bool hears (int channel, float level) const;

    /** What input `channel`'s last block held, for a failure message. */
    juce::String describeInput (int channel) const;

    bool connect (const juce::String& source, const juce::String& destination) const;
    bool disconnect (const juce::String& source, const juce::String& destination) const;

    /** Breaks every connection of the port, whoever made it. */
    void disconnectAll (const juce::String& port) const;

    /** The ports the port is connected to. */
    juce::StringArray connectionsOf (const juce::String& port) const;

private:
    int process (unsigned int frames);

    struct Range
    {
        std::atomic<float> lowest { 0.0f }, highest { 0.0f };
    };

    jack_client_t* client = nullptr;
    juce::String name;
    std::vector<jack_port_t*> outputs, inputs;
    std::unique_ptr<Range[]> lastBlock;

    JUCE_DECLARE_NON_COPYABLE (JackChannelProbe)
};

} // namespace vux::test
