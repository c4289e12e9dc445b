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
#include <memory>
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

/** Only the work every graph must do for a chain: each processor in turn on the caller's
    block, in place, under its callback lock, with no routing at all. Its time against the
    library's graph bounds the ratio any graph can reach on that topology. */
struct ProcessorsInTurn
{
    explicit ProcessorsInTurn (const GraphTopology& topology) : host (topology)
    {
        using IO = vux::AudioProcessorGraph::AudioGraphIOProcessor;

        for (int i = 0; i < host.graph.getNumNodes(); ++i)
            if (auto* processor = host.graph.getNode (i)->getProcessor(); dynamic_cast<IO*> (processor) == nullptr)
                processors.push_back (processor);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        for (auto* processor : processors)
            runOne (*processor, buffer, midi);
    }

    static void runOne (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const juce::ScopedTryLock lock (processor.getCallbackLock());

        if (lock.isLocked())
            processor.processBlock (buffer, midi);
    }

    VuxGraph host;
    std::vector<juce::AudioProcessor*> processors;
};

/** Only the work every graph must do for the parallel chains: each chain's copy of the
    caller's input in a buffer of its own, its four processors in place, the mixer on all of
    the chains' channels at once, and the mix copied back; no routing at all. */
struct ParallelChainsByHand
{
    static constexpr int numChains = 16, gainsPerChain = 4;

    explicit ParallelChainsByHand (const GraphTopology& topology)
        : bare (topology), work (2 * numChains, blockSize)
    {
        jassert ((int) bare.processors.size() == numChains * gainsPerChain + 1);

        for (int chain = 0; chain < numChains; ++chain)
            chainViews.emplace_back (work.getArrayOfWritePointers() + 2 * chain, 2, blockSize);

        mixerView = std::make_unique<juce::AudioBuffer<float>> (work.getArrayOfWritePointers(), 2 * numChains, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        for (int chain = 0; chain < numChains; ++chain)
        {
            auto& view = chainViews[(size_t) chain];

            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (view.getWritePointer (ch), buffer.getReadPointer (ch), blockSize);

            for (int gain = 0; gain < gainsPerChain; ++gain)
                ProcessorsInTurn::runOne (*bare.processors[(size_t) (chain * gainsPerChain + gain)], view, midi);
        }

        ProcessorsInTurn::runOne (*bare.processors.back(), *mixerView, midi);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), work.getReadPointer (ch), blockSize);
    }

    ProcessorsInTurn bare;
    juce::AudioBuffer<float> work;
    std::vector<juce::AudioBuffer<float>> chainViews;
    std::unique_ptr<juce::AudioBuffer<float>> mixerView;
};

/** The processors of a chain in turn without their callback locks: not a sound way to run
    them, only the measure of what the locks cost against the library's graph. */
struct ProcessorsWithoutLocks
{
    explicit ProcessorsWithoutLocks (const GraphTopology& topology) : locked (topology) {}

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        for (auto* processor : locked.processors)
            processor->processBlock (buffer, midi);
    }

    ProcessorsInTurn locked;
};

/** The same work as ParallelChainsByHand, with the channels where the engine's graph puts
    them: one buffer whose channel 0 stays silent, the input copied into channels 1 and 2,
    chain k in channels 3 + 2k, the last chain in place on the input's channels, the mixer over
    all of them and the mix taken from its first two. Its time against ParallelChainsByHand
    tells what the placement of the channels costs, apart from any routing. */
struct ParallelChainsInGraphLayout
{
    static constexpr int numChains = ParallelChainsByHand::numChains;
    static constexpr int gainsPerChain = ParallelChainsByHand::gainsPerChain;

    explicit ParallelChainsInGraphLayout (const GraphTopology& topology)
        : bare (topology), work (3 + 2 * (numChains - 1), blockSize)
    {
        work.clear();

        for (int chain = 0; chain < numChains; ++chain)
        {
            const auto first = chain == numChains - 1 ? 1 : 3 + 2 * chain;
            chainViews.emplace_back (work.getArrayOfWritePointers() + first, 2, blockSize);
            mixerChannels.push_back (work.getWritePointer (first));
            mixerChannels.push_back (work.getWritePointer (first + 1));
        }

        mixerView = std::make_unique<juce::AudioBuffer<float>> (mixerChannels.data(), 2 * numChains, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (work.getWritePointer (1 + ch), buffer.getReadPointer (ch), blockSize);

        for (int chain = 0; chain < numChains; ++chain)
        {
            auto& view = chainViews[(size_t) chain];

            if (chain < numChains - 1)
                for (int ch = 0; ch < 2; ++ch)
                    juce::FloatVectorOperations::copy (view.getWritePointer (ch), work.getReadPointer (1 + ch), blockSize);

            for (int gain = 0; gain < gainsPerChain; ++gain)
                ProcessorsInTurn::runOne (*bare.processors[(size_t) (chain * gainsPerChain + gain)], view, midi);
        }

        ProcessorsInTurn::runOne (*bare.processors.back(), *mixerView, midi);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), mixerView->getReadPointer (ch), blockSize);
    }

    ProcessorsInTurn bare;
    juce::AudioBuffer<float> work;
    std::vector<juce::AudioBuffer<float>> chainViews;
    std::vector<float*> mixerChannels;
    std::unique_ptr<juce::AudioBuffer<float>> mixerView;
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

