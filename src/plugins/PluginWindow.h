#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A floating window around the editor of a plug-in block.

    A plain window for now: the processor's own editor (or a generic one of its parameters
    when it has none) in a window of its own. The program keeps every open window in one
    list; a window holds its block's node, so the processor it shows stays alive while it is
    open. Message thread only.
*/
class PluginWindow : public juce::DocumentWindow
{
public:
    /** The editor a window shows: the plug-in's own, or a generic one of its parameters. */
    enum WindowType
    {
        normal = 0,
        generic = 1
    };

    ~PluginWindow() override;

    /** The node's open window of that type, or a new one (shown); null for a node without a
        processor. */
    static PluginWindow* getWindowFor (AudioProcessorGraph::Node* node, WindowType type);

    /** Deletes the most recently opened window of the node; false when none is open. */
    static bool closeWindowFor (const AudioProcessorGraph::Node* node);

    /** Deletes every window of the node. */
    static void closeAllWindowsFor (const AudioProcessorGraph::Node* node);

    /** Deletes every open window. */
    static void closeAllWindows();

    static int getNumWindows();

    AudioProcessorGraph::Node* getNode() const noexcept   { return node.get(); }
    WindowType getType() const noexcept                   { return type; }

    void closeButtonPressed() override;

private:
    PluginWindow (AudioProcessorGraph::Node& nodeToShow, WindowType typeToShow);

    static void deleteWindow (PluginWindow* window);

    const AudioProcessorGraph::Node::Ptr node;
    const WindowType type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

} // namespace vux
