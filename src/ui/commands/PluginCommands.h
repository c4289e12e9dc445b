#pragma once

#include "plugins/QuickPluginSelector.h"

namespace vux
{

class MainWindow;
struct CommandContext;
struct ProgramServices;

/** The plug-in manager window and the quick plug-in finder. */
namespace PluginCommands
{
    bool perform (juce::CommandID id, const CommandContext& context, MainWindow& window);

    /** The finder's entries: the known plug-ins that may be offered (enabled, and the first
        known plug-in of their file enabled too), in list order, as "name (format category)"
        with their list position; then every built-in block as "name - format" with its
        position minus 100000. */
    juce::Array<QuickPluginSelector::Entry> makeQuickPluginEntries (const ProgramServices& services);

    /** Inserts an entry of the finder into the current rackspace, with a stereo gain control
        after it when asked. */
    void insertEntry (const ProgramServices& services, const QuickPluginSelector::Entry& entry, bool addGainControl);

    /** How built-in blocks are told apart from known plug-ins in the finder's entries. */
    constexpr int builtInIndexOffset = 100000;
}

} // namespace vux
