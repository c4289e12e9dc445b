#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vux::test
{

/** A stereo graph's shape: blocks that apply a gain (some of them delayed by the latency they
    report) or sum stereo pairs, wired pair to pair. The same shapes are rendered by the
    graph benchmark and compared with the class library's graph by the tests, so both
    measure and check exactly the graphs that are built here. */
struct GraphTopology
{
    struct Block
    {
        int latency = 0;
        int mixerPairs = 0;   // above 0: sums this many stereo input pairs into one pair
    };

    struct Link
    {
        int from, to, toPair = 0;
    };

    /** Block indices that stand for the graph's own input and output. */
    static constexpr int graphInput = -1, graphOutput = -2;

    std::vector<Block> blocks;
    std::vector<Link> links;

    /** 64 gains one after the other. */
    static GraphTopology chainOfGains();

    /** 16 chains of 4 gains, all fed by the input, summed by one mixer. */
    static GraphTopology parallelChainsIntoMixer();

    /** 48 gains, each fed by one or two earlier ones, three of them latent. */
    static GraphTopology fiftyNodesWithLatency();

    /** Adds the I/O nodes, the blocks and their connections to a stereo graph whose play
        configuration is set, then prepares it. */
    void buildInto (AudioProcessorGraph& graph, double sampleRate, int blockSize) const;
    void buildInto (juce::AudioProcessorGraph& graph, double sampleRate, int blockSize) const;

    /** Fills every channel with the same low-level noise for the same seed. */
    static void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed);
};

} // namespace vux::test
