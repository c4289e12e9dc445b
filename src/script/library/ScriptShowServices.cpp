/*
 * Gives the built-in functions a consistent snapshot of the show and the process-wide pointers to
 * the installed services. publish swaps a new immutable State in under a lock; getState copies the
 * shared pointer under the same lock, after which the reader needs no locking. The static helpers
 * go from the engine to its owner and that owner's rackspace, and look the rackspace up in the
 * snapshot.
 */
#include "script/library/ScriptShowServices.h"

#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptRackSpace.h"

#include <atomic>

namespace vux
{

namespace
{
    std::atomic<ScriptShowServices*> currentShowServices { nullptr };
    std::atomic<ScriptWindowServices*> currentWindowServices { nullptr };
} // namespace

//==============================================================================
const ScriptShowServices::State::RackSpaceState* ScriptShowServices::State::find (const ScriptRackSpace* rackSpace) const
{
    // Entries are matched by address alone. A null argument matches nothing, not even an entry
    // whose rackSpace still has its default null.
    for (const auto& entry : rackSpaces)
        if (entry.rackSpace == rackSpace && rackSpace != nullptr)
            return &entry;

    return nullptr;
}

juce::String ScriptShowServices::State::describeCurrentSongPart (bool inSetlistMode) const
{
    // With the songs "A" and "B", activeSong 2 fails the range check and gives this text, while
    // activeSong 1 with currentPart -1 gives "B-(No part defined)".
    if (! inSetlistMode || ! hasSetlist || ! juce::isPositiveAndBelow (activeSong, songNames.size()))
        return "(Not in setlist mode)";

    // A part that exists is named as it is, even when its name is empty.
    const auto part = juce::isPositiveAndBelow (currentPart, parts.size()) ? parts[currentPart]
                                                                           : juce::String ("(No part defined)");

    return songNames[activeSong] + "-" + part;
}

//==============================================================================
ScriptShowServices::ScriptShowServices() : state (std::make_shared<const State>())
{
}

ScriptShowServices::~ScriptShowServices()
{
    ScriptShowServices* self = this;
    // Clears the global only while it still points here, so services installed later stay in
    // place. The local copy is needed because a failed exchange overwrites it.
    currentShowServices.compare_exchange_strong (self, nullptr);
}

std::shared_ptr<const ScriptShowServices::State> ScriptShowServices::getState() const
{
    const PriorityInheritingLock::ScopedLockType sl (stateLock);
    return state;
}

void ScriptShowServices::publish (State newState)
{
    // Declared before the lock, so it is destroyed after the lock is released; by then the swap
    // has put the old state in it.
    auto fresh = std::make_shared<const State> (std::move (newState));

    // The old state is released outside the lock: the last reader may hold it still.
    const PriorityInheritingLock::ScopedLockType sl (stateLock);
    std::swap (state, fresh);
}

// The result points into the given state, so the caller must keep that state alive while using the
// entry.
const ScriptShowServices::State::RackSpaceState* ScriptShowServices::findOwnRackSpace (const RuntimeEngine& engine, const State& state)
{
    auto* owner = engine.getOwner();
    return owner != nullptr ? state.find (owner->getScriptRackSpace()) : nullptr;
}

juce::String ScriptShowServices::getOwnRackSpaceName (const RuntimeEngine& engine)
{
    // The snapshot lives until the name has been copied into the return value.
    if (auto* services = getCurrent())
        if (const auto state = services->getState(); const auto* own = findOwnRackSpace (engine, *state))
            return own->name;

    auto* owner = engine.getOwner();
    return owner != nullptr ? owner->getName() : juce::String();
}

bool ScriptShowServices::isInSetlistMode (const RuntimeEngine& engine)
{
    auto* owner = engine.getOwner();
    auto* rackSpace = owner != nullptr ? owner->getScriptRackSpace() : nullptr;
    return rackSpace != nullptr && rackSpace->isInSetlistMode();
}

ScriptShowServices* ScriptShowServices::getCurrent() noexcept
{
    return currentShowServices.load (std::memory_order_acquire);
}

void ScriptShowServices::setCurrent (ScriptShowServices* services) noexcept
{
    // The release store pairs with the acquire load in getCurrent: a thread that sees the pointer
    // also sees what was written to the services before they were installed.
    currentShowServices.store (services, std::memory_order_release);
}

//==============================================================================
ScriptWindowServices* ScriptWindowServices::getCurrent() noexcept
{
    return currentWindowServices.load (std::memory_order_acquire);
}

void ScriptWindowServices::setCurrent (ScriptWindowServices* services) noexcept
{
    currentWindowServices.store (services, std::memory_order_release);
}

} // namespace vux
