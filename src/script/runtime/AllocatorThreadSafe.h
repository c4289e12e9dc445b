#pragma once

#include "platform/PriorityInheritingLock.h"
#include "script/runtime/Allocator.h"

namespace vux
{

/** A pool whose free list may be used from several threads: every change of it happens under the
    pool's own lock. The lock is held only for one list operation (the heap call that grows the pool
    happens outside it). The script callback thread runs at real-time priority and shares the
    pools with the message thread, so the lock lends its holder a waiter's priority. */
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
    using Guard = PriorityInheritingLock::ScopedLockType;

    PriorityInheritingLock lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AllocatorThreadSafe)
};

} // namespace vux
