/*
 * Routes the script commands to the logger window, the script editor and the script file
 * functions. The commands that need an open editor get it from findCurrentScriptEditorWindow,
 * which matches a window to the current rackspace by uid, and they do nothing when there is none.
 * The result only says whether the id belongs here, so a known command with nothing to act on
 * still returns true.
 */
#include "ui/commands/ScriptCommands.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "ui/window/MainWindow.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/script/ScriptEditorWindow.h"
#include "ui/script/ScriptFiles.h"
#include "ui/script/ScriptLogger.h"

namespace vux
{

ScriptEditorWindow* findCurrentScriptEditorWindow (const RackSpaceManager& show)
{
    auto* current = show.getCurrentRackSpace (false);

    if (current == nullptr)
        return nullptr;

    return ScriptEditorWindow::findFor (current->uid);
}

bool ScriptCommands::perform (juce::CommandID id, const CommandContext& context, MainWindow& window)
{
    switch (id)
    {
        case CommandIDs::showScriptLogger:
            if (auto* logger = window.scriptLogger.get())
            {
                logger->setVisible (true);
                logger->toFront (true);
                logger->grabKeyboardFocus();
            }
            return true;

        case CommandIDs::showScriptEditor:
            // This case takes the rackspace from the context, while the cases below ask the show
            // for its current one.
            if (context.currentRackSpace != nullptr)
                ScriptEditorWindow::showFor (*context.currentRackSpace);
            return true;

        case CommandIDs::showScriptHelper:
            if (auto* editor = findCurrentScriptEditorWindow (window.getServices().show))
                showScriptHelper (editor->getContentComponent());
            return true;

        case CommandIDs::saveScriptToFile:
            if (auto* editor = findCurrentScriptEditorWindow (window.getServices().show))
            {
                saveScriptFile (editor->getContentComponent());
                // The menus are refreshed once the file call has returned, whatever came of it.
                window.menuItemsChanged();
            }
            return true;

        case CommandIDs::openScriptFromFile:
            if (auto* editor = findCurrentScriptEditorWindow (window.getServices().show))
            {
                loadScriptFile (editor->getContentComponent(), {});
                window.menuItemsChanged();
            }
            return true;

        default:
            return false;
    }
}

} // namespace vux
