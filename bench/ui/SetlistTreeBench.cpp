// A rebuild of the setlist tree at the size of a long show: 200 songs of 8 parts each, every
// part holding a program key, as the tree rebuilds on every song or setlist notification.
// Budget: one 60 Hz frame (16 ms).
#include "setlist/SetlistManager.h"
#include "tests/support/ProgramServicesForTests.h"
#include "ui/common/ProgramServices.h"
#include "ui/setlist/SetlistTreeView.h"

#include <benchmark/benchmark.h>

namespace vux
{
namespace
{
constexpr int numSongs = 200;
constexpr int partsPerSong = 8;

void makeSetlist()
{
    auto& setlists = SetlistManager::createInstance();
    setlists.setImporting (true);   // no song activation while the bench builds it
    auto* setlist = setlists.createSetlist ("Bench");
    setlists.selectSetlist (setlists.getNumSetlists() - 1);

    for (int i = 0; i < numSongs; ++i)
    {
        auto* song = setlist->createSong ("Song " + juce::String (i));

        while (song->parts.size() < partsPerSong)
            song->addPart ("Part " + juce::String (song->parts.size()));

        while (song->parts.size() > partsPerSong)
            song->parts.removeLast();

        for (int j = 0; j < partsPerSong; ++j)
        {
            const auto position = i * partsPerSong + j;
            setlist->setPartProgram (i, j, position % 128, position / 128, true);
        }
    }

    setlist->activeSong = numSongs / 2;
    setlists.setImporting (false);
}

void BM_RebuildSetlistTree (benchmark::State& state)
{
    makeSetlist();
    SetlistTreeView tree (test::programServices());
    tree.setSize (300, 600);

    for (auto _ : state)
        tree.rebuild (false);

    state.counters["rows"] = (double) tree.getNumRowsInTree();
}
BENCHMARK (BM_RebuildSetlistTree)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace vux
