#pragma once

#include <atomic>

namespace vux
{

/** How the rooms below the user interface let the message loop run for a moment in the middle
    of their own work: the settle after each rackspace a show load reads (its progress window
    repaints, queued work runs), the one after a new show, those between the song files an
    import reads. They never run a loop themselves: the user interface installs the one
    function that runs its short modal loops, and without it (a program or a test of the
    lower rooms alone) the work goes straight on. Message thread.
*/
class Settling
{
public:
    using Runner = void (*) (int milliseconds);

    /** The function that runs the loop; null for none. Returns the one installed before. */
    static Runner install (Runner runner) noexcept  { return current.exchange (runner, std::memory_order_acq_rel); }

    /** Lets the installed function handle messages for this long; nothing without one, or for
        no time at all. True when it ran. */
    static bool settle (int milliseconds)
    {
        auto* runner = current.load (std::memory_order_acquire);

        if (runner == nullptr || milliseconds <= 0)
            return false;

        runner (milliseconds);
        return true;
    }

private:
    Settling() = delete;

    static inline std::atomic<Runner> current { nullptr };
};

} // namespace vux
