#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

namespace vux
{

/** The always-active rackspace that drives the transport, the metronome and the recorder.

    Stand-in: only its player exists so far. While active it is registered with the audio
    device, writes silence and counts the blocks the device asked for, so the program keeps
    its audio callback running and its ports connected.
*/
class BackgroundRackspace : private juce::AudioIODeviceCallback
{
public:
    explicit BackgroundRackspace (juce::AudioDeviceManager& deviceManager);
    ~BackgroundRackspace() override;

    /** Registers the player with the audio device. */
    void activate();

    /** Removes the player from the audio device; a background rackspace never fades, so
        both arguments only keep the call the same as for every rackspace.
    */
    void deactivate (bool immediately, bool stopScript);

    bool isActive() const noexcept                 { return active; }

    /** Blocks the device has asked for since construction. Any thread. */
    juce::int64 getNumBlocksProcessed() const noexcept { return blocksProcessed.load(); }

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    juce::AudioDeviceManager& manager;
    bool active = false;
    std::atomic<juce::int64> blocksProcessed { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};

} // namespace vux
