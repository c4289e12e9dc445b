#pragma once

#include <functional>

namespace vux
{

class RackSpace;
struct ShowCommandServices;

/** The OSC command table that every rackspace registers in its own address tables: the
    song and setlist commands, then the rackspace commands. The server serves the current
    rackspace's table, so the commands work whichever rackspace is current, and those that
    act on "this rackspace" act on the current one.

    Commands served on the receive thread only check their arguments and the setlist-mode
    gate there; what they switch (rackspace, variation, song, part) is posted to the
    message thread and dropped when another switch is running or pending. A wrong argument
    type writes "OSC parse exception caught"; a wrong count does nothing.
*/
namespace RackSpaceOSCCommands
{
    void registerSongCommands (const ShowCommandServices& services, RackSpace& rackSpace);
    void registerRackspaceCommands (const ShowCommandServices& services, RackSpace& rackSpace);

    /** Makes this the table that every rackspace built from now on registers, working with
        the services given, which live until the process ends. Call once the program starts,
        before the show builds its first rackspace; a later call keeps the first table. */
    void install (const ShowCommandServices& services);

    /** What a command reaches in a part of the program above the show model: the tuner
        view. It has a do-nothing default until its owner fills it in; message thread. The
        input recorder is started and stopped the way scripts do it, through the show's
        script services. */
    struct Targets
    {
        std::function<bool()> isTunerActive;
    };

    Targets& getTargets();
}

} // namespace vux
