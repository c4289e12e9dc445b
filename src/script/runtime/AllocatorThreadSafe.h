#pragma once

#include "script/runtime/Allocator.h"

namespace vux
{

/** A pool whose free list may be used from several threads: every change of it happens under the
    pool's own lock. The lock is held only for one list operation (the heap call that grows the pool
    happens outside it), so a short spin lock serves; no real-time thread uses the pools. */
class AllocatorThreadSafe : public Allocator
{
public:
    using Allocator::Allocator;

    void* Allocate() override;
    void Free (void* block) noexcept override;

private:
    juce::SpinLock lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AllocatorThreadSafe)
};

} // namespace vux
