// Counts the heap allocations of the benchmark program, so that benchmarks can report how many
// allocations an operation makes. Replacing the global operator new is the one way to see every
// allocation of every thread; it only adds a relaxed atomic increment.

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> allocations { 0 };

void* allocate (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

uint64_t vux::bench::getAllocationCount() noexcept { return allocations.load (std::memory_order_relaxed); }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
