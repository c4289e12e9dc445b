#pragma once

#include <atomic>

namespace vux
{

class RackSpace;

/** The OSC commands every rackspace serves from its own address tables: the song and
    setlist commands, then the rackspace commands. They act on parts of the program above the
    show (the setlists, the tuner view), so the room that holds them implements this and
    registers it before the show builds its rackspaces; a rackspace built while none is
    registered serves only its widgets' and scripts' addresses. Message thread.
*/
class RackSpaceCommandTable
{
public:
    virtual ~RackSpaceCommandTable() = default;

    /** The registered table, or null before any. */
    static const RackSpaceCommandTable* getCurrent() noexcept         { return current.load (std::memory_order_acquire); }

    /** Registers the table (null removes it); it outlives every rackspace. */
    static void setCurrent (const RackSpaceCommandTable* table) noexcept { current.store (table, std::memory_order_release); }

    virtual void addSongCommands (RackSpace& rackSpace) const = 0;
    virtual void addRackSpaceCommands (RackSpace& rackSpace) const = 0;

private:
    inline static std::atomic<const RackSpaceCommandTable*> current { nullptr };
};

} // namespace vux
