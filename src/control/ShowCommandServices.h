#pragma once

namespace vux
{

class AppSettings;
class Globals;
class OSCServer;
class OSCUtils;
class RackSpaceManager;
class SetlistManager;

/** What the OSC command table works with. The table is installed before the show and the
    setlists are made, so it carries how to find those two when a command runs rather than
    the objects themselves; the notifications to the remote client start listening only once
    a command first needs them. Everything it refers to lives until the process ends.
*/
struct ShowCommandServices
{
    Globals& globals;
    AppSettings& settings;
    OSCServer& osc;
    OSCUtils& (*findReplies)();                 ///< made on first use, when a command needs it
    RackSpaceManager* (*findShow)() noexcept;   ///< null until the show is made
    SetlistManager* (*findSetlists)() noexcept; ///< null until the setlists are made

    /** The show; only for commands, which run once it exists. */
    RackSpaceManager& show() const              { return *findShow(); }
    SetlistManager* setlists() const            { return findSetlists(); }

    /** What the remote client is told of changes. */
    OSCUtils& replies() const                   { return findReplies(); }

    bool inSetlistMode() const;

    /** A boolean user setting, false when there are no settings. */
    bool settingOn (const char* key) const;
};

} // namespace vux
