#pragma once

#include "engine/AudioProcessorGraph.h"
#include "plugins/PluginDescription.h"

namespace vux
{

/** What the script's built-in functions ask of the rackspace a script runs in: its blocks,
    their bypass, the audio blocks that cannot be bypassed, replacing a block, and its
    variations. The rackspace implements it, so that the script library never reaches up
    into the document. Message thread, except the audio block ids, which never change.
*/
class ScriptRackSpace
{
public:
    virtual ~ScriptRackSpace() = default;

    /** The graph that holds the rackspace's blocks. */
    virtual AudioProcessorGraph& getScriptGraph() const noexcept = 0;

    virtual void setNodeBypassed (juce::uint32 nodeId, bool bypassed) = 0;
    virtual juce::uint32 getAudioInputNodeId() const noexcept = 0;
    virtual juce::uint32 getAudioOutputNodeId() const noexcept = 0;

    /** Replaces the block by a new plug-in of the description; false when it cannot be made. */
    virtual bool replaceNode (juce::uint32 nodeId, const PluginDescription& description) = 0;

    virtual int getCurrentVariation() const noexcept = 0;

    /** Selects the variation as a user's choice would, keeping the old one's values. */
    virtual void selectVariationForScript (int index) = 0;

    /** The program the rackspace plays in shows its setlists. Any thread. */
    virtual bool isInSetlistMode() const noexcept = 0;
};

} // namespace vux
