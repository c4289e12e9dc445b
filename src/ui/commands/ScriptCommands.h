#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;
class RackSpaceManager;
class ScriptEditorWindow;
struct CommandContext;

/** The script logger, the current rackspace's script editor, its helper and its script
    files. */
namespace ScriptCommands
{
    bool perform (juce::CommandID id, const CommandContext& context, MainWindow& window);
}

/** The first top-level window that is the script editor of the current rackspace, or null.
    Creates, shows and focuses nothing. */
ScriptEditorWindow* findCurrentScriptEditorWindow (const RackSpaceManager& show);

} // namespace vux
