#pragma once

namespace vux::test
{

/** Counts heap allocations made on threads that asked for it.

    The test program replaces the C allocation functions (which operator new uses too) with
    thin forwarders that count a call only while the calling thread's flag is set, so every
    other thread and every other test allocate exactly as they otherwise would. */
struct AllocationCounter
{
    /** Counts allocations on the calling thread from now until stopCounting. */
    static void startCounting() noexcept;
    static void stopCounting() noexcept;

    /** All allocations counted so far, on every thread. */
    static long getCount() noexcept;

    /** False in a sanitized build: the sanitizer's run-time owns the allocator there, so
        nothing is counted.
    */
    static bool isAvailable() noexcept;
};

} // namespace vux::test
