#pragma once

#include "engine/AudioProcessorGraph.h"

namespace vux
{

/** What the rooms below the user interface ask of the blocks' editor windows: a script opens
    and closes a block's window. The user interface implements it and registers its windows
    while the program runs; while none are registered, nothing opens and nothing is closed.
    Message thread.
*/
class PluginEditorWindows
{
public:
    using Node = AudioProcessorGraph::Node;

    virtual ~PluginEditorWindows() = default;

    /** Opens the block's own editor (or its generic one) and brings it to the front. */
    virtual void showEditorFor (Node& node) = 0;

    /** Deletes the newest window of the block. */
    virtual void closeLatestWindowFor (const Node& node) = 0;

    /** Deletes every window of the block. */
    virtual void closeWindowsFor (const Node& node) = 0;

    /** The registered windows, or null. */
    static PluginEditorWindows* getRegistered() noexcept;

    /** Registers the windows (null takes them away); the caller keeps them alive meanwhile. */
    static void setRegistered (PluginEditorWindows* windows) noexcept;
};

} // namespace vux
