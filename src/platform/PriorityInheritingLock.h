#pragma once

#include <juce_core/juce_core.h>

#include <pthread.h>

namespace vux
{

/** A short lock shared by threads of different scheduling priorities: the real-time threads
    (MIDI input, script callbacks, OSC receive) and the message thread.

    A spin lock is wrong there. When a normal-priority holder is preempted by a real-time thread
    that then wants the same lock on the same core, the real-time thread spins (its yield only
    lets threads of its own priority or above run) and the holder cannot run to let go: the
    waiter is stuck until the kernel moves the holder to another core or its real-time budget
    runs out, hundreds of milliseconds later. This lock makes a waiter sleep and lends the
    holder the waiter's priority until it lets go (a priority-inheriting mutex), so the wait is
    only as long as the holder's own short section.

    Taking it uncontended is one atomic operation, as with a spin lock. The audio thread only
    ever uses tryEnter(), which never waits. Same shape as juce::SpinLock, so the class
    library's scoped lockers work with it.
*/
class PriorityInheritingLock
{
public:
    PriorityInheritingLock() noexcept;
    ~PriorityInheritingLock();

    void enter() const noexcept;
    bool tryEnter() const noexcept;
    void exit() const noexcept;

    using ScopedLockType = juce::GenericScopedLock<PriorityInheritingLock>;
    using ScopedUnlockType = juce::GenericScopedUnlock<PriorityInheritingLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<PriorityInheritingLock>;

private:
    mutable pthread_mutex_t mutex;

    JUCE_DECLARE_NON_COPYABLE (PriorityInheritingLock)
};

} // namespace vux
