// The sorts of the program-change commands at the size of a large show: 500 songs of a
// setlist and 500 rackspaces, by name and by program change, beside std::stable_sort of the
// same names. Each run starts from the same shuffled order.
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "ui/commands/ProgramChangeCommands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace vux
{
namespace
{
constexpr int numItems = 500;

juce::StringArray makeNames()
{
    std::mt19937 random (7);
    juce::StringArray names;

    for (int i = 0; i < numItems; ++i)
        names.add ("Item " + juce::String ((int) (random() % 1000)) + juce::String::charToString ((juce::juce_wchar) ('a' + (int) (random() % 26))));

    return names;
}

std::vector<int> makeShuffle()
{
    std::vector<int> order (numItems);
    std::iota (order.begin(), order.end(), 0);
    std::shuffle (order.begin(), order.end(), std::mt19937 (11));
    return order;
}

/** A setlist of 500 songs, each with two parts, half of them holding a key. */
Setlist& makeSetlist()
{
    auto& setlists = SetlistManager::createInstance();
    setlists.setImporting (true);   // no song activation while the bench builds it
    auto* setlist = setlists.createSetlist ("Bench");
    const auto names = makeNames();
    std::mt19937 random (3);

    for (int i = 0; i < numItems; ++i)
    {
        auto* song = setlist->createSong (names[i]);

        while (song->parts.size() > 2)
            song->parts.removeLast();

        if (i % 2 == 0)
            setlist->setPartProgram (i, (int) (random() % 2), (int) (random() % 128), (int) (random() % 40), true);
    }

    return *setlist;
}

/** Times the sort alone, each run from the same shuffled order. */
template <typename Shuffle, typename Sort>
void timeSorts (benchmark::State& state, Shuffle shuffle, Sort sort)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        shuffle();
        state.ResumeTiming();
        sort();
    }
}

void BM_SortSongsByName (benchmark::State& state)
{
    auto& setlist = makeSetlist();
    timeSorts (state, [&setlist] { setlist.reorderSongs (makeShuffle()); },
               [&setlist] { ProgramChangeCommands::sortSongsByName (setlist); });
}

void BM_SortSongsByProgramChange (benchmark::State& state)
{
    auto& setlist = makeSetlist();
    timeSorts (state, [&setlist] { setlist.reorderSongs (makeShuffle()); },
               [&setlist] { ProgramChangeCommands::sortSongsByProgramChange (setlist); });
}

/** 500 rackspaces, half of them holding a key for their first variation. */
RackSpaceManager& makeRackSpaces()
{
    auto& show = RackSpaceManager::createInstance();
    show.removeAllRackSpaces (true);
    const auto names = makeNames();
    std::mt19937 random (5);

    for (int i = 0; i < numItems; ++i)
        show.getRackSpace (show.createNewRackSpace (true))->name = names[i];

    show.clearAllProgramChanges();

    for (int i = 0; i < numItems; i += 2)
        show.assignProgramChange (i, 0, (int) (random() % 128), (int) (random() % 40), true);

    return show;
}

void reshuffleRackSpaces (RackSpaceManager& show)
{
    std::mt19937 random (13);

    for (int i = 0; i < numItems; ++i)
        show.moveRackSpace ((int) (random() % numItems), (int) (random() % numItems), true);
}

void BM_SortRackSpacesByName (benchmark::State& state)
{
    auto& show = makeRackSpaces();
    timeSorts (state, [&show] { reshuffleRackSpaces (show); }, [&show] { ProgramChangeCommands::sortRackSpacesByName (show); });
    show.removeAllRackSpaces (true);
}

void BM_SortRackSpacesByProgramChange (benchmark::State& state)
{
    auto& show = makeRackSpaces();
    timeSorts (state, [&show] { reshuffleRackSpaces (show); }, [&show] { ProgramChangeCommands::sortRackSpacesByProgramChange (show); });
    show.removeAllRackSpaces (true);
}

/** The yardstick: the same names through std::stable_sort. */
void BM_StableSortOfTheSameNames (benchmark::State& state)
{
    const auto names = makeNames();

    for (auto _ : state)
    {
        std::vector<juce::String> copy (names.begin(), names.end());
        std::stable_sort (copy.begin(), copy.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
        benchmark::DoNotOptimize (copy.data());
    }
}

BENCHMARK (BM_SortSongsByName)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortSongsByProgramChange)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortRackSpacesByName)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortRackSpacesByProgramChange)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StableSortOfTheSameNames)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux
