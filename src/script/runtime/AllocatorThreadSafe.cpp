#include "script/runtime/AllocatorThreadSafe.h"

namespace vux
{

void* AllocatorThreadSafe::Allocate()
{
    const juce::ScopedLock sl (lock);
    return takeFreeBlock();
}

void AllocatorThreadSafe::Free (void* block) noexcept
{
    const juce::ScopedLock sl (lock);
    putFreeBlock (block);
}

} // namespace vux
