#pragma once

#include "engine/AudioProcessorGraph.h"

#include <cstdint>

namespace vux
{

/** What a script's block variable holds (MidiInBlock, MidiOutBlock, PluginBlock, Block): the
    block's node in its rackspace's graph.

    The host makes one from the node when it binds a variable, and every built-in function
    reads its block argument back as one, so what is stored and what is read are the same
    thing whatever kind of block it is. Besides a node a handle can say "no block" (a
    MidiInBlock variable that names another kind of block) and "missing": a declared block the
    rackspace lacks or keeps from scripts leaves its variable unwritten, and the script's
    memory is filled with all bits set.

    The 8-byte value in the script's memory is only made and read here. */
class ScriptBlockHandle
{
public:
    using Node = AudioProcessorGraph::Node;

    /** No block. */
    ScriptBlockHandle() noexcept = default;

    /** The block whose node this is. */
    explicit ScriptBlockHandle (Node& blockNode) noexcept : node (&blockNode) {}

    /** The handle a script value holds. */
    static ScriptBlockHandle fromScriptValue (void* value) noexcept;

    /** The value a script variable holds for the handle. */
    void* toScriptValue() const noexcept { return node; }

    bool isEmpty() const noexcept   { return node == nullptr; }
    bool isMissing() const noexcept { return node == missingNode(); }

    /** The block's node, or null for no block. A missing block ends the running callback with
        the error the built-in functions give for it. */
    Node* getNode() const;

    /** The block's plug-in, whatever its kind; null for no block. Throws as getNode(). */
    juce::AudioProcessor* getPlugin() const;

    /** The block's plug-in when it is a BlockType (a MIDI In or MIDI Out block, say); null for
        no block and for a block of another kind. Throws as getNode(). */
    template <typename BlockType>
    BlockType* getBlock() const
    {
        return dynamic_cast<BlockType*> (getPlugin());
    }

    bool operator== (const ScriptBlockHandle& other) const noexcept { return node == other.node; }
    bool operator!= (const ScriptBlockHandle& other) const noexcept { return node != other.node; }

private:
    static Node* missingNode() noexcept { return reinterpret_cast<Node*> (~std::uintptr_t (0)); }

    Node* node = nullptr;
};

} // namespace vux
