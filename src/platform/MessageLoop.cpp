#include "platform/MessageLoop.h"

#include "platform/XEventQueueWatcher.h"

// The class library's own way for a host of its loop to reach the descriptors' callbacks.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <cmath>
#include <vector>

namespace vux
{

namespace
{
// Idle, the loop still looks up now and then, as the class library's does.
constexpr int longestWaitMilliseconds = 2000;

bool isQuitting()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->hasStopMessageBeenSent();
}
} // namespace

bool MessageLoop::dispatchReady (int timeoutMilliseconds)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // Asked afresh each round: a callback may add or take away descriptors.
    const auto descriptors = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<pollfd> waits;
    waits.reserve (descriptors.size());

    for (const auto fd : descriptors)
        waits.push_back ({ fd, POLLIN, 0 });

    // Window events that an earlier callback's round trip to the X server read into the
    // client library's queue leave the socket quiet: they are handed over here, and the wait
    // below does not wait then, as handling them may queue more.
    const auto deliveredQueued = XEventQueueWatcher::deliverWaitingEvents();

    if (deliveredQueued)
        timeoutMilliseconds = 0;

    if (waits.empty() || ::poll (waits.data(), (nfds_t) waits.size(), timeoutMilliseconds) <= 0)
        return deliveredQueued;

    bool called = deliveredQueued;

    for (const auto& wait : waits)
    {
        if (wait.revents == 0)
            continue;

        // Looked up again at the call: an earlier callback may have taken this one away.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (wait.fd);
        called = true;
    }

    return called;
}

void MessageLoop::runUntilQuit()
{
    while (! isQuitting())
        dispatchReady (longestWaitMilliseconds);
}

bool MessageLoop::runFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, milliseconds);

    // What is waiting is handled even when the time is up at once, as the class library's
    // loop does.
    do
    {
        if (isQuitting())
            return false;

        const auto left = juce::jmax (0.0, end - juce::Time::getMillisecondCounterHiRes());
        dispatchReady (juce::jmin (longestWaitMilliseconds, (int) std::ceil (left)));
    } while (juce::Time::getMillisecondCounterHiRes() < end);

    return ! isQuitting();
}

} // namespace vux
