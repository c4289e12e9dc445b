/*
 * Forwards each script request to the one rackspace it was built with. It keeps no state of its
 * own, so an answer is whatever the rackspace reports at the moment of the call.
 */
#include "document/RackSpaceScriptAccess.h"

#include "app/Globals.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"

namespace vux
{

AudioProcessorGraph& RackSpaceScriptAccess::getScriptGraph() const noexcept
{
    return rackSpace.getGraph();
}

void RackSpaceScriptAccess::setNodeBypassed (juce::uint32 nodeId, bool bypassed)
{
    rackSpace.setNodeBypassed (nodeId, bypassed);
}

juce::uint32 RackSpaceScriptAccess::getAudioInputNodeId() const noexcept
{
    return rackSpace.getAudioInputNodeId();
}

juce::uint32 RackSpaceScriptAccess::getAudioOutputNodeId() const noexcept
{
    return rackSpace.getAudioOutputNodeId();
}

bool RackSpaceScriptAccess::replaceNode (juce::uint32 nodeId, const PluginDescription& description)
{
    return rackSpace.replaceNode (nodeId, description);
}

int RackSpaceScriptAccess::getCurrentVariation() const noexcept
{
    return rackSpace.getCurrentVariation();
}

bool RackSpaceScriptAccess::isInSetlistMode() const noexcept
{
    // Unlike the other answers, this one comes from the globals the rackspace refers to, not from
    // the rackspace itself.
    return rackSpace.getGlobals().isSetlistMode();
}

void RackSpaceScriptAccess::selectVariationForScript (int index)
{
    rackSpace.selectVariation (index, true, false);
}

} // namespace vux
