/*
 * Runs a JACK client that plays a constant level on each output and keeps the lowest and highest
 * sample of each input's last block. process() does both on JACK's thread, and hears() and
 * describeInput() read the extremes from the test's thread through atomics, without a lock. open()
 * has to succeed first, because it creates the client, the ports and the storage the other methods
 * use.
 */
#include "support/JackChannelProbe.h"

#include "platform/JackServerOrderedBuffers.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace vux::test
{

JackChannelProbe::~JackChannelProbe()
{
    // Closing the client ends its callbacks, so process() cannot run on members that are being
    // destroyed.
    if (client != nullptr)
        jack_client_close (client);
}

bool JackChannelProbe::open (int numChannels)
{
    // With JackUseExactName a taken name makes opening fail instead of being altered, so a random
    // suffix keeps clients apart.
    const auto clientName = "vuxtest-probe-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    jack_status_t status {};
    client = jack_client_open (clientName.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

    if (client == nullptr)
        return false;

    name = jack_get_client_name (client);
    // Storage and ports come before activation: process() indexes lastBlock by port and must not
    // meet a vector that still grows.
    lastBlock = std::make_unique<Range[]> ((size_t) numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        outputs.push_back (jack_port_register (client, ("sig_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inputs.push_back (jack_port_register (client, ("in_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<JackChannelProbe*> (self)->process (frames); }, this);
    return jack_activate (client) == 0;
}

int JackChannelProbe::process (unsigned int frames)
{
    const JackServerOrderedBuffers orderedByServer (JackServerOrderedBuffers::Access::readsAndWrites);

    for (size_t ch = 0; ch < outputs.size(); ++ch)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[ch], frames));
        std::fill (out, out + frames, levelOf ((int) ch));

        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[ch], frames));
        const auto [lowest, highest] = std::minmax_element (in, in + frames);
        lastBlock[ch].lowest = *lowest;
        lastBlock[ch].highest = *highest;
    }

    return 0;
}

bool JackChannelProbe::hears (int channel, float level) const
{
    constexpr float tolerance = 0.01f;
    // If both extremes are near the level, so is every sample between them. For level 0.25, a
    // block holding 0.25..0.25 passes and one holding 0..0.25 fails.
    return std::abs (lastBlock[(size_t) channel].lowest.load() - level) < tolerance
        && std::abs (lastBlock[(size_t) channel].highest.load() - level) < tolerance;
}

juce::String JackChannelProbe::describeInput (int channel) const
{
    return inputName (channel) + " held " + juce::String (lastBlock[(size_t) channel].lowest.load(), 3) + ".."
         + juce::String (lastBlock[(size_t) channel].highest.load(), 3);
}

bool JackChannelProbe::connect (const juce::String& source, const juce::String& destination) const
{
    const auto result = jack_connect (client, source.toRawUTF8(), destination.toRawUTF8());
    // EEXIST means the ports are already connected, which is the state asked for.
    return result == 0 || result == EEXIST;
}

bool JackChannelProbe::disconnect (const juce::String& source, const juce::String& destination) const
{
    return jack_disconnect (client, source.toRawUTF8(), destination.toRawUTF8()) == 0;
}

void JackChannelProbe::disconnectAll (const juce::String& port) const
{
    if (auto* p = jack_port_by_name (client, port.toRawUTF8()))
        jack_port_disconnect (client, p);
}

juce::StringArray JackChannelProbe::connectionsOf (const juce::String& port) const
{
    juce::StringArray result;

    // An unknown port and a port without connections both give an empty list.
    if (auto* p = jack_port_by_name (client, port.toRawUTF8()))
    {
        if (const char** connections = jack_port_get_all_connections (client, p))
        {
            for (auto** c = connections; *c != nullptr; ++c)
                result.add (*c);

            // The array is the caller's to free; result already holds copies of the names.
            jack_free (connections);
        }
    }

    return result;
}

} // namespace vux::test