// Both run in the same loop, alternating which goes first, so that machine load affects both
// alike; the counters give each one's mean time per block and the ratio of the means (the
// budget), and each one's median, 99th percentile and longest block.
template <typename Ours, typename Theirs>
void timeSideBySide (benchmark::State& state, Ours& ours, Theirs& theirs, const juce::AudioBuffer<float>& source,
                     const std::string& oursName = "vux")
{
    juce::AudioBuffer<float> buffer (source.getNumChannels(), source.getNumSamples());
    juce::MidiBuffer midi;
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
    state.counters[oursName + "_ns"] = oursTotal / n;
    state.counters["juce_ns"] = theirsTotal / n;
    state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
    reportBlockTimes (state, oursName, oursTimes);
    reportBlockTimes (state, "juce", theirsTimes);
}

// After a check that both graphs compute the same, they are timed side by side.
void compareGraphs (benchmark::State& state, MakeTopology makeTopology)
{
    const auto topology = makeTopology();
    VuxGraph ours (topology);
    JuceGraph theirs (topology);

    juce::AudioBuffer<float> source (2, blockSize);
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

    timeSideBySide (state, ours, theirs, source);
    state.counters["vux_latency"] = ours.latency();
    state.counters["juce_latency"] = theirs.latency();
}

// The same comparison over several places in memory: where a block's buffers lie moved the
// time of the very same processors by nearly a factor of two on the machine this was written
// on, more than the difference between the graphs. Each of four pairs of graphs is built
// beside a spacer of another size, so that their buffers land elsewhere, and the blocks come
// in four caller buffers at different offsets; the counters give the ratio over all of them
// and the lowest and highest ratio of one pair.
template <typename Ours>
void compareOverPlacements (benchmark::State& state, MakeTopology makeTopology, const std::string& oursName)
{
    constexpr int numPlaces = 4;
    const auto topology = makeTopology();
    std::vector<std::unique_ptr<Ours>> ours;
    std::vector<std::unique_ptr<JuceGraph>> theirs;
    std::vector<std::vector<char>> spacers;

    for (int place = 0; place < numPlaces; ++place)
    {
        spacers.emplace_back ((size_t) (place * 1088 + 64));
        ours.push_back (std::make_unique<Ours> (topology));
        spacers.emplace_back ((size_t) (place * 2112 + 192));
        theirs.push_back (std::make_unique<JuceGraph> (topology));
    }

    juce::AudioBuffer<float> source (2, blockSize);
    GraphTopology::fillWithNoise (source, 1);

    // Caller buffers whose channels start at different offsets within their pages.
    std::vector<std::vector<float>> callerData;
    std::vector<juce::AudioBuffer<float>> callers;

    for (int place = 0; place < numPlaces; ++place)
        callerData.emplace_back ((size_t) (2 * blockSize + 16 * place + 16));

    for (int place = 0; place < numPlaces; ++place)
    {
        float* channels[] = { callerData[(size_t) place].data() + 4 * place, callerData[(size_t) place].data() + 4 * place + blockSize };
        callers.emplace_back (channels, 2, blockSize);
    }

    juce::MidiBuffer midi;
    std::vector<double> oursTotals (numPlaces, 0.0), theirsTotals (numPlaces, 0.0);
    std::int64_t blocks = 0;

    for (auto _ : state)
    {
        const auto pair = (size_t) (blocks % numPlaces);
        auto& buffer = callers[(size_t) ((blocks / numPlaces) % numPlaces)];
        const auto oursFirst = ((blocks / (numPlaces * numPlaces)) & 1) == 0;

        for (int turn = 0; turn < 2; ++turn)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), source.getReadPointer (ch), blockSize);

            if ((turn == 0) == oursFirst)
                oursTotals[pair] += timeOneBlock (*ours[pair], buffer, midi);
            else
                theirsTotals[pair] += timeOneBlock (*theirs[pair], buffer, midi);
        }

        ++blocks;
    }

    double oursTotal = 0.0, theirsTotal = 0.0, lowest = 1.0e9, highest = 0.0;

    for (size_t pair = 0; pair < (size_t) numPlaces; ++pair)
    {
        oursTotal += oursTotals[pair];
        theirsTotal += theirsTotals[pair];

        if (theirsTotals[pair] > 0.0)
        {
            lowest = std::min (lowest, oursTotals[pair] / theirsTotals[pair]);
            highest = std::max (highest, oursTotals[pair] / theirsTotals[pair]);
        }
    }

    const auto n = (double) juce::jmax<std::int64_t> (1, blocks);
    state.counters[oursName + "_ns"] = oursTotal / n;
    state.counters["juce_ns"] = theirsTotal / n;
    state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
    state.counters["ratio_lowest_pair"] = highest > 0.0 ? lowest : 0.0;
    state.counters["ratio_highest_pair"] = highest;
}

