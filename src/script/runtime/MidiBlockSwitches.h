#pragma once

#include <atomic>

namespace vux
{

/** The nine Block switches of a MIDI IN block as its script dispatch reads them: a message of a
    blocked kind stops at the block, before any script callback sees it. The block keeps them in
    step with its parameters; any thread may read them. */
struct MidiBlockSwitches
{
    std::atomic<bool> noteOn { false };
    std::atomic<bool> noteOff { false };
    std::atomic<bool> pitchbend { false };
    std::atomic<bool> controllers { false }; ///< every controller but 1, 7 and 64
    std::atomic<bool> modWheel { false };
    std::atomic<bool> volume { false };
    std::atomic<bool> sustain { false };
    std::atomic<bool> aftertouch { false };
    std::atomic<bool> polytouch { false };

    bool isAnySet() const noexcept
    {
        for (const auto* which : { &noteOn, &noteOff, &pitchbend, &controllers, &modWheel, &volume, &sustain, &aftertouch, &polytouch })
            if (which->load (std::memory_order_relaxed))
                return true;

        return false;
    }
};

} // namespace vux
