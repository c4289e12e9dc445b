#include "script/runtime/Allocator.h"

#include <algorithm>
#include <new>

namespace vux
{

Allocator::Allocator (size_t size, const char* poolName)
    : elementSize (std::max (size, sizeof (FreeBlock))), name (poolName)
{
}

Allocator::~Allocator()
{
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
    return ::operator new (elementSize);
}

void Allocator::putFreeBlock (void* block) noexcept
{
    if (block == nullptr)
        return;

    auto* freeBlock = static_cast<FreeBlock*> (block);
    freeBlock->next = freeList;
    freeList = freeBlock;
    ++numFree;
}

} // namespace vux
