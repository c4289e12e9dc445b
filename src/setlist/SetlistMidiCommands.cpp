/*
 * Passes MIDI requests on to the setlists. Program changes go straight to the manager, while
 * stepping, direct part selection and snapshots act on the active setlist or its active song,
 * looked up afresh at each call, and do nothing when there is none.
 */
#include "setlist/SetlistMidiCommands.h"

#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

namespace vux
{

SetlistMidiCommands::SetlistMidiCommands (SetlistManager& setlistsToServe) : setlists (setlistsToServe)
{
}

bool SetlistMidiCommands::selectByProgramChange (int program)
{
    return setlists.selectByProgramChange (program);
}

void SetlistMidiCommands::stepSong (bool next)
{
    if (auto* setlist = activeSetlist())
        next ? setlist->nextSong() : setlist->previousSong();
}

void SetlistMidiCommands::stepSongPart (bool next)
{
    if (auto* setlist = activeSetlist())
        next ? setlist->nextSongPart() : setlist->previousSongPart();
}

void SetlistMidiCommands::selectSongPart (int part)
{
    // Only the upper bound is tested here; Song::selectPart turns a negative part away.
    if (auto* song = activeSong(); song != nullptr && part < song->parts.size())
        song->selectPart (part);
}

void SetlistMidiCommands::captureSongPart()
{
    // OwnedArray's index operator gives null for an index out of range.
    if (auto* song = activeSong())
        if (auto* part = song->parts[song->currentPart])
            part->takeSnapshot();
}

Setlist* SetlistMidiCommands::activeSetlist() const
{
    return setlists.getActiveSetlist();
}

Song* SetlistMidiCommands::activeSong() const
{
    auto* setlist = activeSetlist();
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}

} // namespace vux
