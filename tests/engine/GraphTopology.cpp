/*
 * Turns lists of blocks and links into rendered graphs. The factories describe a shape by block
 * index alone; buildInto then makes one processor per block and two connections per link, and
 * prepares the graph last. Both overloads create their nodes in the same order, input, output,
 * then the blocks, because idOf turns a block index into a position in that list of ids. A gain's
 * delay matches the latency it reports, so a graph that compensates for latency has something real
 * to align.
 */
#include "GraphTopology.h"

#include "engine/PlainAudioProcessor.h"

namespace vux::test
{
namespace topology
{
/** A stereo-in, stereo-out block that applies a gain, optionally delayed by its latency. */
class GainBlock : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    explicit GainBlock (int latencySamples)
        : PlainAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          latency (latencySamples)
    {
        // The graph learns the delay from this value alone, so it has to equal the length of the
        // ring that processBlock uses.
        setLatencySamples (latency);
    }

    const juce::String getName() const override { return "Gain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void releaseResources() override {}

    void prepareToPlay (double, int) override
    {
        // Refilling with zeros lets position stay where it was: from any start the ring first
        // gives back latency samples of silence. The minimum of 1 only matters without latency,
        // when the ring is not used.
        for (auto& line : lines)
            line.assign ((size_t) juce::jmax (1, latency), 0.0f);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto numSamples = buffer.getNumSamples();

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            // Just below unity, so a long chain stays audible yet shows a missed or doubled block:
            // 64 gains give about 0.938.
            juce::FloatVectorOperations::multiply (samples, 0.999f, numSamples);

            if (latency > 0)
                delay (samples, numSamples, lines[(size_t) ch]);
        }

        // Moves on once per block, after both channels, because both rings start at the same
        // position. Advancing inside the loop would shift the second channel's delay.
        if (latency > 0)
            position = (position + numSamples) % latency;
    }

private:
    // Swaps the block with the ring in place: each slot gives up its old sample and keeps the new
    // one. With latency 64, position 0 and 100 samples, the runs are 64 and 36 long; the second
    // puts sample 0 at place 64, and position becomes 36. Needs a latency above 0, or no run would
    // advance.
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
class MixerBlock : public PlainAudioProcessor<juce::AudioProcessor>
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

        // The first pair already lies in the output channels, so adding starts at channel 2. Even
        // channels go left and odd ones right: channel 5, the right side of pair 2, is added to
        // channel 1.
        for (int ch = 2; ch < getTotalNumInputChannels(); ++ch)
            buffer.addFrom (ch % 2, 0, buffer, ch, 0, numSamples);
    }
};

std::unique_ptr<juce::AudioProcessor> makeBlock (const GraphTopology::Block& block)
{
    // A mixer count above 0 decides alone; the block's latency is then ignored.
    if (block.mixerPairs > 0)
        return std::make_unique<MixerBlock> (block.mixerPairs);

    return std::make_unique<GainBlock> (block.latency);
}

/** Maps a link's block index to the id the graph gave that node; the graph's input and
    output come first. */
template <typename Id>
Id idOf (const std::vector<Id>& ids, int index)
{
    // The two constants need their own cases: index + 2 would send graphInput (-1) to the output's
    // slot and graphOutput (-2) to the input's. Block 0 is at slot 2.
    return ids[(size_t) (index == GraphTopology::graphInput ? 0 : index == GraphTopology::graphOutput ? 1 : index + 2)];
}
} // namespace topology

//==============================================================================
GraphTopology GraphTopology::chainOfGains()
{
    GraphTopology t;
    t.blocks.resize (64);

    for (int i = 0; i < 64; ++i)
        t.links.push_back ({ i == 0 ? graphInput : i - 1, i });

    t.links.push_back ({ 63, graphOutput });
    return t;
}

GraphTopology GraphTopology::parallelChainsIntoMixer()
{
    GraphTopology t;
    // The index the mixer gets by being pushed after the 64 gains.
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

        // The chain's number is also its mixer pair: chain 2 ends in block 11 and feeds mixer
        // channels 4 and 5.
        t.links.push_back ({ chain * 4 + 3, mixer, chain });
    }

    t.links.push_back ({ mixer, graphOutput });
    return t;
}

// Each block takes one or two earlier blocks, the last few feed the output.
GraphTopology GraphTopology::fiftyNodesWithLatency()
{
    GraphTopology t;
    // The fixed seed gives the same wiring on every call, so both graph classes can be built from
    // one shape. Another draw, or a changed order of draws, gives a different shape.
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
            // The draw is below min (i, 6), so a source lies one to six blocks back and before
            // block i, which rules out cycles: block 3 takes 0 to 2, block 20 takes 14 to 19.
            const auto from = i < 3 ? graphInput : juce::jmax (0, i - 1 - random.nextInt (juce::jmin (i, 6)));
            t.links.push_back ({ from, i });
        }
    }

    for (int i = 44; i < 48; ++i)
        t.links.push_back ({ i, graphOutput });

    return t;
}

//==============================================================================
void GraphTopology::buildInto (AudioProcessorGraph& graph, double sampleRate, int blockSize) const
{
    using IO = AudioProcessorGraph::AudioGraphIOProcessor;
    std::vector<juce::uint32> ids;
    ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeId);
    ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeId);

    for (const auto& block : blocks)
        ids.push_back (graph.addNode (topology::makeBlock (block))->nodeId);

    for (const auto& link : links)
        for (int ch = 0; ch < 2; ++ch)
            graph.addConnection (topology::idOf (ids, link.from), ch, topology::idOf (ids, link.to), link.toPair * 2 + ch);

    graph.prepareToPlay (sampleRate, blockSize);
}

void GraphTopology::buildInto (juce::AudioProcessorGraph& graph, double sampleRate, int blockSize) const
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    // With the default update kind each added node or connection would rebuild the rendering
    // sequence; async puts that off while the graph is still being wired.
    constexpr auto later = juce::AudioProcessorGraph::UpdateKind::async;
    std::vector<juce::AudioProcessorGraph::NodeID> ids;
    ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioInputNode), {}, later)->nodeID);
    ids.push_back (graph.addNode (std::make_unique<IO> (IO::audioOutputNode), {}, later)->nodeID);

    for (const auto& block : blocks)
        ids.push_back (graph.addNode (topology::makeBlock (block), {}, later)->nodeID);

    for (const auto& link : links)
        for (int ch = 0; ch < 2; ++ch)
            graph.addConnection ({ { topology::idOf (ids, link.from), ch }, { topology::idOf (ids, link.to), link.toPair * 2 + ch } }, later);

    // Preparing builds the library graph's rendering sequence at once.
    graph.prepareToPlay (sampleRate, blockSize);
}

void GraphTopology::fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    // One generator runs on through all channels, so they differ from each other, and repeating
    // the noise takes the same buffer size as well as the same seed. Values lie between -0.1 and
    // 0.1.
    juce::Random random (seed);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
}

} // namespace vux::test
