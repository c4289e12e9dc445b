/*
 * Takes and returns pool blocks under the pool's lock, and goes to the heap for a new block only
 * after releasing it.
 */
#include "script/runtime/AllocatorThreadSafe.h"

namespace vux
{

void* AllocatorThreadSafe::Allocate()
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (auto* block = takeFreeBlockIfAny())
            return block;
    }

    return allocateNewBlock();
}

void AllocatorThreadSafe::Free (void* block) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    putFreeBlock (block);
}

} // namespace vux
