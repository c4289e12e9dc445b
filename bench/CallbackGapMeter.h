#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

namespace vux::bench
{

/** A device callback that renders nothing and keeps the largest time between two of its calls
    since it was last cleared: it tells a late audio thread from a slow message thread. It also
    keeps the start times of its recent calls, so that a block can be placed among the device's
    blocks afterwards (was it the first to start after a given moment, or a later one?). */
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

        if (const auto last = lastCall.exchange (now); last > 0.0)
        {
            if (now - last > largestGap.load())
                largestGap = now - last;

            if (now - last > lateAfter.load())
                lateCalls.fetch_add (1);
        }

        const auto index = callCount.load (std::memory_order_relaxed);
        recentCalls[index % recentCalls.size()].store (now, std::memory_order_relaxed);
        callCount.store (index + 1, std::memory_order_release);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { clear(); }
    void audioDeviceStopped() override {}

    void clear() noexcept
    {
        lastCall = 0.0;
        largestGap = 0.0;
        lateCalls = 0;
    }

    double getLargestGapMs() const noexcept { return largestGap.load(); }

    /** Calls that came more than this long after the one before count as late. */
    void setLateAfterMs (double gap) noexcept { lateAfter = gap; }
    int getNumLateCalls() const noexcept { return lateCalls.load(); }

    /** The start of the first call after the given time (same clock as
        Time::getMillisecondCounterHiRes), among the calls of the last second or so; 0 when none
        is known. */
    double getFirstCallAfter (double time) const noexcept
    {
        const auto count = callCount.load (std::memory_order_acquire);
        auto first = 0.0;

        for (auto i = count; i > 0 && count - i < recentCalls.size(); --i)
        {
            const auto start = recentCalls[(i - 1) % recentCalls.size()].load (std::memory_order_relaxed);

            if (start <= time)
                break;

            first = start;
        }

        return first;
    }

private:
    std::atomic<double> lastCall { 0.0 }, largestGap { 0.0 }, lateAfter { 1.0e9 };
    std::atomic<int> lateCalls { 0 };
    std::array<std::atomic<double>, 256> recentCalls {};
    std::atomic<size_t> callCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackGapMeter)
};

} // namespace vux::bench
