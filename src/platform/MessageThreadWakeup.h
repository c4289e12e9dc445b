#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vux
{

/** Lets any thread, the audio thread too, have a function called on the message thread.

    wake() writes to an event counter that the message loop watches: no lock, no allocation,
    never a wait, and nothing at all while nobody wakes it (no timer polls). Wakes that come
    before the message thread has answered are answered by one call.

    Made and destroyed on the message thread; the function runs there.
*/
class MessageThreadWakeup
{
public:
    explicit MessageThreadWakeup (std::function<void()> onWake);
    ~MessageThreadWakeup();

    /** Any thread. */
    void wake() noexcept;

private:
    std::function<void()> callback;
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadWakeup)
};

} // namespace vux
