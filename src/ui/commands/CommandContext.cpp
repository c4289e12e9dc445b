#include "ui/commands/CommandContext.h"

#include "app/Globals.h"
#include "chordpro/VXChordProWindow.h"
#include "document/RackSpaceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/commands/ScriptCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

CommandContext CommandContext::gather (MainPanel* mainPanel)
{
    CommandContext context;
    context.mainPanel = mainPanel;

    if (auto* show = RackSpaceManager::getInstance())
    {
        context.currentRackSpace = show->getCurrentRackSpace (false);
        context.numRackSpaces = show->getNumRackSpaces();
    }

    auto& globals = Globals::getInstance();
    context.setlistMode = globals.isSetlistMode();

    if (auto* setlists = SetlistManager::getInstance())
    {
        context.activeSetlist = setlists->getActiveSetlist();

        if (context.activeSetlist != nullptr)
        {
            context.activeSetlistIsMaster = context.activeSetlist == setlists->getSetlist (0);
            context.activeSong = context.activeSetlist->getActiveSong();
        }
    }

    if (context.activeSong != nullptr)
        if (auto* part = context.activeSong->parts[context.activeSong->currentPart])
            context.activePartHasSnapshot = part->snapshot != nullptr;

    if (auto* lyrics = globals.findChordProWindow())
        context.lyricsWindowVisible = lyrics->isVisible();

    context.scriptEditorOpen = findCurrentScriptEditorWindow() != nullptr;
    return context;
}

} // namespace vux
