#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace vux::bench
{

/** A device callback that renders nothing and keeps the largest time between two of its calls
    since it was last cleared: it tells a late audio thread from a slow message thread. */
class CallbackGapMeter final : public juce::AudioIODeviceCallback
{
public:
    CallbackGapMeter() = default;

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (const auto last = lastCall.exchange (now); last > 0.0 && now - last > largestGap.load())
            largestGap = now - last;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { clear(); }
    void audioDeviceStopped() override {}

    void clear() noexcept
    {
        lastCall = 0.0;
        largestGap = 0.0;
    }

    double getLargestGapMs() const noexcept { return largestGap.load(); }

private:
    std::atomic<double> lastCall { 0.0 }, largestGap { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackGapMeter)
};

} // namespace vux::bench
