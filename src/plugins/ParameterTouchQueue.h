#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace vux
{

/** Carries "this parameter was touched" from any thread (the audio thread among them) to
    the message thread without allocating, locking or posting a message.

    One flag per parameter, sized when the queue is made: a writer only sets bits, the
    message thread collects and clears them. Touches of one parameter that arrive before
    the message thread looks merge into one; the parameter touched last is handed over last,
    so the reader sees the same final order a user saw.
*/
class ParameterTouchQueue
{
public:
    /** Message thread: room for parameters 0 .. numParameters - 1. */
    explicit ParameterTouchQueue (int numParameters);

    /** Any thread, wait-free. An index outside the parameters is ignored. `marksChanged`
        says that the value itself moved (a gesture start alone does not). */
    void push (int index, bool marksChanged) noexcept;

    /** Message thread: calls `handle (index, marksChanged)` for every parameter touched since
        the last call, the most recently touched one last. */
    template <typename Handler>
    void drain (Handler&& handle)
    {
        if (! anyPending.exchange (false))
            return;

        const auto last = latest.load();

        for (int i = 0; i < size; ++i)
            if (i != last)
                if (const auto bits = flags[(size_t) i].exchange (0); bits != 0)
                    handle (i, (bits & changedBit) != 0);

        if (juce::isPositiveAndBelow (last, size))
            if (const auto bits = flags[(size_t) last].exchange (0); bits != 0)
                handle (last, (bits & changedBit) != 0);
    }

    int getNumParameters() const noexcept { return size; }

private:
    static constexpr std::uint8_t touchedBit = 1, changedBit = 2;

    const int size;
    std::unique_ptr<std::atomic<std::uint8_t>[]> flags;
    std::atomic<int> latest { -1 };
    std::atomic<bool> anyPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTouchQueue)
};

} // namespace vux
