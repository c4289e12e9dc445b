#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

#ifndef VUX_SANITIZED
 #define VUX_SANITIZED 0
#endif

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

// A sanitizer's run-time owns the allocator: replacing it would take the heap out of its
// sight, so a sanitized build counts nothing.
#if ! VUX_SANITIZED
// The C library's own allocator entry points; the replacements below forward to them.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
}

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
#endif

namespace vux::test
{

void AllocationCounter::startCounting() noexcept { countingOnThisThread = true; }
void AllocationCounter::stopCounting() noexcept { countingOnThisThread = false; }
long AllocationCounter::getCount() noexcept { return allocationCount.load(); }
bool AllocationCounter::isAvailable() noexcept { return ! VUX_SANITIZED; }

} // namespace vux::test
