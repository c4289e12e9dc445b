#pragma once

#include "engine/AudioProcessorGraph.h"
#include "script/library/ScriptArguments.h"

namespace vux::BlockHandle
{

/** A Block argument: the block's graph node, or null when the variable holds no block. A
    block that is missing or not enabled for scripting (all bits set) ends the run. */
inline AudioProcessorGraph::Node* popNode (RuntimeEngine& engine)
{
    auto* handle = engine.popReference();

    if (ScriptArguments::isMissingReference (handle))
        ScriptArguments::fail ("Attempt to access plugin that is either missing or not enabled for VXScript");

    return static_cast<AudioProcessorGraph::Node*> (handle);
}

/** The block's plug-in, whatever its kind; null for no block. */
inline juce::AudioProcessor* getPluginFromHandle (const AudioProcessorGraph::Node* node) noexcept
{
    return node != nullptr ? node->getProcessor() : nullptr;
}

} // namespace vux::BlockHandle
