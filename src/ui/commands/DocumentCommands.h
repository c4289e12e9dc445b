#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;
class RackSpaceManager;
struct CommandContext;

/** Open, save, save as (also in the older format), import and export of rackspaces, a new
    show, and a new instance. */
namespace DocumentCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, MainWindow& window);

    /** Saves every rackspace of the show as "<safe name>.rackspace" (SafeFileName) in the folder; a rackspace that is not
        saved (the overwrite declined, or writing failed) is reported and the rest go on. */
    void exportAllRackSpaces (RackSpaceManager& show, const juce::File& folder);
}

} // namespace vux
