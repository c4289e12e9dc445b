// Renders the same topologies in the engine's graph and in the class library's graph, one
// 256-frame block at 48 kHz per iteration, and reports the time per block of each and their
// ratio (engine / library; below 1 means the engine's graph is faster).
#include "engine/AudioProcessorGraph.h"
#include "engine/PlainAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

//==============================================================================
/** A stereo-in, stereo-out block that applies a gain, optionally delayed by its latency. */
class GainBlock : public vux::PlainAudioProcessor<juce::AudioProcessor>
{
public:
    explicit GainBlock (int latencySamples = 0)
        : PlainAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          latency (latencySamples)
    {
        setLatencySamples (latency);
    }

    const juce::String getName() const override { return "Gain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void releaseResources() override {}

    void prepareToPlay (double, int) override
    {
        for (auto& line : lines)
            line.assign ((size_t) juce::jmax (1, latency), 0.0f);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto numSamples = buffer.getNumSamples();

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            juce::FloatVectorOperations::multiply (samples, 0.999f, numSamples);

            if (latency > 0)
                delay (samples, numSamples, lines[(size_t) ch]);
        }

        if (latency > 0)
            position = (position + numSamples) % latency;
    }

private:
    void delay (float* samples, int numSamples, std::vector<float>& line) const
    {
        for (int done = 0, at = position; done < numSamples;)
        {
            const auto run = juce::jmin (numSamples - done, latency - at);
            std::swap_ranges (samples + done, samples + done + run, line.data() + at);
            done += run;
            at = (at + run) % latency;
        }
    }

    const int latency;
    int position = 0;
    std::vector<float> lines[2];
};

/** Sums stereo input pairs into one stereo output. */
class MixerBlock : public vux::PlainAudioProcessor<juce::AudioProcessor>
{
public:
    explicit MixerBlock (int numPairs)
        : PlainAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::discreteChannels (numPairs * 2), true)
                                   .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Mixer"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto numSamples = buffer.getNumSamples();

        for (int ch = 2; ch < getTotalNumInputChannels(); ++ch)
            buffer.addFrom (ch % 2, 0, buffer, ch, 0, numSamples);
    }
};

//==============================================================================
/** A topology: stereo blocks wired pair to pair. Node -1 is the graph's input, -2 its output. */
struct Topology
{
    struct Block
    {
        int latency = 0;
        int mixerPairs = 0;
    };

    struct Link
    {
        int from, to, toPair = 0;
    };

    std::vector<Block> blocks;
    std::vector<Link> links;
};

constexpr int graphInput = -1, graphOutput = -2;

Topology chainOfGains()
{
    Topology t;
    t.blocks.resize (64);

    for (int i = 0; i < 64; ++i)
        t.links.push_back ({ i == 0 ? graphInput : i - 1, i });

    t.links.push_back ({ 63, graphOutput });
    return t;
}

Topology parallelChainsIntoMixer()
{
    Topology t;
    const int mixer = 64;
    t.blocks.resize (64);
    t.blocks.push_back ({ 0, 16 });

    for (int chain = 0; chain < 16; ++chain)
    {
        for (int step = 0; step < 4; ++step)
        {
            const auto index = chain * 4 + step;
            t.links.push_back ({ step == 0 ? graphInput : index - 1, index });
        }

        t.links.push_back ({ chain * 4 + 3, mixer, chain });
    }

    t.links.push_back ({ mixer, graphOutput });
    return t;
}

// 48 blocks plus the graph's input and output: each block takes one or two earlier blocks,
// the last few feed the output, and three of them report latency.
Topology fiftyNodesWithLatency()
{
    Topology t;
    juce::Random random (1234);
    t.blocks.resize (48);
    t.blocks[10].latency = 64;
    t.blocks[25].latency = 128;
    t.blocks[40].latency = 256;

    for (int i = 0; i < 48; ++i)
    {
        const auto sources = i < 3 ? 1 : 1 + (i % 4 == 0 ? 1 : 0);

        for (int s = 0; s < sources; ++s)
        {
            const auto from = i < 3 ? graphInput : juce::jmax (0, i - 1 - random.nextInt (juce::jmin (i, 6)));
            t.links.push_back ({ from, i });
        }
    }

    for (int i = 44; i < 48; ++i)
        t.links.push_back ({ i, graphOutput });

    return t;
}

std::unique_ptr<juce::AudioProcessor> makeBlock (const Topology::Block& block)
{
    if (block.mixerPairs > 0)
        return std::make_unique<MixerBlock> (block.mixerPairs);

    return std::make_unique<GainBlock> (block.latency);
}

