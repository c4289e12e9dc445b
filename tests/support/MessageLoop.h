#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vux::test
{

/** Runs the test's message loop (so timers, change messages and posted calls are delivered)
    until the condition holds or the time is up. Generous limits: CI machines are slow and busy.
*/
inline bool dispatchUntil (const std::function<bool()>& done, int timeoutMilliseconds = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

/** Delivers everything that is already waiting on the message loop. */
inline void runPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

} // namespace vux::test
