#include "AllocationCounter.h"
#include "GraphTopology.h"

#include <gtest/gtest.h>

namespace vux::test
{
namespace
{
struct TopologyCase
{
    const char* name;
    GraphTopology (*make)();

    // Where a node mixes several sources, the two graphs add the same signals in another
    // order, which may round the last bit differently.
    float tolerance;
};

const TopologyCase topologies[] = {
    { "a chain of 64 gains", GraphTopology::chainOfGains, 0.0f },
    { "16 chains of 4 into a mixer", GraphTopology::parallelChainsIntoMixer, 0.0f },
    { "50 nodes, 3 of them latent", GraphTopology::fiftyNodesWithLatency, 1.0e-6f },
};

/** Our graph must render what the class library's graph renders from the same nodes and
    connections, sample for sample (to the last bit but where sums are ordered differently):
    the same order of work, the same latency compensation
    (enough blocks pass for every delayed signal to arrive), the same mixing. And it renders
    without allocating, from the first block on. */
TEST (GraphAgainstLibrary, RendersEachTopologyAsTheLibraryDoesWithoutAllocating)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256, blocks = 8;

    for (const auto& topology : topologies)
    {
        SCOPED_TRACE (topology.name);
        AudioProcessorGraph ours;
        juce::AudioProcessorGraph theirs;
        ours.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        theirs.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        topology.make().buildInto (ours, sampleRate, blockSize);
        topology.make().buildInto (theirs, sampleRate, blockSize);
        EXPECT_EQ (ours.getLatencySamples(), theirs.getLatencySamples());

        juce::AudioBuffer<float> oursOut (2, blockSize), theirsOut (2, blockSize);
        juce::MidiBuffer oursMidi, theirsMidi;
        long allocations = 0;
        float level = 0.0f;

        for (int block = 0; block < blocks; ++block)
        {
            GraphTopology::fillWithNoise (oursOut, block);
            GraphTopology::fillWithNoise (theirsOut, block);

            const auto before = AllocationCounter::getCount();
            AllocationCounter::startCounting();
            ours.processBlock (oursOut, oursMidi);
            AllocationCounter::stopCounting();
            allocations += AllocationCounter::getCount() - before;

            theirs.processBlock (theirsOut, theirsMidi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_NEAR (oursOut.getSample (ch, i), theirsOut.getSample (ch, i), topology.tolerance)
                        << "block " << block << ", channel " << ch << ", sample " << i;

            level = oursOut.getMagnitude (0, blockSize);
        }

        EXPECT_GT (level, 0.01f) << "the signal went through";

        if (AllocationCounter::isAvailable())
        {
            EXPECT_EQ (allocations, 0);
        }
    }
}

} // namespace
} // namespace vux::test
