#pragma once

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "ui/window/MainPanel.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/ModalLoops.h"
#include "ui/setlist/SetlistViewSupport.h"

namespace vux::commands
{

/** What the setlist, song, numbering, rackspace and view commands share, on the services the
    main window hands its commands. Message thread. */

inline void broadcast (const ProgramServices& services, const char* message)
{
    services.globals.getActionBroadcaster().sendActionMessage (message);
}

inline void markShowChanged (const ProgramServices& services)
{
    services.show.markChanged();
}

/** The left pane holds the setlist panel and the rackspace navigator from start-up on, so
    both are there exactly while the main panel is. */
inline bool hasSetlistPanel (const CommandContext& context) noexcept { return context.mainPanel != nullptr; }
inline bool hasNavigator (const CommandContext& context) noexcept    { return context.mainPanel != nullptr; }

/** The active setlist and its active song, read afresh. */
inline Setlist* findActiveSetlist (const ProgramServices& services)
{
    return SetlistViewSupport::getActiveSetlist (services.setlists);
}

inline Song* findActiveSong (const ProgramServices& services)
{
    return SetlistViewSupport::getActiveSong (services.setlists);
}

/** The song of the master list with that id, or null once it is gone. Commands that run the
    message loop keep ids and look their songs up again afterwards. */
inline Song* findSongByUid (const ProgramServices& services, const juce::String& uid)
{
    return SetlistViewSupport::findSongByUid (services.setlists, uid);
}

/** The steps of a song that became active: its part, then (unless song files are being
    imported) its transpose, its program change and the show's changed mark. */
inline void activateSong (const ProgramServices& services, Song& song, int partIndex)
{
    services.setlists.enterSong (song, partIndex);
}

/** The library's modal box with one "OK" button. */
void showWarningBox (const juce::String& title, const juce::String& message);


} // namespace vux::commands
