#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <functional>

namespace vux
{

/** A pool of equal-sized blocks for one class of script object. Released blocks go onto a free
    list and are handed out again (last released, first reused), so a warmed-up script creates
    and releases its objects without calling the general heap. The pool never refuses a request;
    it only grows, and gives its free blocks back to the heap when it is destroyed. */
class Allocator
{
public:
    Allocator (size_t elementSize, const char* name);
    virtual ~Allocator();

    /** An uninitialised block of the element size. */
    virtual void* Allocate();

    /** Takes back a block that Allocate of this pool handed out. */
    virtual void Free (void* block) noexcept;

    size_t getElementSize() const noexcept { return elementSize; }
    const char* getName() const noexcept { return name; }

    /** Blocks waiting on the free list. */
    int getNumFreeBlocks() const noexcept { return numFree.load(); }

    /** Blocks handed out and not given back. */
    int getNumBlocksInUse() const noexcept { return numCreated.load() - numFree.load(); }

    /** Calls the function for every pool that exists, in the order they were made. */
    static void forEachPool (const std::function<void (const Allocator&)>& function);

protected:
    void* takeFreeBlock();
    void* takeFreeBlockIfAny() noexcept;
    void* allocateNewBlock() const;
    void putFreeBlock (void* block) noexcept;

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    const size_t elementSize;
    FreeBlock* freeList = nullptr;
    std::atomic<int> numFree { 0 };
    mutable std::atomic<int> numCreated { 0 };
    const char* const name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Allocator)
};

} // namespace vux
