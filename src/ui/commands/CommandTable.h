#pragma once

#include "ui/commands/CommandContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The main window's 83 commands: their ids in the order they are listed and registered,
    their menu texts, descriptions, default keys, and the rule that says when each is enabled.
*/
class CommandTable
{
public:
    /** The ids in registration order (which is also the order in which a key press looks for
        an enabled command). */
    static const juce::Array<juce::CommandID>& getAllCommands();

    /** True for an id of the table. */
    static bool contains (juce::CommandID id);

    /** Fills the record for the id with its texts, the category "General", its default key
        and its enabled state in the context. An id outside the table is left untouched. */
    static void fillInfo (juce::CommandID id, juce::ApplicationCommandInfo& info, const CommandContext& context);

    /** The enabled rule of the id in the context; false outside the table. */
    static bool isEnabled (juce::CommandID id, const CommandContext& context);
};

} // namespace vux
