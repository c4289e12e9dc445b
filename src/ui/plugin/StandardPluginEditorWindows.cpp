/*
 * Passes requests about a block's editor to PluginWindow, using the node's address as the key;
 * showing raises the window found and does nothing when there is none.
 */
#include "ui/plugin/StandardPluginEditorWindows.h"

#include "ui/plugin/PluginWindow.h"

namespace vux
{

void StandardPluginEditorWindows::showEditorFor (Node& node)
{
    if (auto* window = PluginWindow::getWindowFor (&node, PluginWindow::normal))
        window->toFront (true);
}

void StandardPluginEditorWindows::closeLatestWindowFor (const Node& node)
{
    PluginWindow::closeLatestWindowFor (&node);
}

void StandardPluginEditorWindows::closeWindowsFor (const Node& node)
{
    PluginWindow::closeWindowsFor (&node);
}

} // namespace vux
