#include "platform/PriorityInheritingLock.h"

namespace vux
{

PriorityInheritingLock::PriorityInheritingLock() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);

    // Where the system has no priority inheritance the mutex still excludes; it only lends
    // nothing, as a plain mutex.
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init (&mutex, &attributes);
    pthread_mutexattr_destroy (&attributes);
}

PriorityInheritingLock::~PriorityInheritingLock()
{
    pthread_mutex_destroy (&mutex);
}

void PriorityInheritingLock::enter() const noexcept
{
    pthread_mutex_lock (&mutex);
}

bool PriorityInheritingLock::tryEnter() const noexcept
{
    return pthread_mutex_trylock (&mutex) == 0;
}

void PriorityInheritingLock::exit() const noexcept
{
    pthread_mutex_unlock (&mutex);
}

} // namespace vux
