// The metronome heard on a real JACK server: jack_rec records the program's first output
// while the transport runs at 120 bpm in 4/4: clicks half a second apart (within a block),
// every fourth one louder, and nothing once the transport stops. A JACK client of the test,
// under a unique name, is the program's audio device, so the program's ports are found by
// what is connected to it.
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "engine/BackgroundRackspace.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

namespace vux
{
namespace
{
/** Two input and two silent output ports for the program to connect to. */
class AnchorClient
{
public:
    bool open()
    {
        const auto wanted = "vuxtest-anchor-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
        jack_status_t status {};
        client = jack_client_open (wanted.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

        if (client == nullptr)
            return false;

        name = jack_get_client_name (client);

        for (int ch = 0; ch < 2; ++ch)
        {
            outputs[ch] = jack_port_register (client, ("out_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            inputs[ch] = jack_port_register (client, ("in_" + juce::String (ch + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }

        jack_set_process_callback (client, [] (jack_nframes_t frames, void* self)
        {
            for (auto* port : static_cast<AnchorClient*> (self)->outputs)
                std::fill_n (static_cast<float*> (jack_port_get_buffer (port, frames)), frames, 0.0f);

            return 0;
        }, this);

        return jack_activate (client) == 0;
    }

    ~AnchorClient()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    const juce::String& getName() const noexcept { return name; }

    /** The program's port that feeds this client's first input. */
    juce::String getFirstSource() const
    {
        juce::String source;

        if (const char** connections = jack_port_get_all_connections (client, inputs[0]))
        {
            source = connections[0];
            jack_free (connections);
        }

        return source;
    }

private:
    jack_client_t* client = nullptr;
    juce::String name;
    jack_port_t* inputs[2] {};
    jack_port_t* outputs[2] {};
};

/** Records a port with jack_rec for a number of seconds; the samples, or none on failure. */
juce::AudioBuffer<float> record (const juce::String& port, int seconds, const std::function<void()>& whileRecording)
{
    juce::TemporaryFile file (".wav");
    juce::ChildProcess jackRec;

    if (! jackRec.start (juce::StringArray { "jack_rec", "-f", file.getFile().getFullPathName(), "-d", juce::String (seconds), "-b", "16", port }))
        return {};

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // connected and writing
    whileRecording();
    test::dispatchUntil ([&] { return ! jackRec.isRunning(); }, (seconds + 10) * 1000);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.getFile().createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    return samples;
}

struct Click
{
    int start;
    float peak;
};

/** Where sound starts after at least 50 ms of silence, and how loud it gets in 100 ms. */
std::vector<Click> findClicks (const juce::AudioBuffer<float>& samples, double rate)
{
    std::vector<Click> clicks;
    const auto* data = samples.getReadPointer (0);
    const auto quietNeeded = (int) (0.05 * rate);
    int quiet = quietNeeded;

    for (int i = 0; i < samples.getNumSamples(); ++i)
    {
        if (std::abs (data[i]) < 0.01f)
        {
            ++quiet;
            continue;
        }

        if (quiet >= quietNeeded)
            clicks.push_back ({ i, samples.getMagnitude (0, i, juce::jmin ((int) (0.1 * rate), samples.getNumSamples() - i)) });

        quiet = 0;
    }

    return clicks;
}

TEST (MetronomeOnJack, ClicksComeHalfASecondApartAt120WithEveryFourthLouderAndStopWithTheTransport)
{
    test::PrivateJackServer ownServer;
    AnchorClient anchor;

    if (! anchor.open())
    {
        ASSERT_TRUE (ownServer.start()) << ownServer.getStartFailure();
        ASSERT_TRUE (anchor.open());
    }

    auto& manager = RackSpaceManager::createInstance();
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    deviceManager.getAvailableDeviceTypes();
    deviceManager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_NE (deviceManager.getCurrentDeviceTypeObject(), nullptr);
    deviceManager.getCurrentDeviceTypeObject()->scanForDevices();

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = anchor.getName();
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_EQ (deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    auto* device = deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto rate = device->getCurrentSampleRate();
    const auto blockSize = device->getCurrentBufferSizeSamples();

    manager.recreateBackgroundRackspace();
    manager.setTempo (120.0);
    manager.setMetronomeActive (true);

    const auto port = anchor.getFirstSource();
    ASSERT_TRUE (port.endsWith (":out_1")) << port;

    const auto playing = record (port, 4, [&] { manager.applyPlayheadState (true); });
    ASSERT_GT (playing.getNumSamples(), (int) (3.5 * rate)) << "jack_rec recorded nothing";
    const auto clicks = findClicks (playing, rate);
    ASSERT_GE (clicks.size(), 7u);

    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR (clicks[i].start - clicks[i - 1].start, rate / 2.0, blockSize) << "click " << i;

    for (size_t i = 0; i < clicks.size(); ++i)
    {
        SCOPED_TRACE ("click " + juce::String ((int) i));
        const auto accent = i % 4 == 0;
        EXPECT_EQ (clicks[i].peak > 0.45f, accent) << clicks[i].peak;
        EXPECT_GT (clicks[i].peak, 0.15f);
    }

    const auto stopped = record (port, 2, [&] { manager.applyPlayheadState (false); });
    ASSERT_GT (stopped.getNumSamples(), (int) rate);
    const auto afterStop = (int) (0.6 * rate); // the stop comes 0.3 s into the recording
    EXPECT_LT (stopped.getMagnitude (0, afterStop, stopped.getNumSamples() - afterStop), 1.0e-4f) << "silent once stopped";

    manager.setMetronomeActive (false);
    deviceManager.closeAudioDevice();
}

} // namespace
} // namespace vux
