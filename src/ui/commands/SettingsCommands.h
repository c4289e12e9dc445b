#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;

/** The preferences dialog, opened on one of its pages. */
namespace SettingsCommands
{
    bool perform (juce::CommandID id, MainWindow& window);

    /** The page a command opens, or -1 for another command. */
    int getPageFor (juce::CommandID id);
}

} // namespace vux
