// The wiring view of a large rackspace: 64 stereo gain blocks with 256 connections between
// them. Timed: the refresh after one new connection (what follows every cable drawn), and one
// step of dragging a block that 32 cables are attached to. Both must fit in a 60 Hz frame.
#include "app/Globals.h"
#include "tests/support/ProgramServicesForTests.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "ui/wiring/GraphEditorPanel.h"
#include "widgets/DefaultLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace vux
{
namespace
{
constexpr int numBlocks = 64;

// Each benchmark call builds its own copy, so every run starts from the same wiring. The graph is
// filled first and given to the panel last. ids follows the order of creation, so ids[k] is block
// k.
struct LargeWiring
{
    LargeWiring()
    {
        if (RackSpaceManager::getInstance() == nullptr)
            RackSpaceManager::createInstance();

        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (1600, 1000);

        for (int i = 0; i < numBlocks; ++i)
        {
            const auto id = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
            ids.add (id);
            // An 8 by 8 grid, x from 0.05 to 0.95 and y from 0.1 to 0.9. i / 8 is a whole-number
            // row: block 40 is column 0, row 5, at y of about 0.67.
            GraphEditorPanel::setNodePosition (rackSpace, id, 0.05 + 0.9 * (i % 8) / 7.0, 0.1 + 0.8 * (i / 8) / 7.0);
        }

        // Block 0 feeds 16 blocks on both channels (32 cables); the other blocks feed the
        // next two, which makes 256 connections in all.
        auto& graph = rackSpace.getGraph();

        for (int k = 1; k <= 16; ++k)
            for (int ch = 0; ch < 2; ++ch)
                graph.addConnection (ids[0], ch, ids[k], ch);

        // Each i adds four connections, two to each of the next two blocks, with the channels
        // crossed. The 224 wanted after block 0's 32 are reached at i = 56, before the indices
        // wrap.
        for (int i = 1; graph.getNumConnections() < 256; ++i)
            for (int step = 1; step <= 2 && graph.getNumConnections() < 256; ++step)
                if (const auto from = i % numBlocks, to = (i + step) % numBlocks; from != 0 && to != 0)
                    for (int ch = 0; ch < 2; ++ch)
                        graph.addConnection (ids[from], ch, ids[to], 1 - ch);

        panel.setRackSpace (&rackSpace);
    }

    // Runs before the members are destroyed, while the panel and its look-and-feel both still
    // exist.
    ~LargeWiring() { panel.setLookAndFeel (nullptr); }

    // Declared before the panel, like the rackspace, so that both outlive it.
    DefaultLookAndFeel lookAndFeel;
    RackSpace rackSpace { "Large", Globals::getInstance(), OSCServer::getInstance() };
    GraphEditorPanel panel { test::programServices() };
    juce::Array<juce::uint32> ids;
};

void BM_WiringRefreshAfterOneNewConnection (benchmark::State& state)
{
    LargeWiring wiring;
    auto& graph = wiring.rackSpace.getGraph();
    // Planned cables run from block 0 or one or two blocks ahead, so 40 to 3 is a new one.
    const auto source = wiring.ids[40], dest = wiring.ids[3];

    if (graph.getNumConnections() != 256 || ! graph.canConnect (source, 0, dest, 0))
    {
        state.SkipWithError ("the rackspace is not as planned");
        return;
    }

    for (auto _ : state)
    {
        graph.addConnection (source, 0, dest, 0);
        wiring.panel.updateComponents();

        state.PauseTiming();
        // Back to 256 connections outside the timing, or the next pass would add a duplicate.
        graph.removeConnection (source, 0, dest, 0);
        wiring.panel.updateComponents();
        state.ResumeTiming();
    }

    state.counters["cables"] = (double) wiring.panel.getCables().size();
}

void BM_WiringBlockDragStep (benchmark::State& state)
{
    LargeWiring wiring;
    auto* block = wiring.panel.getComponentForNode (wiring.ids[0]);
    const auto start = block->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> position)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 block, block, now, start, now, 1, true);
    };

    // The press comes before the timed loop, so only drag steps are measured.
    block->mouseDown (event (start));
    int step = 0;

    for (auto _ : state)
        block->mouseDrag (event (start + juce::Point<float> ((float) (step++ % 40), 20.0f)));

    // A fixed number, not a count: 16 blocks by 2 channels, to be changed along with the
    // constructor's first loop.
    state.counters["attached"] = 32;
}

BENCHMARK (BM_WiringRefreshAfterOneNewConnection)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WiringBlockDragStep)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace vux
