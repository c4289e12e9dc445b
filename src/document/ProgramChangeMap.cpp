/*
 * Keeps two indexes of the same assignments in step: `byKey` leads from a key to its target, and
 * `byRackSpace` lists packed variation and key pairs for each rackspace. The private insert and
 * erase update both but do not publish, so each public change ends with publish, directly or
 * through rebuild. Reordering goes through rebuild, which keeps the keys and renumbers their
 * targets. Readers on other threads use the shared copy from getSnapshot and not the two maps.
 */
#include "document/ProgramChangeMap.h"

#include <atomic>

namespace vux
{

namespace
{
// The variation fills the upper 32 bits and the key the lower 32. Variation 2 with key 261 gives 2
// × 2^32 + 261. The unsigned casts stop a negative key from spreading its sign into the
// variation's half.
juce::int64 packEntry (int variation, int key) noexcept
{
    return (juce::int64) ((juce::uint64) (juce::uint32) variation << 32 | (juce::uint32) key);
}

int variationOf (juce::int64 entry) noexcept { return (int) (juce::uint32) ((juce::uint64) entry >> 32); }
int keyOf (juce::int64 entry) noexcept       { return (int) (juce::uint32) ((juce::uint64) entry & 0xffffffffu); }
} // namespace

// Publishing the empty state at once means getSnapshot has an object to return before the first
// change.
ProgramChangeMap::ProgramChangeMap()
{
    publish();
}

// The key must not be in use: `byKey` would be overwritten while the old holder's entry stayed in
// `byRackSpace`. Callers erase it first or start from cleared maps.
void ProgramChangeMap::insert (int key, Target target)
{
    byKey[key] = target;
    byRackSpace[target.rackSpace].add (packEntry (target.variation, key));
}

void ProgramChangeMap::erase (int key)
{
    const auto found = byKey.find (key);

    if (found == byKey.end())
        return;

    const auto rackSpace = found->second.rackSpace;
    byKey.erase (found);

    if (auto entries = byRackSpace.find (rackSpace); entries != byRackSpace.end())
    {
        for (int i = entries->second.size(); --i >= 0;)
            if (keyOf (entries->second.getUnchecked (i)) == key)
                entries->second.remove (i);

        // An empty list is removed because hasNumbers and the snapshot's set judge a rackspace by
        // the mere presence of its entry.
        if (entries->second.isEmpty())
            byRackSpace.erase (entries);
    }
}

void ProgramChangeMap::assign (int rackSpace, int variation, int program, int bank)
{
    if (auto entries = byRackSpace.find (rackSpace); entries != byRackSpace.end())
    {
        // The keys are collected first because erase changes the very list being walked and may
        // remove it altogether.
        juce::Array<int> keysOfVariation;

        for (auto entry : entries->second)
            if (variationOf (entry) == variation)
                keysOfVariation.add (keyOf (entry));

        for (auto key : keysOfVariation)
            erase (key);
    }

    if (program >= 0)
    {
        const auto key = bank * 256 + program;

        // The program needs its own check: bank 0 with program 200 gives key 200, which isValidKey
        // accepts. Bank 1 with program 5 gives 261. A rejected number still leaves the variation
        // without its old key.
        if (isValidKey (key) && program <= 127)
        {
            erase (key);
            insert (key, { rackSpace, variation });
        }
    }

    publish();
}

int ProgramChangeMap::getKey (int rackSpace, int variation) const
{
    const auto entries = byRackSpace.find (rackSpace);

    if (entries == byRackSpace.end())
        return -1;

    for (int i = entries->second.size(); --i >= 0;)
        if (variationOf (entries->second.getUnchecked (i)) == variation)
            return keyOf (entries->second.getUnchecked (i));

    return -1;
}

std::optional<ProgramChangeMap::Target> ProgramChangeMap::find (int key) const
{
    if (const auto found = byKey.find (key); found != byKey.end())
        return found->second;

    return std::nullopt;
}

bool ProgramChangeMap::hasNumbers (int rackSpace) const
{
    return byRackSpace.count (rackSpace) > 0;
}

void ProgramChangeMap::clearRackSpace (int rackSpace)
{
    for (auto it = byKey.begin(); it != byKey.end();)
        it = it->second.rackSpace == rackSpace ? byKey.erase (it) : std::next (it);

    byRackSpace.erase (rackSpace);
    publish();
}

// Works from a copy, as both maps are cleared before refilling. A target for which `renumber`
// returns nothing loses its key.
void ProgramChangeMap::rebuild (const Renumber& renumber)
{
    const auto previous = byKey;
    byKey.clear();
    byRackSpace.clear();

    for (const auto& [key, target] : previous)
        if (const auto moved = renumber (target))
            insert (key, *moved);

    publish();
}

void ProgramChangeMap::rackSpaceRemoved (int removed)
{
    rebuild ([removed] (Target t) -> std::optional<Target>
    {
        if (t.rackSpace == removed)
            return std::nullopt;

        if (t.rackSpace > removed)
            --t.rackSpace;

        return t;
    });
}

void ProgramChangeMap::rackSpaceMoved (int from, int to)
{
    if (from == to)
        return;

    // Copied before rebuild, which drops the moved rackspace's keys so that they can be inserted
    // at `to`. Moving 1 to 3 turns 2 into 1 and 3 into 2, which frees 3.
    juce::Array<juce::int64> movedEntries;

    if (const auto entries = byRackSpace.find (from); entries != byRackSpace.end())
        movedEntries = entries->second;

    rebuild ([from, to] (Target t) -> std::optional<Target>
    {
        if (t.rackSpace == from)
            return std::nullopt;

        if (from < to && t.rackSpace > from && t.rackSpace <= to)
            --t.rackSpace;
        else if (from > to && t.rackSpace >= to && t.rackSpace < from)
            ++t.rackSpace;

        return t;
    });

    for (auto entry : movedEntries)
        insert (keyOf (entry), { to, variationOf (entry) });

    publish();
}

void ProgramChangeMap::variationMoved (int rackSpace, int from, int to)
{
    if (from == to)
        return;

    // The moved variation's key is taken out first and put back at `to` after the shift. Moving 3
    // to 1 turns 1 into 2 and 2 into 3.
    const auto key = getKey (rackSpace, from);

    if (key >= 0)
        erase (key);

    const auto shift = [=] (int w)
    {
        if (to < from && w >= to && w < from)  return w + 1;
        if (from < to && w > from && w <= to)  return w - 1;
        return w;
    };

    rebuild ([=] (Target t) -> std::optional<Target>
    {
        if (t.rackSpace == rackSpace)
            t.variation = shift (t.variation);

        return t;
    });

    if (key >= 0)
        insert (key, { rackSpace, to });

    publish();
}

void ProgramChangeMap::variationRemoved (int rackSpace, int variation)
{
    rebuild ([=] (Target t) -> std::optional<Target>
    {
        if (t.rackSpace != rackSpace)
            return t;

        if (t.variation == variation)
            return std::nullopt;

        if (t.variation > variation)
            --t.variation;

        return t;
    });
}

void ProgramChangeMap::clear()
{
    byKey.clear();
    byRackSpace.clear();
    publish();
}

void ProgramChangeMap::publish()
{
    // Each change builds a new snapshot and swaps the pointer atomically, so a reader still
    // holding the previous one keeps it alive and unchanged.
    auto next = std::make_shared<Snapshot>();
    next->byKey = byKey;

    for (const auto& entry : byRackSpace)
        next->rackSpacesWithNumbers.insert (entry.first);

    std::atomic_store (&snapshot, std::shared_ptr<const Snapshot> (std::move (next)));
}

std::shared_ptr<const ProgramChangeMap::Snapshot> ProgramChangeMap::getSnapshot() const
{
    return std::atomic_load (&snapshot);
}

} // namespace vux
