#pragma once

namespace vux
{

class AppSettings;
class Globals;
class RackSpaceManager;
class SetlistManager;

/** The program's services as the lyrics window and its views are handed them: whoever makes
    the window gives it one, and the window passes it on to the viewer and the song list it
    builds. It only refers to the services, which live until the process ends, so a copy is
    kept rather than a reference. Message thread.
*/
struct LyricsServices
{
    Globals& globals;              ///< the program's broadcasts and the setlist mode
    AppSettings& settings;         ///< the lyrics folder and the window's own settings
    RackSpaceManager& show;        ///< marked changed when a song gets a lyrics file
    SetlistManager& setlists;      ///< the active setlist and song the window follows
};

} // namespace vux
