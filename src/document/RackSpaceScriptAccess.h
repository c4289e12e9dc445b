#pragma once

#include "script/runtime/ScriptRackSpace.h"

namespace vux
{

class RackSpace;

/** What the script's built-in functions reach of one rackspace: its graph, bypass, the
    audio blocks, replacing a block and its variations, each handed on to the rackspace.
    Scripts tell rackspaces apart by this object, which lives as long as its rackspace. */
class RackSpaceScriptAccess final : public ScriptRackSpace
{
public:
    explicit RackSpaceScriptAccess (RackSpace& owner) noexcept : rackSpace (owner) {}

    AudioProcessorGraph& getScriptGraph() const noexcept override;
    void setNodeBypassed (juce::uint32 nodeId, bool bypassed) override;
    juce::uint32 getAudioInputNodeId() const noexcept override;
    juce::uint32 getAudioOutputNodeId() const noexcept override;
    bool replaceNode (juce::uint32 nodeId, const PluginDescription& description) override;
    int getCurrentVariation() const noexcept override;
    void selectVariationForScript (int index) override;
    bool isInSetlistMode() const noexcept override;

private:
    RackSpace& rackSpace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceScriptAccess)
};

} // namespace vux
