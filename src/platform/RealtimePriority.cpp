/*
 * Asks for SCHED_FIFO scheduling for the calling thread, at a priority chosen by its role. A
 * request goes to the policy in policyInUse or, without one, to the system, and the first refusal
 * is logged. That pointer and the refusal flag are shared by all threads, while thisThreadHasAsked
 * is separate for each.
 */
#include "platform/RealtimePriority.h"

#include <atomic>
#include <cstring>

#include <pthread.h>
#include <sched.h>

namespace vux
{

namespace
{
// Null means the system answers. The policy is not owned, so it must outlive the ScopedPolicy that
// set it.
std::atomic<RealtimePriority::Policy*> policyInUse { nullptr };
std::atomic<bool> refusalReported { false };

// Trivially initialised, so testing it on a path that runs per message never allocates.
thread_local bool thisThreadHasAsked = false;
} // namespace

int RealtimePriority::getPriority (Role role) noexcept
{
    // Below JACK's client audio threads (5 under the server's default of 10).
    switch (role)
    {
        case Role::midiInput:       return 4;
        case Role::scriptCallbacks: return 3;
        case Role::oscReceive:      return 2;
    }

    // Reached only by a value outside the enumerators, which gets the lowest of the priorities.
    return 2;
}

const char* RealtimePriority::getThreadName (Role role) noexcept
{
    switch (role)
    {
        case Role::midiInput:       return "MIDI input";
        case Role::scriptCallbacks: return "script callback";
        case Role::oscReceive:      return "OSC receive";
    }

    return "real-time";
}

int RealtimePriority::applySystemScheduling (int priority) noexcept
{
    sched_param parameters {};
    parameters.sched_priority = priority;
    // Returns the error number itself rather than setting errno, which is what reportRefusal()
    // hands to strerror().
    return pthread_setschedparam (pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters);
}

bool RealtimePriority::requestForThisThread (Role role)
{
    const auto priority = getPriority (role);
    auto* policy = policyInUse.load();
    const auto error = policy != nullptr ? policy->apply (role, priority) : applySystemScheduling (priority);

    if (error == 0)
        return true;

    reportRefusal (role, error);
    return false;
}

void RealtimePriority::requestOncePerThread (Role role)
{
    if (thisThreadHasAsked)
        return;

    // Set before the answer is known, so a refused thread does not repeat the system call with
    // every message.
    thisThreadHasAsked = true;
    requestForThisThread (role);
}

void RealtimePriority::reportRefusal (Role role, int error)
{
    // The exchange tests and sets in one step, so of two threads refused at the same moment only
    // one writes the line.
    if (refusalReported.exchange (true))
        return;

    juce::Logger::writeToLog (juce::String ("Real-time priority was refused for the ") + getThreadName (role)
                              + " thread (" + juce::String (std::strerror (error)) + "); it runs on at normal priority, and so does "
                              "every thread refused after it. Allow real-time priority (rtprio) in the system's limits, "
                              "as JACK's setup does.");
}

RealtimePriority::ScopedPolicy::ScopedPolicy (Policy& policyToUse)
    : previous (policyInUse.exchange (&policyToUse))
{
    // Only the refusal flag starts afresh: a thread that has already been through
    // requestOncePerThread() does not ask the new policy.
    refusalReported = false;
}

RealtimePriority::ScopedPolicy::~ScopedPolicy()
{
    // Nested policies must end in reverse order, since each puts back the one it found.
    policyInUse = previous;
    refusalReported = false;
}

} // namespace vux
