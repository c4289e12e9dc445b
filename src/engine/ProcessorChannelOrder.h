#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vux
{

/** How a processor's channels are numbered for its connections where that is not the order of
    its buses: a plug-in format may hand a plug-in's buses over in another order than the
    plug-in declares them, and the blocks wired to it, like any other host, number the
    channels as the plug-in declares them.

    The room that hosts plug-ins registers the answer; without one, and for every processor it
    knows nothing special of, a processor's channels are numbered in the order of its buses.
    Message thread.
*/
class ProcessorChannelOrder
{
public:
    virtual ~ProcessorChannelOrder() = default;

    /** The processor's buses on one side in the order their channels are numbered: for each
        place, the processor's own index of the bus there. Empty when that is the processor's
        own order. */
    virtual std::vector<int> getBusOrder (const juce::AudioProcessor& processor, bool isInput) = 0;

    /** The one in use, or null; the registering room keeps it alive while it is registered. */
    static void setRegistered (ProcessorChannelOrder* order) noexcept;

    /** Takes this one back when it is the one in use. */
    static void unregister (const ProcessorChannelOrder* order) noexcept;

    /** For each of the processor's channels on the side, in its own order, the number its
        connections know it by. */
    static std::vector<int> getWiredChannels (const juce::AudioProcessor& processor, bool isInput);
};

} // namespace vux