void compareGraphsOverPlacements (benchmark::State& state, MakeTopology makeTopology)
{
    compareOverPlacements<VuxGraph> (state, makeTopology, "vux");
}

// The least work of a topology, done by hand, over the same places in memory.
template <typename Bare>
void processorsOverPlacements (benchmark::State& state, MakeTopology makeTopology, const Bare*)
{
    compareOverPlacements<Bare> (state, makeTopology, "processors");
}

// The least work a topology needs, done by hand, against the library's graph: the ratio no
// graph can go below on that topology. The output is checked like the graphs' own. The last
// argument only names the kind of work.
template <typename Bare>
void processorsAgainstLibrary (benchmark::State& state, MakeTopology makeTopology, const Bare*)
{
    const auto topology = makeTopology();
    Bare bare (topology);
    JuceGraph theirs (topology);

    juce::AudioBuffer<float> source (2, blockSize), bareOut, theirsOut;
    juce::MidiBuffer midi;
    GraphTopology::fillWithNoise (source, 1);
    bareOut.makeCopyOf (source);
    theirsOut.makeCopyOf (source);
    bare.process (bareOut, midi);
    theirs.process (theirsOut, midi);
    float difference = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            difference = juce::jmax (difference, std::abs (bareOut.getSample (ch, i) - theirsOut.getSample (ch, i)));

    state.counters["max_difference"] = difference;
    timeSideBySide (state, bare, theirs, source, "processors");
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
BENCHMARK_CAPTURE (processorsAgainstLibrary, chain_of_64_gains, GraphTopology::chainOfGains,
                   static_cast<const ProcessorsInTurn*> (nullptr));
BENCHMARK_CAPTURE (processorsAgainstLibrary, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer,
                   static_cast<const ParallelChainsByHand*> (nullptr));
BENCHMARK_CAPTURE (processorsAgainstLibrary, chain_of_64_gains_without_locks, GraphTopology::chainOfGains,
                   static_cast<const ProcessorsWithoutLocks*> (nullptr));
BENCHMARK_CAPTURE (processorsAgainstLibrary, parallel_16x4_in_graph_layout, GraphTopology::parallelChainsIntoMixer,
                   static_cast<const ParallelChainsInGraphLayout*> (nullptr));
BENCHMARK_CAPTURE (processorsOverPlacements, chain_of_64_gains, GraphTopology::chainOfGains,
                   static_cast<const ProcessorsInTurn*> (nullptr));
BENCHMARK_CAPTURE (processorsOverPlacements, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer,
                   static_cast<const ParallelChainsByHand*> (nullptr));
BENCHMARK_CAPTURE (processorsOverPlacements, chain_of_64_gains_without_locks, GraphTopology::chainOfGains,
                   static_cast<const ProcessorsWithoutLocks*> (nullptr));
BENCHMARK_CAPTURE (processorsOverPlacements, parallel_16x4_in_graph_layout, GraphTopology::parallelChainsIntoMixer,
                   static_cast<const ParallelChainsInGraphLayout*> (nullptr));
BENCHMARK_CAPTURE (compareGraphsOverPlacements, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (compareGraphsOverPlacements, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (compareGraphsOverPlacements, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);

BENCHMARK_CAPTURE (renderOurs, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (renderTheirs, chain_of_64_gains, GraphTopology::chainOfGains);
BENCHMARK_CAPTURE (renderOurs, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderTheirs, parallel_16x4_into_mixer, GraphTopology::parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderOurs, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);
BENCHMARK_CAPTURE (renderTheirs, fifty_nodes_3_latent, GraphTopology::fiftyNodesWithLatency);
