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

} // namespace vux::test
