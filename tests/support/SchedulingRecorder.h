#pragma once

#include "platform/RealtimePriority.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace vux::test
{

/** What a thread's scheduling is, as the kernel has it for the calling thread. The kernel is
    asked rather than pthread_getschedparam, whose answer for a thread started by a real-time
    one is what the starting thread had, not what the kernel gave the new one. */
struct ThreadScheduling
{
    int policy = -1, priority = -1;

    static ThreadScheduling ofThisThread()
    {
        sched_param parameters {};
        sched_getparam (0, &parameters);
        return { sched_getscheduler (0) & ~SCHED_RESET_ON_FORK, parameters.sched_priority };
    }

    bool isRealtime() const noexcept { return policy == SCHED_FIFO; }
};

/** Answers the real-time requests made while it is in use: it refuses them all (as a system
    without rtprio in its limits does) or hands them to the system, and keeps, per request, the
    role that asked and the asking thread's scheduling read back after the answer. */
class SchedulingRecorder : public RealtimePriority::Policy
{
public:
    struct Request
    {
        RealtimePriority::Role role;
        int priorityAsked, error;
        ThreadScheduling after;
    };

    explicit SchedulingRecorder (bool shouldRefuse) : refuse (shouldRefuse), inUse (*this) {}

    int apply (RealtimePriority::Role role, int priority) override
    {
        const auto error = refuse ? EPERM : RealtimePriority::applySystemScheduling (priority);
        const Request request { role, priority, error, ThreadScheduling::ofThisThread() };

        const std::lock_guard<std::mutex> lock (mutex);
        requests.push_back (request);
        return error;
    }

    std::vector<Request> getRequests()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

    /** The requests of that role so far. */
    std::vector<Request> getRequests (RealtimePriority::Role role)
    {
        std::vector<Request> found;

        for (const auto& request : getRequests())
            if (request.role == role)
                found.push_back (request);

        return found;
    }

private:
    const bool refuse;
    std::mutex mutex;
    std::vector<Request> requests;
    RealtimePriority::ScopedPolicy inUse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SchedulingRecorder)
};

/** The lines of a log that tell of a refused real-time request. */
inline int countRefusalLines (const juce::StringArray& lines)
{
    int count = 0;

    for (const auto& line : lines)
        if (line.startsWith ("Real-time priority was refused"))
            ++count;

    return count;
}

} // namespace vux::test
