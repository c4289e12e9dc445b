#pragma once

#include <atomic>

namespace vux
{

/** What the MIDI control listener and its global commands ask of the setlists: selecting a
    song part by program change, stepping songs and parts, choosing a part and capturing its
    snapshot, all in the active setlist. The setlists implement it and install themselves
    once they are built, so that the MIDI room never reaches up to them; without setlists,
    nothing happens.

    Threads: selectByProgramChange() on the MIDI input thread (it posts what it selects), the
    rest on the message thread.
*/
class MidiSetlistCommands
{
public:
    virtual ~MidiSetlistCommands() = default;

    /** True when a song part of the active setlist answers the program. MIDI input thread. */
    virtual bool selectByProgramChange (int program) = 0;

    virtual void stepSong (bool next) = 0;
    virtual void stepSongPart (bool next) = 0;

    /** The part of that index (from 0) of the active song, when it has one. */
    virtual void selectSongPart (int part) = 0;

    /** The active song part takes the state of its rackspace's widgets. */
    virtual void captureSongPart() = 0;

    /** The installed setlists, or null. Any thread. */
    static MidiSetlistCommands* getCurrent() noexcept          { return current.load (std::memory_order_acquire); }

    /** Installs the setlists (null removes them); the caller keeps ownership. */
    static void setCurrent (MidiSetlistCommands* setlists) noexcept { current.store (setlists, std::memory_order_release); }

private:
    static inline std::atomic<MidiSetlistCommands*> current { nullptr };
};

} // namespace vux
