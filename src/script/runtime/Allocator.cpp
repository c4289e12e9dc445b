/*
 * Recycles fixed-size blocks through a linked list threaded through the free blocks themselves,
 * and keeps a locked registry of the pools that exist. The list itself has no lock here, so
 * callers on several threads must serialise access to it.
 */
#include "script/runtime/Allocator.h"

#include <algorithm>
#include <new>

namespace vux
{

namespace
{
    struct PoolRegistry
    {
        juce::CriticalSection lock;
        juce::Array<const Allocator*> pools;
    };

    PoolRegistry& getPoolRegistry()
    {
        // Each pool's constructor comes through here, so the registry is complete before a static
        // pool is and is destroyed after it, still usable in the pool's destructor.
        static PoolRegistry registry;
        return registry;
    }
} // namespace

Allocator::Allocator (size_t size, const char* poolName)
    : elementSize (std::max (size, sizeof (FreeBlock))), name (poolName)
{
    auto& registry = getPoolRegistry();
    const juce::ScopedLock sl (registry.lock);
    registry.pools.add (this);
}

Allocator::~Allocator()
{
    {
        auto& registry = getPoolRegistry();
        const juce::ScopedLock sl (registry.lock);
        registry.pools.removeFirstMatchingValue (this);
    }

    while (freeList != nullptr)
    {
        auto* block = freeList;
        freeList = block->next;
        ::operator delete (block);
    }
}

void* Allocator::Allocate()
{
    return takeFreeBlock();
}

void Allocator::Free (void* block) noexcept
{
    putFreeBlock (block);
}

void* Allocator::takeFreeBlock()
{
    if (auto* block = takeFreeBlockIfAny())
        return block;

    return allocateNewBlock();
}

void* Allocator::takeFreeBlockIfAny() noexcept
{
    if (freeList == nullptr)
        return nullptr;

    auto* block = freeList;
    freeList = block->next;
    --numFree;
    return block;
}

void* Allocator::allocateNewBlock() const
{
    auto* block = ::operator new (elementSize);
    // Counted only after the heap call succeeds; if that throws, the count stays right.
    ++numCreated;
    return block;
}

void Allocator::forEachPool (const std::function<void (const Allocator&)>& function)
{
    auto& registry = getPoolRegistry();
    // The lock is held during the callbacks, which must not create or destroy a pool while the
    // array is being walked.
    const juce::ScopedLock sl (registry.lock);

    for (auto* pool : registry.pools)
        function (*pool);
}

void Allocator::putFreeBlock (void* block) noexcept
{
    if (block == nullptr)
        return;

    auto* freeBlock = static_cast<FreeBlock*> (block);
    // The link overwrites the block's first bytes, so its object must already be destroyed.
    freeBlock->next = freeList;
    freeList = freeBlock;
    ++numFree;
}

} // namespace vux
