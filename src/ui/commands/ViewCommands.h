#pragma once

#include "midi/MIDIControlListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;
struct CommandContext;
struct ProgramServices;

/** The views (front panel, wiring, full screen, widget editing), copy and paste of widgets,
    and the about box, scripting options, MIDI monitor, rig manager, MIDI assignment list
    and latency tester. */
namespace ViewCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, MainWindow& window);

    /** The rows of the MIDI assignment list: the global commands, the active rackspace's
        widgets, then the global rackspace's widgets when there is one. */
    juce::Array<MIDIControlListener::AssignmentRow> collectAssignmentRows (const ProgramServices& services);
}

} // namespace vux
