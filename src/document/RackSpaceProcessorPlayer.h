#pragma once

#include "document/RackSpace.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace vux
{

/** The audio device callback that plays a rackspace's graph.

    It is prepared once, for the device that is open when the rackspace is built; registering
    it with a device later (which is all activation does) prepares nothing again, so switching
    to a rackspace never interrupts its plug-ins. A rackspace built while no device was open
    is prepared the first time a device starts it.
*/
class RackSpace::RackSpaceProcessorPlayer : public juce::AudioProcessorPlayer
{
public:
    explicit RackSpaceProcessorPlayer (RackSpaceGraph& graph);
    ~RackSpaceProcessorPlayer() override;

    /** Takes the device's sample rate, block size and channels; the only preparation. */
    void prepareForDevice (juce::AudioIODevice* device);
    bool isPreparedForDevice() const noexcept { return prepared; }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;

    /** Resets every node's processor; releases nothing. */
    void audioDeviceStopped() override;

private:
    RackSpaceGraph& graph;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceProcessorPlayer)
};

} // namespace vux
