/*
 * Times a pulse from the device's outputs back to its first input, and converts the latencies a
 * device reports from samples to milliseconds. The message thread resets the shared atomics and
 * only then attaches the callback; the audio thread fills them in, with zero meaning not yet sent
 * or not yet heard. When the timer fires, the callback is detached before the result is read and
 * handed to onResult.
 */
#include "ui/tools/LatencyMeter.h"

#include <cmath>

namespace vux
{

namespace
{
double roundToTenth (double value)
{
    return std::floor (value * 10.0 + 0.5) / 10.0;
}
} // namespace

LatencyMeter::LatencyMeter (juce::AudioDeviceManager& deviceManager) : manager (deviceManager) {}

LatencyMeter::~LatencyMeter()
{
    stopTimer();

    if (attached)
        manager.removeAudioCallback (this);
}

void LatencyMeter::start()
{
    stopTimer();

    // A callback still attached would write into the values reset below, so it goes first.
    if (attached)
        manager.removeAudioCallback (this);

    attached = false;
    pulseTime = 0.0;
    // Started before the device is looked at, so onResult also follows, with 0, when there is no
    // usable device.
    startTimer (timeout);
    measuredLatency = 0.0;

    if (auto* device = manager.getCurrentAudioDevice())
    {
        const auto rate = device->getCurrentSampleRate();
        sampleRate = rate;

        if (rate > 0.0)
        {
            bufferDuration = device->getCurrentBufferSizeSamples() / (rate / 1000.0);
            manager.addAudioCallback (this);
            attached = true;
        }
    }
}

void LatencyMeter::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                     int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    if (numInputs <= 0 || numOutputs <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    if (pulseTime.load() == 0.0)
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::add (outputs[channel], 0.75f, numSamples);

        pulseTime = juce::Time::getMillisecondCounterHiRes();
    }
    else if (measuredLatency.load() == 0.0 && numSamples > 0 && inputs[0] != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (inputs[0][i] > 0.5f)
            {
                // For example, with a 5 ms block of 240 samples, a hit at sample 120 gives 2.5 ms,
                // plus 20 ms if this callback began 20 ms after the pulse was stamped: 22.5 ms.
                measuredLatency = (double) i / numSamples * bufferDuration.load() + (now - pulseTime.load());
                break;
            }
        }
    }
}

void LatencyMeter::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void LatencyMeter::audioDeviceStopped()
{
    sampleRate = 0.0;
}

void LatencyMeter::timerCallback()
{
    stopTimer();

    // Removing the callback waits for the device's callback lock: the last write is done.
    if (attached)
        manager.removeAudioCallback (this);

    attached = false;
    pulseTime = 0.0;

    // A copy is called, so the handler can replace onResult or call start() again from inside.
    if (auto result = onResult)
        result ((float) measuredLatency.load());
}

//==============================================================================
double getReportedLatency (int latencyInSamples, int bufferSize, double sampleRate, bool excludeBuffer)
{
    if (sampleRate <= 0.0)
        return 0.0;

    auto latency = latencyInSamples / (sampleRate / 1000.0);

    // The buffer's share is rounded by itself first: 100 samples at 48000 Hz are 2.083 ms, a
    // 256-sample buffer adds 5.3, and 7.383 becomes 7.4.
    if (! excludeBuffer)
        latency += std::floor (bufferSize / sampleRate * 1000.0 * 10.0 + 0.5) / 10.0;

    return roundToTenth (latency);
}

double getReportedInputLatency (juce::AudioIODevice* device, bool excludeBuffer)
{
    if (device == nullptr)
        return 0.0;

    return getReportedLatency (device->getInputLatencyInSamples(), device->getCurrentBufferSizeSamples(),
                               device->getCurrentSampleRate(), excludeBuffer);
}

double getReportedOutputLatency (juce::AudioIODevice* device, bool excludeBuffer)
{
    if (device == nullptr)
        return 0.0;

    return getReportedLatency (device->getOutputLatencyInSamples(), device->getCurrentBufferSizeSamples(),
                               device->getCurrentSampleRate(), excludeBuffer);
}

} // namespace vux
