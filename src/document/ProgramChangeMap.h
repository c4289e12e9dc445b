#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vux
{

/** Which variation of which rackspace each MIDI program change selects, and back.

    A program change is identified by its key, bank × 256 + program. Every variation holds at
    most one key and every key selects at most one variation; indexes are positions in the
    show's list and in the rackspace's variation list, so every reordering renumbers them.

    Changes happen on the message thread. The MIDI input thread reads a snapshot that every
    change publishes whole, so it never sees a map in the middle of a change and never waits
    for the message thread.
*/
class ProgramChangeMap
{
public:
    static constexpr int maxBank = 16383;
    static constexpr int maxKey = maxBank * 256 + 127;

    struct Target
    {
        int rackSpace = -1, variation = -1;
        bool operator== (const Target& other) const noexcept { return rackSpace == other.rackSpace && variation == other.variation; }
    };

    /** What the MIDI input thread reads. */
    struct Snapshot
    {
        std::map<int, Target> byKey;
        std::set<int> rackSpacesWithNumbers;
    };

    ProgramChangeMap();

    static bool isValidKey (int key) noexcept { return key >= 0 && key <= maxKey; }

    /** Gives the variation the key bank × 256 + program, taking it from whichever variation
        held it; a program below 0 only takes the variation's own key away. */
    void assign (int rackSpace, int variation, int program, int bank);

    /** The key of a variation, -1 for none. */
    int getKey (int rackSpace, int variation) const;
    std::optional<Target> find (int key) const;
    bool hasNumbers (int rackSpace) const;
    bool isEmpty() const noexcept { return byKey.empty(); }
    int getHighestKey() const noexcept { return byKey.empty() ? -1 : byKey.rbegin()->first; }
    const std::map<int, Target>& getAll() const noexcept { return byKey; }

    /** Drops every key of a rackspace. */
    void clearRackSpace (int rackSpace);

    /** A rackspace left the list: its keys go, those behind it move one place forward. */
    void rackSpaceRemoved (int rackSpace);

    /** A rackspace moved from one position to another; everything between shifts. */
    void rackSpaceMoved (int from, int to);

    /** A variation moved within its rackspace; its key goes with it. */
    void variationMoved (int rackSpace, int from, int to);

    /** A variation was deleted: its key goes, and later variations of that rackspace keep
        theirs under their new, lower indexes. */
    void variationRemoved (int rackSpace, int variation);

    void clear();

    /** The latest published state; any thread. */
    std::shared_ptr<const Snapshot> getSnapshot() const;

private:
    using Renumber = std::function<std::optional<Target> (Target)>;

    void insert (int key, Target target);
    void erase (int key);
    void rebuild (const Renumber& renumber);
    void publish();

    std::map<int, Target> byKey;
    std::map<int, juce::Array<juce::int64>> byRackSpace;
    std::shared_ptr<const Snapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChangeMap)
};

} // namespace vux
