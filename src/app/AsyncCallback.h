#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vux
{

/** Runs a function once on the message thread after any number of triggers, as
    juce::AsyncUpdater does, for an owner whose one asynchronous job should not make it an
    AsyncUpdater itself. Triggering is safe from any thread; deleting it cancels a call
    that has not run yet.
*/
class AsyncCallback final : private juce::AsyncUpdater
{
public:
    explicit AsyncCallback (std::function<void()> callbackToRun) : callback (std::move (callbackToRun)) {}
    ~AsyncCallback() override { cancelPendingUpdate(); }

    /** Posts the call, unless one is already waiting. */
    void trigger() { triggerAsyncUpdate(); }

    bool isPending() const noexcept { return isUpdatePending(); }

private:
    void handleAsyncUpdate() override { callback(); }

    const std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncCallback)
};

} // namespace vux
