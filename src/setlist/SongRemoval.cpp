/*
 * Asks for confirmation, then removes the song by its index from the master list or the active
 * setlist and marks the show as changed.
 */
#include "setlist/SongRemoval.h"

#include "app/UserDialogs.h"
#include "setlist/SetlistServices.h"

namespace vux
{

bool removeSongWithConfirmation (Song* song, bool permanent)
{
    auto* setlists = setlist::setlists();
    auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr;

    if (song == nullptr || setlist == nullptr)
        return false;

    const auto everywhere = permanent || setlist->isMasterList;
    const auto question = everywhere ? "Are you sure you want to permanently delete this song from all setlists?"
                                     : "Are you sure you want to remove this song from this setlist?";

    if (! askOkCancel (question, "Are you sure?", "OK", "Cancel", false))
        return false;

    // The answer ran the message loop: the song is looked up again.
    auto& target = everywhere ? setlists->getMasterList() : *setlist;
    // The pointer serves only as a search key; a song that left the list during the question gives
    // a negative index.
    const auto index = target.songs.indexOf (song);

    // Switching setlists during the question also cancels a removal from the master list.
    if (index < 0 || setlists->getActiveSetlist() != setlist)
        return false;

    target.removeSong (index);
    setlist::markShowChanged();
    return true;
}

} // namespace vux
