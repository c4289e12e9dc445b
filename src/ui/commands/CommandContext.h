#pragma once

namespace vux
{

class MainPanel;
struct ProgramServices;
class RackSpace;
class Setlist;
class Song;

/** What the commands' enabled rules and the dispatcher read of the program at one moment:
    gathered afresh for every request, kept by nobody. */
struct CommandContext
{
    RackSpace* currentRackSpace = nullptr;  ///< the active rackspace; none is created for this
    int numRackSpaces = 0;
    bool setlistMode = false;               ///< the song display is showing
    Setlist* activeSetlist = nullptr;       ///< when the active index names a setlist
    bool activeSetlistIsMaster = false;     ///< the active setlist is "All Songs"
    Song* activeSong = nullptr;             ///< the active setlist's active song, when it names one
    bool activePartHasSnapshot = false;     ///< the active song's current part holds a snapshot
    bool lyricsWindowVisible = false;       ///< only gathered where a rule needs it
    bool scriptEditorOpen = false;          ///< an editor of the current rackspace's script is open
    bool pluginManagerHidden = false;       ///< a branding file hides the plug-in manager
    MainPanel* mainPanel = nullptr;         ///< the main window's panel, while it shows one

    /** The facts from the show, the setlists, the lyrics window and the script editors, with
        the main window's panel (null without one). */
    static CommandContext gather (const ProgramServices& services, MainPanel* mainPanel);
};

} // namespace vux
