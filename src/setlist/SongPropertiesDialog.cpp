/*
 * Turns each request to show a song's or part's properties into a recorded text ending in its
 * name.
 */
#include "setlist/SongPropertiesDialog.h"

#include "app/StandInCalls.h"
#include "setlist/Song.h"

namespace vux
{

void SongPropertiesDialog::show (Song& song)
{
    StandInCalls::record ("SongPropertiesDialog::show " + song.songName);
}

void SongPartPropertiesDialog::show (SongPart* part)
{
    if (part != nullptr)
        StandInCalls::record ("SongPartPropertiesDialog::show " + part->songPartName);
}

} // namespace vux