//==============================================================================
struct VuxGraph
{
    explicit VuxGraph (const Topology& topology)
    {
        using IO = vux::AudioProcessorGraph::AudioGraphIOProcessor;
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeId);
        ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeId);

        for (const auto& block : topology.blocks)
            ids.push_back (graph.addNode (makeBlock (block))->nodeId);

        for (const auto& link : topology.links)
            for (int ch = 0; ch < 2; ++ch)
                graph.addConnection (idOf (link.from), ch, idOf (link.to), link.toPair * 2 + ch);

        graph.prepareToPlay (sampleRate, blockSize);
    }

    juce::uint32 idOf (int index) const { return ids[(size_t) (index == graphInput ? 0 : index == graphOutput ? 1 : index + 2)]; }
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { graph.processBlock (buffer, midi); }
    int latency() const { return graph.getLatencySamples(); }

    vux::AudioProcessorGraph graph;
    std::vector<juce::uint32> ids;
};

struct JuceGraph
{
    explicit JuceGraph (const Topology& topology)
    {
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        constexpr auto later = juce::AudioProcessorGraph::UpdateKind::async;
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioInputNode), {}, later)->nodeID);
        ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, later)->nodeID);

        for (const auto& block : topology.blocks)
            ids.push_back (graph.addNode (makeBlock (block), {}, later)->nodeID);

        for (const auto& link : topology.links)
            for (int ch = 0; ch < 2; ++ch)
                graph.addConnection ({ { idOf (link.from), ch }, { idOf (link.to), link.toPair * 2 + ch } }, later);

        graph.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> warmUp (2, blockSize);
        juce::MidiBuffer midi;
        graph.processBlock (warmUp, midi);
    }

    juce::AudioProcessorGraph::NodeID idOf (int index) const { return ids[(size_t) (index == graphInput ? 0 : index == graphOutput ? 1 : index + 2)]; }
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { graph.processBlock (buffer, midi); }
    int latency() const { return graph.getLatencySamples(); }

    juce::AudioProcessorGraph graph;
    std::vector<juce::AudioProcessorGraph::NodeID> ids;
};

//==============================================================================
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
}

template <typename Graph>
double timeOneBlock (Graph& graph, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();
    graph.process (buffer, midi);
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

// Both graphs run in the same loop, alternating which goes first, so that machine load
// affects both alike; the counters give each graph's mean time per block and the ratio.
void compareGraphs (benchmark::State& state, Topology (*makeTopology)())
{
    const auto topology = makeTopology();
    VuxGraph ours (topology);
    JuceGraph theirs (topology);

    juce::AudioBuffer<float> buffer (2, blockSize), source (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    fillWithNoise (source, random);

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

    for (auto _ : state)
    {
        const auto oursFirst = (blocks & 1) == 0;

        for (int turn = 0; turn < 2; ++turn)
        {
            buffer.makeCopyOf (source, true);

            if ((turn == 0) == oursFirst)
                oursTotal += timeOneBlock (ours, buffer, midi);
            else
                theirsTotal += timeOneBlock (theirs, buffer, midi);
        }

        ++blocks;
    }

    const auto n = (double) juce::jmax<std::int64_t> (1, blocks);
    state.counters["vux_ns"] = oursTotal / n;
    state.counters["juce_ns"] = theirsTotal / n;
    state.counters["ratio"] = theirsTotal > 0.0 ? oursTotal / theirsTotal : 0.0;
    state.counters["vux_latency"] = ours.latency();
    state.counters["juce_latency"] = theirs.latency();
}

template <typename Graph>
void renderOnly (benchmark::State& state, Topology (*makeTopology)())
{
    Graph graph (makeTopology());
    juce::AudioBuffer<float> buffer (2, blockSize), source (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    fillWithNoise (source, random);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        graph.process (buffer, midi);
        benchmark::ClobberMemory();
    }
}

void renderOurs (benchmark::State& state, Topology (*makeTopology)()) { renderOnly<VuxGraph> (state, makeTopology); }
void renderTheirs (benchmark::State& state, Topology (*makeTopology)()) { renderOnly<JuceGraph> (state, makeTopology); }

} // namespace

BENCHMARK_CAPTURE (compareGraphs, chain_of_64_gains, chainOfGains);
BENCHMARK_CAPTURE (compareGraphs, parallel_16x4_into_mixer, parallelChainsIntoMixer);
BENCHMARK_CAPTURE (compareGraphs, fifty_nodes_3_latent, fiftyNodesWithLatency);

BENCHMARK_CAPTURE (renderOurs, chain_of_64_gains, chainOfGains);
BENCHMARK_CAPTURE (renderTheirs, chain_of_64_gains, chainOfGains);
BENCHMARK_CAPTURE (renderOurs, parallel_16x4_into_mixer, parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderTheirs, parallel_16x4_into_mixer, parallelChainsIntoMixer);
BENCHMARK_CAPTURE (renderOurs, fifty_nodes_3_latent, fiftyNodesWithLatency);
BENCHMARK_CAPTURE (renderTheirs, fifty_nodes_3_latent, fiftyNodesWithLatency);
