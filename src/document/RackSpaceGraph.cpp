#include "document/RackSpaceGraph.h"

#include "document/BackgroundRackspace.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/IOAudioProcessor.h"

namespace vux
{

RackSpace::RackSpaceGraph::RackSpaceGraph (RackSpace& owner) : rackSpace (owner) {}
RackSpace::RackSpaceGraph::~RackSpaceGraph() = default;

void RackSpace::RackSpaceGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Only the show's background rackspace drives the transport, before its blocks render, so
    // that a click started for a beat sounds in this very block.
    if (rackSpace.drivesTransport)
        if (auto* background = dynamic_cast<BackgroundRackspace*> (&rackSpace))
            background->runTransportStep (buffer.getNumSamples());

    AudioProcessorGraph::processBlock (buffer, midi);
}

bool RackSpace::RackSpaceGraph::removeNode (juce::uint32 nodeId)
{
    // Dynamic loading is the show's: a rackspace outside one deletes what it removes.
    auto* manager = rackSpace.getShow();

    if (manager != nullptr && manager->boolSetting ("dynamicLoading", false))
    {
        for (auto i = getNumConnections(); --i >= 0;)
            if (auto* c = getConnection (i); c != nullptr && (c->sourceNodeId == nodeId || c->destNodeId == nodeId))
                removeConnection (i);

        recycleHostedPlugin (nodeId);
    }

    return AudioProcessorGraph::removeNode (nodeId);
}

void RackSpace::RackSpaceGraph::recycleHostedPlugin (juce::uint32 nodeId)
{
    auto* manager = rackSpace.getShow();
    auto* node = getNodeForId (nodeId);

    if (manager == nullptr || node == nullptr)
        return;

    auto* processor = node->getProcessor();

    if (dynamic_cast<juce::AudioPluginInstance*> (processor) == nullptr
        || dynamic_cast<InternalPlugin*> (processor) != nullptr)
        return;

    // The pool keeps the instance alive, so the rendering sequence that still runs it can
    // finish with it; it holds the node too, and hands the instance out again only once no
    // sequence holds that node any more.
    Node::Ptr formerNode (node);
    auto detached = node->detachProcessor();
    manager->recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> (static_cast<juce::AudioPluginInstance*> (detached.release())),
                               formerNode);
}

//==============================================================================
int RackSpace::RackSpaceGraph::countedInputChannel (const Connection& connection) const noexcept
{
    const auto inputId = rackSpace.getAudioInputNodeId();

    if (inputId == 0)
        return -1;

    if (connection.sourceNodeId == inputId)
        return connection.sourceChannelIndex;

    if (connection.destNodeId == inputId)
        return connection.destChannelIndex;

    return -1;
}

void RackSpace::RackSpaceGraph::changeInputCount (const Connection& connection, int delta)
{
    const auto channel = countedInputChannel (connection);

    if (auto* input = rackSpace.getAudioInput(); input != nullptr && channel >= 0)
        input->changeConnectionCount (channel, delta);
}

bool RackSpace::RackSpaceGraph::addConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                               juce::uint32 destNodeId, int destChannelIndex)
{
    if (! AudioProcessorGraph::addConnection (sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex))
        return false;

    changeInputCount ({ sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex }, 1);
    return true;
}

void RackSpace::RackSpaceGraph::removeConnection (int index)
{
    if (auto* connection = getConnection (index))
        changeInputCount (*connection, -1);

    AudioProcessorGraph::removeConnection (index);
}

bool RackSpace::RackSpaceGraph::removeConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                                  juce::uint32 destNodeId, int destChannelIndex)
{
    const Connection wanted { sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex };
    bool removed = false;

    for (auto i = getNumConnections(); --i >= 0;)
    {
        if (auto* c = getConnection (i); c != nullptr && *c == wanted)
        {
            removeConnection (i);
            removed = true;
        }
    }

    return removed;
}

} // namespace vux
