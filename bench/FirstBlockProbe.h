#pragma once

#include "app/Globals.h"
#include "internal/audio/GainControlAudioProcessor.h"

#include <atomic>

namespace vux::bench
{

/** A stereo gain block that notes the time of the first block it renders after being armed
    (its time set back to 0). */
class FirstBlockProbe final : public GainControlAudioProcessor
{
public:
    FirstBlockProbe() : GainControlAudioProcessor (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()) {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        GainControlAudioProcessor::processBlock (buffer, midi);
        double expected = 0.0;
        firstBlockTime.compare_exchange_strong (expected, juce::Time::getMillisecondCounterHiRes());
    }

    std::atomic<double> firstBlockTime { 0.0 };
};

} // namespace vux::bench
