#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

struct CommandContext;
struct ProgramServices;

/** New, duplicate, remove and lock songs, their property dialogs, new and removed song
    parts, pushing a part's values into its rackspace, and moving every part on one
    rackspace variation to another. */
namespace SongCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services);

    /** The question of the bulk reset, from the names of the old and the new pair. */
    juce::String makeBulkResetQuestion (const juce::String& oldRackSpace, const juce::String& oldVariation,
                                        const juce::String& newRackSpace, const juce::String& newVariation);
}

} // namespace vux
