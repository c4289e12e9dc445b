#pragma once

#include "script/library/ScriptArguments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace vux
{

/** What a block argument of a built-in function refers to. A block variable holds the handle of
    its node in the rackspace's graph: 0 when it names no block, all bits set when the block it
    names is missing or not enabled for scripts. */
namespace ScriptBlockHandles
{
    /** The node's processor when it is a BlockType, else null (no block, or another kind). Ends
        the running callback when the handle marks a missing or disabled block. */
    template <typename BlockType>
    BlockType* getBlockFromHandle (void* handle)
    {
        if (reinterpret_cast<std::uintptr_t> (handle) == ~std::uintptr_t (0))
            ScriptArguments::fail ("Attempt to access plugin that is either missing or not enabled for VXScript");

        if (handle == nullptr)
            return nullptr;

        return dynamic_cast<BlockType*> (static_cast<juce::AudioProcessorGraph::Node*> (handle)->getProcessor());
    }

    /** Pops a block argument and resolves it. */
    template <typename BlockType>
    BlockType* popBlock (RuntimeEngine& engine)
    {
        return getBlockFromHandle<BlockType> (engine.popReference());
    }
} // namespace ScriptBlockHandles

} // namespace vux
