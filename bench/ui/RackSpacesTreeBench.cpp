// A rebuild of the rackspace tree at the size of a large show: 300 rackspaces of 8 variations,
// every variation holding a program change, the middle rackspace active. The budget is one
// frame at 60 Hz (16 ms).
#include "document/RackSpaceManager.h"
#include "tests/support/ProgramServicesForTests.h"
#include "document/RackSpace.h"
#include "ui/common/ProgramServices.h"
#include "ui/browser/RackSpacesTreeView.h"

#include <benchmark/benchmark.h>

namespace vux
{
namespace
{
constexpr int numRackSpaces = 300, numVariations = 8;

RackSpaceManager& makeShow()
{
    auto& show = RackSpaceManager::createInstance();
    show.removeAllRackSpaces (true);

    for (int i = 0; i < numRackSpaces; ++i)
    {
        const auto index = show.createNewRackSpace (true);
        auto* rackSpace = show.getRackSpace (index);
        rackSpace->name = "Rackspace " + juce::String (i);

        for (int v = 1; v < numVariations; ++v)
            rackSpace->addVariation ("Variation " + juce::String (v));

        for (int v = 0; v < numVariations; ++v)
        {
            const auto key = index * numVariations + v;
            show.assignProgramChange (index, v, key % 128, key / 128, true);
        }
    }

    show.switchToRackSpace (numRackSpaces / 2, -1, false);
    return show;
}

void BM_RackSpacesTreeRebuild (benchmark::State& state)
{
    auto& show = makeShow();
    RackSpacesTreeView tree (test::programServices(), state.range (0) != 0);
    tree.setSize (300, 800);

    for (auto _ : state)
        tree.refresh();

    if (tree.getRootItem()->getNumSubItems() != numRackSpaces)
        state.SkipWithError ("not every rackspace is listed");

    show.removeAllRackSpaces (true);
}

BENCHMARK (BM_RackSpacesTreeRebuild)->Arg (0)->Arg (1)->ArgName ("chooser")->Unit (benchmark::kMillisecond);
} // namespace
} // namespace vux
