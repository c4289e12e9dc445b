// Renders the same topologies in the engine's graph and in the class library's graph, one
// 256-frame block at 48 kHz per iteration, and reports the time per block of each and their
// ratio (engine / library; below 1 means the engine's graph is faster).
#include "BlockTimes.h"
#include "engine/AudioProcessorGraph.h"
#include "tests/engine/GraphTopology.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

using vux::test::GraphTopology;
using MakeTopology = GraphTopology (*)();

//==============================================================================
struct VuxGraph
{
    explicit VuxGraph (const GraphTopology& topology)
    {
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        topology.buildInto (graph, sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { graph.processBlock (buffer, midi); }
    int latency() const { return graph.getLatencySamples(); }

    vux::AudioProcessorGraph graph;
};

struct JuceGraph
{
    explicit JuceGraph (const GraphTopology& topology)
    {
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        topology.buildInto (graph, sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { graph.processBlock (buffer, midi); }
    int latency() const { return graph.getLatencySamples(); }

    juce::AudioProcessorGraph graph;
};

//==============================================================================
template <typename Graph>
double timeOneBlock (Graph& graph, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();
    graph.process (buffer, midi);
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

using vux::bench::reportBlockTimes;

// Both graphs run in the same loop, alternating which goes first, so that machine load
// affects both alike; the counters give each graph's mean time per block and the ratio of
// the means (the budget), and each graph's median, 99th percentile and longest block.
void compareGraphs (benchmark::State& state, MakeTopology makeTopology)
{
    const auto topology = makeTopology();
    VuxGraph ours (topology);
    JuceGraph theirs (topology);

    juce::AudioBuffer<float> buffer (2, blockSize), source (2, blockSize);
    juce::MidiBuffer midi;
    GraphTopology::fillWithNoise (source, 1);

    // Both must do the same work: after enough blocks for the longest latency, their output
    // has to be the same (and not silent).
    juce::AudioBuffer<float> oursOut, theirsOut;

    for (int block = 0; block < 4; ++block)
    {
        oursOut.makeCopyOf (source);
        theirsOut.makeCopyOf (source);
        ours.process (oursOut, midi);
        theirs.process (theirsOut, midi);
    }

    state.counters["output_level"] = oursOut.getMagnitude (0, blockSize);
    float difference = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            difference = juce::jmax (difference, std::abs (oursOut.getSample (ch, i) - theirsOut.getSample (ch, i)));

    state.counters["max_difference"] = difference;

    double oursTotal = 0.0, theirsTotal = 0.0;
    std::int64_t blocks = 0;
    std::vector<double> oursTimes, theirsTimes;
    oursTimes.reserve ((size_t) state.max_iterations);
    theirsTimes.reserve ((size_t) state.max_iterations);

    for (auto _ : state)
    {
        const auto oursFirst = (blocks & 1) == 0;

        for (int turn = 0; turn < 2; ++turn)
        {
            buffer.makeCopyOf (source, true);

            if ((turn == 0) == oursFirst)
                oursTimes.push_back (timeOneBlock (ours, buffer, midi));
            else
                theirsTimes.push_back (timeOneBlock (theirs, buffer, midi));
        }

        ++blocks;
    }

    for (auto t : oursTimes)
        oursTotal += t;

    for (auto t : theirsTimes)
        theirsTotal += t;

    const auto n = (double) juce::jmax<std::int64_t> (1, blocks);
    state.counters["vux_ns"] = oursTotal / n;
    state.counters["juce_ns"] = theirsTotal / n;
    state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
    reportBlockTimes (state, "vux", oursTimes);
    reportBlockTimes (state, "juce", theirsTimes);
    state.counters["vux_latency"] = ours.latency();
    state.counters["juce_latency"] = theirs.latency();
}

template <typename Graph>
void renderOnly (benchmark::State& state, MakeTopology makeTopology)
{
    Graph graph (makeTopology());
    juce::AudioBuffer<float> buffer (2, blockSize), source (2, blockSize);
    juce::MidiBuffer midi;
    GraphTopology::fillWithNoise (source, 1);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        graph.process (buffer, midi);
        benchmark::ClobberMemory();
    }
}

void renderOurs (benchmark::State& state, MakeTopology makeTopology) { renderOnly<VuxGraph> (state, makeTopology); }
void renderTheirs (benchmark::State& state, MakeTopology makeTopology) { renderOnly<JuceGraph> (state, makeTopology); }

} // namespace

BENCHMARK_CAPTURE (compareGraphs, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (compareGraphs, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (compareGraphs, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);

BENCHMARK_CAPTURE (renderOurs, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (renderTheirs, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (renderOurs, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderTheirs, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderOurs, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);
BENCHMARK_CAPTURE (renderTheirs, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);
