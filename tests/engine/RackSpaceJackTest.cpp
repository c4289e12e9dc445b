// End to end against a real JACK server: a tone that a JACK client of the test plays into
// the program's JACK inputs comes back from the program's JACK outputs through a rackspace
// whose gain block is at +6 dB, at that level; deactivating fades it out and removes the
// player. The test's client has a unique name and is chosen as the program's audio device,
// so the program's ports are wired to it and to nothing another test owns. The server is
// the one the test run shares, or one of the test's own when none runs.
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cmath>

namespace vux
{
namespace
{
using test::dispatchUntil;

constexpr float toneAmplitude = 0.25f;

/** A JACK client that plays a 1 kHz tone on one port and keeps the largest absolute sample
    that arrived on each of its two input ports since the last reset. */
class ToneClient
{
public:
    bool open()
    {
        const auto clientName = "vuxtest-tone-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        jack_status_t status {};
        client = jack_client_open (clientName.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

        if (client == nullptr)
            return false;

        name = jack_get_client_name (client);
        for (int ch = 0; ch < 2; ++ch)
            tones[ch] = jack_port_register (client, ("tone_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

        for (int ch = 0; ch < 2; ++ch)
            inputs[ch] = jack_port_register (client, ("in_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        increment = juce::MathConstants<double>::twoPi * 1000.0 / jack_get_sample_rate (client);
        jack_set_process_callback (client, [] (jack_nframes_t frames, void* self) { return static_cast<ToneClient*> (self)->process (frames); }, this);
        return jack_activate (client) == 0;
    }

    ~ToneClient()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    const juce::String& getName() const noexcept { return name; }

    void resetPeaks()               { for (auto& p : peaks) p = 0.0f; }
    float getPeak (int ch) const    { return peaks[ch].load(); }

private:
    int process (jack_nframes_t frames)
    {
        auto* left = static_cast<float*> (jack_port_get_buffer (tones[0], frames));
        auto* right = static_cast<float*> (jack_port_get_buffer (tones[1], frames));

        for (jack_nframes_t i = 0; i < frames; ++i, phase += increment)
            left[i] = right[i] = toneAmplitude * (float) std::sin (phase);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[ch], frames));
            auto peak = peaks[ch].load();

            for (jack_nframes_t i = 0; i < frames; ++i)
                peak = std::max (peak, std::abs (in[i]));

            peaks[ch] = peak;
        }

        return 0;
    }

    jack_client_t* client = nullptr;
    juce::String name;
    jack_port_t* tones[2] {};
    jack_port_t* inputs[2] {};
    double phase = 0.0, increment = 0.0;
    std::atomic<float> peaks[2] { { 0.0f }, { 0.0f } };
};

/** Measures the loudest sample of the next quarter second or so. */
std::pair<float, float> measure (ToneClient& client)
{
    client.resetPeaks();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    return { client.getPeak (0), client.getPeak (1) };
}

TEST (RackSpaceOnJack, AToneComesBackThroughTheGainBlockAtItsLevel)
{
    // The test's client comes first: the program takes it as its audio device.
    test::PrivateJackServer ownServer;
    ToneClient client;

    if (! client.open())
    {
        ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
        ASSERT_TRUE (client.open());
    }

    RackSpaceManager::createInstance();
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    deviceManager.getAvailableDeviceTypes(); // makes the device types
    deviceManager.setCurrentAudioDeviceType ("JACK", true);
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    ASSERT_NE (type, nullptr);
    type->scanForDevices();

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = client.getName();
    setup.inputDeviceName = client.getName();
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_EQ (deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_NE (deviceManager.getCurrentAudioDevice(), nullptr);

    auto rackSpace = std::make_unique<RackSpace> ("Through");
    rackSpace->maxDeactivationTime = 0.3f;
    auto& graph = rackSpace->getGraph();
    auto gainOwner = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo);
    gainOwner->setParameterValue (GainControlAudioProcessor::gainParameter, 1.0f);
    const auto gainId = rackSpace->addNode (std::move (gainOwner))->nodeId;

    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_TRUE (graph.addConnection (rackSpace->getAudioInputNodeId(), ch, gainId, ch));
        ASSERT_TRUE (graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch));
    }

    graph.buildRenderingSequence();

    EXPECT_LT (measure (client).first, 1.0e-6f) << "nothing is heard before the rackspace is active";

    rackSpace->activate();
    const auto expected = toneAmplitude * GainLaw::maxGain;
    ASSERT_TRUE (dispatchUntil ([&] { return measure (client).first > expected * 0.95f; }));

    const auto [left, right] = measure (client);
    EXPECT_NEAR (left, expected, expected * 0.02f);
    EXPECT_NEAR (right, expected, expected * 0.02f);

    rackSpace->deactivate (false, false);
    ASSERT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }));
    EXPECT_LT (measure (client).first, 1.0e-6f) << "faded out and removed";

    rackSpace.reset();
    deviceManager.closeAudioDevice();
}

} // namespace
} // namespace vux
