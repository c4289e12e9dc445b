#pragma once

#include "document/RackSpace.h"

namespace vux
{

/** The processor graph of a rackspace.

    Beyond the plain graph it counts, in the rackspace's audio input block, the connections
    that leave each input channel (so unused inputs stay silent), and with dynamic loading
    on it hands a removed hosted plug-in to the show's reuse pool instead of destroying it.
*/
class RackSpace::RackSpaceGraph : public AudioProcessorGraph
{
public:
    explicit RackSpaceGraph (RackSpace& owner);
    ~RackSpaceGraph() override;

    RackSpace& getRackSpace() const noexcept { return rackSpace; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessorGraph::processBlock;

    bool removeNode (juce::uint32 nodeId) override;
    bool addConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                        juce::uint32 destNodeId, int destChannelIndex) override;
    void removeConnection (int index) override;
    bool removeConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                           juce::uint32 destNodeId, int destChannelIndex) override;

private:
    /** The input block's channel that a connection uses, or -1. */
    int countedInputChannel (const Connection& connection) const noexcept;
    void changeInputCount (const Connection& connection, int delta);
    void recycleHostedPlugin (juce::uint32 nodeId);

    RackSpace& rackSpace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceGraph)
};

} // namespace vux
