/*
 * Collects the program's state into a plain struct by asking the show, the globals, the settings
 * and the setlists in turn. The lookups build on each other, from setlist to song to part, and
 * where one finds nothing the later fields keep their defaults.
 */
#include "ui/commands/CommandContext.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "chordpro/VXChordProWindow.h"
#include "document/RackSpaceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/ScriptCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

CommandContext CommandContext::gather (const ProgramServices& services, MainPanel* mainPanel)
{
    CommandContext context;
    context.mainPanel = mainPanel;
    context.currentRackSpace = services.show.getCurrentRackSpace (false);
    context.numRackSpaces = services.show.getNumRackSpaces();
    context.setlistMode = services.globals.isSetlistMode();
    context.pluginManagerHidden = services.settings.hidePluginManager;
    context.activeSetlist = services.setlists.getActiveSetlist();

    if (context.activeSetlist != nullptr)
    {
        // The setlist at index 0 is the master. This runs only for a non-null setlist, so two null
        // pointers cannot count as a match.
        context.activeSetlistIsMaster = context.activeSetlist == services.setlists.getSetlist (0);
        context.activeSong = context.activeSetlist->getActiveSong();
    }

    // The flag stays false without a song, without a current part, or when that part has no
    // snapshot.
    if (context.activeSong != nullptr)
        if (auto* part = context.activeSong->parts[context.activeSong->currentPart])
            context.activePartHasSnapshot = part->snapshot != nullptr;

    if (auto* lyrics = services.globals.findChordProWindow())
        context.lyricsWindowVisible = lyrics->isVisible();

    context.scriptEditorOpen = findCurrentScriptEditorWindow (services.show) != nullptr;
    return context;
}

} // namespace vux
