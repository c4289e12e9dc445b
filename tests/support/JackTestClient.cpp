/*
 * Plays a sine tone or a looped recording on two JACK outputs and measures what arrives on two
 * inputs. open() and openPlaying() choose the sound and share openClient(), which sets up
 * everything process() needs before activating it. From then on process() plays and measures on
 * JACK's thread, while the test resets and reads the atomic measurements from its own.
 * becomeAudioDeviceOf() needs an open client, since it selects the device by this client's name.
 */
#include "support/JackTestClient.h"

#include "platform/JackServerOrderedBuffers.h"

#include <juce_events/juce_events.h>

#include <jack/jack.h>

#include <cmath>

namespace vux::test
{
JackTestClient::~JackTestClient()
{
    if (client != nullptr)
        jack_client_close (client);
}

bool JackTestClient::open (float toneAmplitudeToPlay)
{
    toneAmplitude = toneAmplitudeToPlay;
    return openClient();
}

bool JackTestClient::openPlaying (const juce::AudioBuffer<float>& loopToPlay)
{
    loop.makeCopyOf (loopToPlay);
    // An empty loop is refused because play() takes it as the sign to play the tone.
    return loop.getNumSamples() > 0 && openClient();
}

bool JackTestClient::openClient()
{
    const auto clientName = "vuxtest-tone-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    jack_status_t status {};
    client = jack_client_open (clientName.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

    if (client == nullptr)
        return false;

    name = jack_get_client_name (client);

    // It stands in for a sound card, whose ports the server marks physical: the program takes
    // only a capture device as its input.
    const auto physical = JackPortIsPhysical | JackPortIsTerminal;

    for (int ch = 0; ch < 2; ++ch)
        tones[ch] = jack_port_register (client, ("tone_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | physical, 0);

    for (int ch = 0; ch < 2; ++ch)
        inputs[ch] = jack_port_register (client, ("in_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | physical, 0);

    // The phase step per sample for a 1000 Hz tone: at a rate of 48000 it is about 0.131 radians,
    // or 48 samples per cycle.
    increment = juce::MathConstants<double>::twoPi * 1000.0 / jack_get_sample_rate (client);
    jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<JackTestClient*> (self)->process (frames); }, this);
    return jack_activate (client) == 0;
}

juce::String JackTestClient::becomeAudioDeviceOf (juce::AudioDeviceManager& manager) const
{
    manager.getAvailableDeviceTypes(); // makes the device types
    manager.setCurrentAudioDeviceType ("JACK", true);
    auto* type = manager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return "no JACK device type";

    // The scan has to follow the client's opening, so that the list can hold the name that the
    // setup asks for.
    type->scanForDevices();

    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = name;
    setup.inputDeviceName = name;
    // With the defaults left on, the manager would choose the channels itself and ignore the two
    // set here for each direction.
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);

    if (const auto error = manager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        return error;

    // An empty string means success; a setup that reports no error still counts as failed when no
    // device is open.
    return manager.getCurrentAudioDevice() != nullptr ? juce::String() : juce::String ("no device opened");
}

juce::String JackTestClient::getFirstSource() const
{
    juce::String source;

    // JACK returns null for a port without connections, which leaves the result empty. Only the
    // first input is looked at.
    if (const char** connections = jack_port_get_all_connections (client, inputs[0]))
    {
        source = connections[0];
        jack_free (connections);
    }

    return source;
}

int JackTestClient::process (unsigned int frames)
{
    const JackServerOrderedBuffers orderedByServer (JackServerOrderedBuffers::Access::readsAndWrites);
    play (static_cast<float*> (jack_port_get_buffer (tones[0], frames)), static_cast<float*> (jack_port_get_buffer (tones[1], frames)), frames);

    double squares = 0.0;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[ch], frames));
        auto peak = peaks[ch].load();

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            peak = std::max (peak, std::abs (in[i]));
            squares += (double) in[i] * in[i];

            // Keeps the frame of the first sample above 0.25 since the last reset. samplesMeasured
            // counts both inputs, so half of it is the frames before this block: after two blocks
            // of 512 it is 2048, and a hit at i = 10 gives 1034. It grows only after both channels
            // are done, so they share the same block start.
            if (std::abs (in[i]) > 0.25f && arrivals[ch].load() < 0)
                arrivals[ch] = samplesMeasured.load() / 2 + (long) i;
        }

        peaks[ch] = peak;
    }

    sumOfSquares = sumOfSquares.load() + squares;
    samplesMeasured += 2 * (long) frames;
    return 0;
}

void JackTestClient::play (float* left, float* right, unsigned int frames)
{
    if (loop.getNumSamples() == 0)
    {
        // The phase carries over from block to block, so the sine has no jump at a block's edge.
        for (jack_nframes_t i = 0; i < frames; ++i, phase += increment)
            left[i] = right[i] = toneAmplitude * (float) std::sin (phase);

        return;
    }

    const auto* samples = loop.getReadPointer (0);

    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        // Both outputs get the loop's first channel; its other channels are not played.
        left[i] = right[i] = samples[loopPosition];
        loopPosition = (loopPosition + 1) % loop.getNumSamples();
    }
}

void JackTestClient::resetMeasurements()
{
    for (auto& peak : peaks)
        peak = 0.0f;

    sumOfSquares = 0.0;
    samplesMeasured = 0;

    // -1 stands for nothing heard yet, as 0 is a valid arrival frame.
    for (auto& arrival : arrivals)
        arrival = -1;
}

float JackTestClient::getRms() const
{
    const auto count = samplesMeasured.load();
    // The mean is taken over both inputs together: a sine of amplitude 0.5 on each gives about
    // 0.354. Before the first block there is nothing to divide by, and the result is 0.
    return count > 0 ? (float) std::sqrt (sumOfSquares.load() / (double) count) : 0.0f;
}

float JackTestClient::measureRms (int milliseconds)
{
    resetMeasurements();
    // Messages keep being handled while JACK's thread measures, so this has to be called on the
    // message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    return getRms();
}

} // namespace vux::test
