/*
 * Connects the main window's commands and menus to the code that carries them out. Queries gather
 * a fresh context and go straight to the command table or the menus. Commands and menu picks pass
 * through runIfFree(), which lets one piece of work run at a time.
 */
#include "ui/commands/CommandDispatcher.h"

#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "ui/window/MainWindow.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/CommandTable.h"
#include "ui/commands/DocumentCommands.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/PluginCommands.h"
#include "ui/commands/ProgramChangeCommands.h"
#include "ui/commands/RackSpaceCommands.h"
#include "ui/commands/ScriptCommands.h"
#include "ui/commands/SetlistCommands.h"
#include "ui/commands/SettingsCommands.h"
#include "ui/commands/SongCommands.h"
#include "ui/commands/SongFileCommands.h"
#include "ui/commands/ViewCommands.h"

namespace vux
{

CommandDispatcher::CommandDispatcher (MainWindow& w) : window (w), services (w.getServices()) {}

std::unique_ptr<MainWindowCommands> CommandDispatcher::forWindow (MainWindow& window)
{
    return std::make_unique<CommandDispatcher> (window);
}

void CommandDispatcher::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (CommandTable::getAllCommands());
}

void CommandDispatcher::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    CommandTable::fillInfo (id, result, CommandContext::gather (services, window.getMainPanel()));
}

juce::StringArray CommandDispatcher::getMenuNames()
{
    return MainMenus::getNames();
}

juce::PopupMenu CommandDispatcher::getMenu (int menuIndex)
{
    return MainMenus::build (menuIndex, window.getCommandManager(), CommandContext::gather (services, window.getMainPanel()),
                             services);
}

// A pick made while work is not allowed is dropped, not queued.
void CommandDispatcher::menuItemSelected (int itemId)
{
    runIfFree ([this, itemId] { MainMenus::handleItem (itemId, window); });
}

// Refuses while another command is running, a modal dialog is open or the show is loading.
bool CommandDispatcher::mayRun() const
{
    return ! busy && ! isModalDialogOpen() && ! services.show.isLoading();
}

bool CommandDispatcher::runIfFree (const std::function<void()>& work)
{
    if (! mayRun())
        return false;

    // Set for the length of the work and put back on leaving the scope, even by an exception. A
    // command that triggers another one meanwhile finds mayRun() false.
    const juce::ScopedValueSetter<bool> running (busy, true);
    work();
    return true;
}

// True means that the table knows the id, not that anything was done: a known command that
// mayRun() refuses still returns true.
bool CommandDispatcher::perform (juce::CommandID id)
{
    if (! CommandTable::contains (id))
        return false;

    // The context is gathered inside the lambda, after the check and just before the command uses
    // it.
    runIfFree ([this, id] { run (id, CommandContext::gather (services, window.getMainPanel())); });
    return true;
}

// The first family to return true ends the search, so the order decides if two of them accept the
// same id.
void CommandDispatcher::run (juce::CommandID id, const CommandContext& context)
{
    // Each family carries out the ids it knows.
    if (DocumentCommands::perform (id, context, window))
        return;

    if (ScriptCommands::perform (id, context, window))
        return;

    if (PluginCommands::perform (id, context, window))
        return;

    if (SetlistCommands::perform (id, context, services) || SongCommands::perform (id, context, services)
         || SongFileCommands::perform (id, context, services) || ProgramChangeCommands::perform (id, context, services)
         || RackSpaceCommands::perform (id, context, services) || ViewCommands::perform (id, context, window))
        return;

    // Last in line, so its result is not needed.
    SettingsCommands::perform (id, window);
}

} // namespace vux
