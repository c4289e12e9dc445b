#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vux::test
{

/** Runs the test's message loop until the condition holds, for at most about ten seconds. */
inline bool dispatchUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}

/** Runs the message loop (so timers, change messages and posted calls are delivered) until
    the condition holds or the time is up. Generous limits: CI machines are slow and busy.
*/
inline bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

/** Delivers everything that is already waiting on the message loop. */
inline void runPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

} // namespace vux::test
