#pragma once

#include "script/runtime/Allocator.h"

namespace vux
{

/** A pool whose free list may be used from several threads: every change of it happens under the
    pool's own lock. The lock is held only for one list operation (the heap call that grows the pool
    happens outside it), so a short spin lock serves; no real-time thread uses the pools. */
class AllocatorThreadSafe final : public Allocator
{
public:
    using Allocator::Allocator;

    void* Allocate() override
    {
        {
            const Guard guard (lock);

            if (auto* block = takeFreeBlockIfAny())
                return block;
        }

        return allocateNewBlock();
    }

    void Free (void* block) noexcept override
    {
        const Guard guard (lock);
        putFreeBlock (block);
    }

private:
    // Takes the uncontended lock inline; only a contended one calls into the class library.
    struct Guard
    {
        explicit Guard (juce::SpinLock& l) noexcept : spinLock (l)
        {
            if (! spinLock.tryEnter())
                spinLock.enter();
        }

        ~Guard() { spinLock.exit(); }

        juce::SpinLock& spinLock;
    };

    juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AllocatorThreadSafe)
};

} // namespace vux
