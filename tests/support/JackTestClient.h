#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace vux::test
{

/** A JACK client of the test, under a unique name: it plays a 1 kHz tone of a settable
    amplitude, or a recording over and over, on its two output ports and measures what arrives on its two input ports (the
    largest absolute sample and the RMS since the last reset), so a test can choose it as the
    program's audio device and hear what the program plays.
*/
class JackTestClient
{
public:
    JackTestClient() = default;
    ~JackTestClient();

    /** Connects to the running server; false when there is none. */
    bool open (float toneAmplitudeToPlay = 0.0f);

    /** As open(), playing the first channel of these samples in a loop instead of the tone
        (they should be at the server's rate). */
    bool openPlaying (const juce::AudioBuffer<float>& loopToPlay);

    const juce::String& getName() const noexcept { return name; }

    /** Opens the manager's JACK device on this client, two inputs and two outputs: the
        program's ports are then wired to this client's. The error text, empty on success. */
    juce::String becomeAudioDeviceOf (juce::AudioDeviceManager& manager) const;

    /** The program's port that feeds this client's first input, empty when none does. */
    juce::String getFirstSource() const;

    void resetMeasurements();
    float getPeak (int channel) const  { return peaks[channel].load(); }

    /** The frames the server has run through this client since the last reset: the audio
        server's clock, which a test can wait on where a recording must last a time. */
    long getFramesMeasured() const     { return samplesMeasured.load() / 2; }

    /** The frame, counted from the last reset, at which a sample above a quarter of full
        scale first came in on the channel; -1 while none has. */
    long getArrivalFrame (int channel) const { return arrivals[channel].load(); }

    /** The RMS of both inputs together since the last reset. */
    float getRms() const;

    /** Resets, lets the message loop run for a while, and gives the RMS of that time. */
    float measureRms (int milliseconds = 300);

private:
    bool openClient();
    int process (unsigned int frames);
    void play (float* left, float* right, unsigned int frames);

    jack_client_t* client = nullptr;
    juce::String name;
    jack_port_t* tones[2] {};
    jack_port_t* inputs[2] {};
    float toneAmplitude = 0.0f;
    double phase = 0.0, increment = 0.0;
    juce::AudioBuffer<float> loop;
    int loopPosition = 0;
    std::atomic<float> peaks[2] { { 0.0f }, { 0.0f } };
    std::atomic<double> sumOfSquares { 0.0 };
    std::atomic<long> samplesMeasured { 0 };
    std::atomic<long> arrivals[2] { { -1 }, { -1 } };

    JUCE_DECLARE_NON_COPYABLE (JackTestClient)
};

} // namespace vux::test
