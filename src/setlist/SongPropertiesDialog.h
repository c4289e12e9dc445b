#pragma once

namespace vux
{

class Song;
class SongPart;

/** Stand-ins for the song and song-part property dialogs: the calls are recorded
    (StandInCalls) until the dialogs are built. */
class SongPropertiesDialog
{
public:
    static void show (Song& song);
};

class SongPartPropertiesDialog
{
public:
    /** Nothing for no part. */
    static void show (SongPart* part);
};

} // namespace vux
