#pragma once

namespace vux
{

class Song;

/** Asks whether to remove the song from the active setlist ("Are you sure?"), or, in the
    master list or when permanent, whether to delete it from every setlist, and does so on
    OK. True when the song went. Message thread. */
bool removeSongWithConfirmation (Song* song, bool permanent);

} // namespace vux
