#pragma once

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "ui/MainPanel.h"
#include "ui/commands/CommandContext.h"

namespace vux::commands
{

/** What the setlist, song, numbering, rackspace and view commands share. Message thread. */

inline void broadcast (const char* message)
{
    Globals::getInstance().getActionBroadcaster().sendActionMessage (message);
}

inline void markShowChanged()
{
    if (auto* show = RackSpaceManager::getInstance())
        show->markChanged();
}

/** The left pane holds the setlist panel and the rackspace navigator from start-up on, so
    both are there exactly while the main panel is. */
inline bool hasSetlistPanel (const CommandContext& context) noexcept { return context.mainPanel != nullptr; }
inline bool hasNavigator (const CommandContext& context) noexcept    { return context.mainPanel != nullptr; }

/** The active setlist and its active song, read afresh. */
inline Setlist* findActiveSetlist()
{
    auto* setlists = SetlistManager::getInstance();
    return setlists != nullptr ? setlists->getActiveSetlist() : nullptr;
}

inline Song* findActiveSong()
{
    auto* setlist = findActiveSetlist();
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}

/** The song of the master list with that id, or null once it is gone. Commands that run the
    message loop keep ids and look their songs up again afterwards. */
inline Song* findSongByUid (const juce::String& uid)
{
    if (auto* setlists = SetlistManager::getInstance())
        for (auto* song : setlists->getMasterList().songs)
            if (song->uid == uid)
                return song;

    return nullptr;
}

/** The steps of a song that became active: its part, then (unless song files are being
    imported) its transpose, its program change and the show's changed mark. */
inline void activateSong (Song& song, int partIndex)
{
    SetlistManager::createInstance().enterSong (song, partIndex);
}

/** The library's modal box with one "OK" button. */
void showWarningBox (const juce::String& title, const juce::String& message);

/** Lets the message loop run for a while (windows repaint, queued work runs). */
void runMessageLoop (int milliseconds);

} // namespace vux::commands
