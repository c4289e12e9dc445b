#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpaceManager;
class Setlist;
struct CommandContext;
struct ProgramServices;

/** Sorting, renumbering and clearing the program-change assignments of the active setlist's
    song parts and of the show's rackspace variations. */
namespace ProgramChangeCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services);

    /** The sorts, without their windows and notifications. */
    void sortSongsByProgramChange (Setlist& setlist);
    void sortSongsByName (Setlist& setlist);
    void sortRackSpacesByProgramChange (RackSpaceManager& show);
    void sortRackSpacesByName (RackSpaceManager& show);
}

} // namespace vux
