#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

// The C library's own allocator entry points; the replacements below forward to them.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
}

namespace
{
// Trivially initialised, so reading it never allocates, even on first use in a thread.
thread_local bool countingOnThisThread = false;
std::atomic<long> allocationCount { 0 };

inline void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

namespace vux::test
{

void AllocationCounter::startCounting() noexcept { countingOnThisThread = true; }
void AllocationCounter::stopCounting() noexcept { countingOnThisThread = false; }
long AllocationCounter::getCount() noexcept { return allocationCount.load(); }

} // namespace vux::test
