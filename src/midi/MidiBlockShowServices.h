#pragma once

#include <atomic>

namespace vux
{

/** What the MIDI blocks ask of the show they play in: the transpose every note takes, whether
    a show is being loaded (outputs stay quiet then) and whether a rackspace answers a program
    change. The show implements it and installs itself once it is built, so that the blocks
    never reach up into the document; without a show they see no transpose, no loading and no
    program changes in use.

    Any thread: the MIDI and audio threads ask while the message thread edits the show.
*/
class MidiBlockShowServices
{
public:
    virtual ~MidiBlockShowServices() = default;

    virtual int getGlobalTranspose() const noexcept = 0;
    virtual bool isLoading() const noexcept = 0;
    virtual bool isProgramChangeUsed (int program) const = 0;

    /** The installed show, or null. */
    static MidiBlockShowServices* getCurrent() noexcept     { return current.load (std::memory_order_acquire); }

    /** Installs the show (null removes it); the caller keeps ownership. */
    static void setCurrent (MidiBlockShowServices* show) noexcept { current.store (show, std::memory_order_release); }

private:
    static inline std::atomic<MidiBlockShowServices*> current { nullptr };
};

} // namespace vux
