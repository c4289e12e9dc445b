/*
 * Registers itself with the audio device manager while active, writes silence to the outputs it is
 * handed and counts the blocks.
 */
#include "engine/BackgroundRackspace.h"

namespace vux
{

BackgroundRackspace::BackgroundRackspace (juce::AudioDeviceManager& deviceManager)
    : manager (deviceManager)
{
}

BackgroundRackspace::~BackgroundRackspace()
{
    // Unregister before the members go, or the device could still call into a destroyed object.
    deactivate (true, true);
}

void BackgroundRackspace::activate()
{
    if (! active)
        manager.addAudioCallback (this);

    active = true;
}

void BackgroundRackspace::deactivate (bool, bool)
{
    if (active)
        manager.removeAudioCallback (this);

    active = false;
}

void BackgroundRackspace::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                            float* const* outputChannelData, int numOutputChannels,
                                                            int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // The device may pass null for a channel; the others need clearing because their contents are
    // not guaranteed silent.
    for (int channel = 0; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    // Relaxed order suffices: the counter publishes no other data.
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
}

} // namespace vux
