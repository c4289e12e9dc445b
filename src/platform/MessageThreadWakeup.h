#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vux
{

/** Lets any thread, the audio thread too, have a function called on the message thread.

    wake() writes to an event counter that the message loop watches: no lock, no allocation,
    never a wait, and nothing at all while nobody wakes it (no timer polls). Wakes that come
    before the message thread has answered are answered by one call.

    Made and destroyed on the message thread; the function runs there. The message loop may
    already hold the call of a wake-up that is destroyed meanwhile (another call of the same
    round destroyed it): that call then does nothing, and the counter stays open until it
    has been made, so that no other file takes its number in between.
*/
class MessageThreadWakeup
{
public:
    explicit MessageThreadWakeup (std::function<void()> onWake);
    ~MessageThreadWakeup();

    /** Any thread. */
    void wake() noexcept;

private:
    struct Core;
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadWakeup)
};

} // namespace vux
