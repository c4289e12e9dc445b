#pragma once

#include <atomic>

namespace vux
{

/** What the MIDI control listener and its global commands ask of the show's rackspaces:
    bank select, switching by program change, and the commands that step, select, play and
    reset. The show implements it and installs itself once it is built, so that the MIDI
    room never reaches up into the document; without a show, nothing happens.

    Threads: the first group is called on the MIDI input thread and never waits for the
    message thread (a switch is posted by the show itself); the rest on the message thread.
*/
class MidiShowCommands
{
public:
    virtual ~MidiShowCommands() = default;

    // MIDI input thread.
    virtual void setBankMSB (int value) noexcept = 0;
    virtual void setBankLSB (int value) noexcept = 0;

    /** True when a rackspace answers the program: its switch is then posted. */
    virtual bool switchByProgramChange (int program) = 0;

    /** Whether a rackspace is active for the commands to act on. */
    virtual bool hasCurrentRackSpace() const = 0;

    /** Starts the playhead when it is stopped, else stops it. */
    virtual void togglePlayhead() = 0;

    // Message thread.
    virtual void selectVariation (int variation) = 0;

    /** Steps the variation selection down (or up), as the show's own commands do. */
    virtual void stepVariation (bool down) = 0;

    /** The rackspace after (or before) the active one, when there is one. */
    virtual void stepRackSpace (bool next) = 0;

    /** The show's panic: every MIDI block of every rackspace is reset; pressed again soon
        after, the audio device is reset instead. Message thread. */
    virtual void panic() = 0;

    /** The installed show, or null. Any thread. */
    static MidiShowCommands* getCurrent() noexcept          { return current.load (std::memory_order_acquire); }

    /** Installs the show (null removes it); the caller keeps ownership. */
    static void setCurrent (MidiShowCommands* show) noexcept { current.store (show, std::memory_order_release); }

private:
    static inline std::atomic<MidiShowCommands*> current { nullptr };
};

} // namespace vux
