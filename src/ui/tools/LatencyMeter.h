#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace vux
{

/** One round-trip measurement: an extra callback of the audio device that sends one block
    of 0.75 on every output and waits, for at most a second, for the first input sample
    above 0.5 on input 1. The result is the position of that sample within its block plus
    the wall-clock time between the two callbacks.

    The audio thread only reads the clock and two atomics; start and the end of the
    measurement (the timer) run on the message thread.
*/
class LatencyMeter : public juce::AudioIODeviceCallback,
                     private juce::Timer
{
public:
    explicit LatencyMeter (juce::AudioDeviceManager& deviceManager);
    ~LatencyMeter() override;

    /** Begins one measurement; onResult follows a second later with the latency in
        milliseconds, 0 when nothing arrived. */
    void start();

    std::function<void (float)> onResult;

    /** How long one measurement lasts. */
    int timeout = 1000;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    void timerCallback() override;

    juce::AudioDeviceManager& manager;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> bufferDuration { 0.0 };
    std::atomic<double> pulseTime { 0.0 };
    std::atomic<double> measuredLatency { 0.0 };
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyMeter)
};

/** Latency that a device reports, in milliseconds rounded to 0.1; with the buffer's own
    duration (rounded to 0.1) added unless excludeBuffer. 0 without a running device. */
double getReportedLatency (int latencyInSamples, int bufferSize, double sampleRate, bool excludeBuffer);
double getReportedInputLatency (juce::AudioIODevice* device, bool excludeBuffer);
double getReportedOutputLatency (juce::AudioIODevice* device, bool excludeBuffer);

} // namespace vux
