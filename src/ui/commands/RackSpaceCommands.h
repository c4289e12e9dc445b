#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpaceManager;
struct CommandContext;
struct ProgramServices;

/** New, deleted, duplicated and inspected rackspaces and variations, the quick jump, and
    dropping the song-part values that sit on the current variation. */
namespace RackSpaceCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services);

    /** Makes a copy of the show's active rackspace with the next free program key and switches to
        it; -1 when there was nothing to copy or a copy is already being made. */
    int duplicateRackSpace (RackSpaceManager& show);

    /** How long the duplicate keeps trying to switch to the copy while other switches run. */
    constexpr int switchRetryMilliseconds = 5000;
}

} // namespace vux
