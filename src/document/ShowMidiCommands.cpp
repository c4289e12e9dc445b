/*
 * Passes MIDI requests on to the show, which holds the state they act on; this class keeps only a
 * reference to it. A variation can be chosen only while there is a current rackspace.
 */
#include "document/ShowMidiCommands.h"

#include "document/RackSpace.h"
#include "document/RackSpaceManager.h"

namespace vux
{

ShowMidiCommands::ShowMidiCommands (RackSpaceManager& showToServe) : show (showToServe)
{
}

void ShowMidiCommands::setBankMSB (int value) noexcept
{
    show.setBankMSB (value);
}

void ShowMidiCommands::setBankLSB (int value) noexcept
{
    show.setBankLSB (value);
}

bool ShowMidiCommands::switchByProgramChange (int program)
{
    return show.switchByProgramChange (program);
}

bool ShowMidiCommands::hasCurrentRackSpace() const
{
    return show.getCurrentRackSpace (false) != nullptr;
}

void ShowMidiCommands::togglePlayhead()
{
    show.enablePlayhead (! show.isPlayheadEnabled(), false);
}

void ShowMidiCommands::selectVariation (int variation)
{
    if (auto* rackSpace = show.getCurrentRackSpace (false))
        rackSpace->selectVariation (variation, true, false);
}

void ShowMidiCommands::stepVariation (bool down)
{
    down ? show.moveDown() : show.moveUp();
}

void ShowMidiCommands::stepRackSpace (bool next)
{
    // With three rackspaces and index 2 active, next gives 3, which fails the range test below, so
    // stepping stops at the ends instead of wrapping round.
    const auto index = show.getActiveIndex() + (next ? 1 : -1);

    if (juce::isPositiveAndBelow (index, show.getNumRackSpaces()))
        show.switchToRackSpace (index, 0, true);
}

void ShowMidiCommands::panic()
{
    show.panic();
}

} // namespace vux
