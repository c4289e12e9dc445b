/*
 * Checks the allocation counter itself, then uses it to show that audio threads allocate nothing
 * while they render. One test renders a bare graph on a thread of its own while the message thread
 * keeps editing and rebuilding that graph; the other lets a null audio device play a rackspace
 * through repeated fades and restarts. The count is shared by all threads and never reset, so each
 * test compares it with a value read beforehand. Where the counter is unavailable the tests are
 * skipped, because a count of zero would then prove nothing.
 */
#include "AllocationCounter.h"
#include "osc/OSCServer.h"
#include "GraphTestProcessors.h"

#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <thread>

namespace vux::test
{
namespace
{
TEST (AllocationCounter, SeesAllocationsOnlyOnTheCountingThread)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    const auto before = AllocationCounter::getCount();
    // Made before counting starts, so its two allocations must not show up in the difference.
    auto elsewhere = std::make_unique<std::vector<int>> (100);

    AllocationCounter::startCounting();
    auto counted = std::make_unique<std::vector<int>> (100);
    AllocationCounter::stopCounting();

    EXPECT_GE (AllocationCounter::getCount() - before, 2) << "operator new and the vector's storage";

    // Starting the thread may allocate here, but counting is already off on this thread, and the
    // new thread's own flag was never set.
    std::thread other ([] { std::vector<int> notCounted (1000); });
    other.join();
    EXPECT_GE (AllocationCounter::getCount() - before, 2);
    // The bound leaves room for one extra allocation. Had the earlier vector been counted too, its
    // two would bring the total to 4 and fail.
    EXPECT_LT (AllocationCounter::getCount() - before, 4);
}

/** A 50-node graph (the three I/O nodes and 47 processors): effects, instruments played by a
    MIDI generator, three nodes that report latency, fan-out and mixing, all wired from a
    fixed seed so every run builds the same graph. */
struct FiftyNodeGraph : GraphFixture
{
    FiftyNodeGraph() : GraphFixture (2, 2, 256, juce::AudioProcessor::singlePrecision, true)
    {
        TestProcessor::Options generator;
        generator.ins = generator.outs = 0;
        generator.midiOut = true;
        // Sample 17 lies inside the 256-sample block, so the generator sends one note in every
        // block.
        generator.noteToSendAt = 17;
        const auto generatorId = idOf (add (generator));

        // Nodes draw their sources from this list and join it only afterwards, so audio flows from
        // earlier nodes to later ones and no cycle can form.
        std::vector<juce::uint32> audioSources { input };
        const int latencies[] = { 32, 64, 128 };
        juce::Random random (4242);

        for (int i = 0; i < 46; ++i)
        {
            TestProcessor::Options o;
            o.ins = o.outs = 2;
            o.gain = 0.9f;

            // True for i = 4, 13, 22, 31 and 40: five instruments with no audio input, which are
            // fed MIDI instead of being wired to a source.
            if (i % 9 == 4)
            {
                o.ins = 0;
                o.midiIn = true;
            }

            // True for i = 7, 22 and 37, where i / 15 gives 0, 1 and 2 and so picks each latency
            // once. Node 22 is an instrument as well.
            if (i % 15 == 7)
                o.latency = latencies[i / 15];

            const auto id = idOf (add (o));

            if (o.midiIn)
            {
                EXPECT_TRUE (graph.addConnection (generatorId, midi, id, midi));
                EXPECT_TRUE (graph.addConnection (midiInput, midi, id, midi));
            }
            else
                for (int n = 0; n < 1 + (i % 3 == 0 ? 1 : 0); ++n)
                    wire (audioSources[(size_t) random.nextInt ((int) audioSources.size())], id);

            audioSources.push_back (id);
        }

        // The list holds 47 entries, the input and 46 nodes, so the last six nodes are mixed into
        // the output.
        for (size_t i = audioSources.size() - 6; i < audioSources.size(); ++i)
            wire (audioSources[i], output);
    }

    // Results are not checked, because a node that draws two sources can draw the same one twice
    // and the graph refuses the duplicate. For i = 0 this is certain: the input is the only source
    // yet.
    void wire (juce::uint32 source, juce::uint32 dest)
    {
        for (int ch = 0; ch < 2; ++ch)
            graph.addConnection (source, ch, dest, ch);
    }
};

TEST (AudioThreadAllocations, NoneWhileRenderingAndWhileTheGraphChanges)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    FiftyNodeGraph f;
    // Three I/O nodes, the generator and the 46 nodes of the loop.
    ASSERT_EQ (f.graph.getNumNodes(), 50);
    f.rebuild();

    constexpr int blocks = 10000;
    std::atomic<bool> audioDone { false };
    // Starts at -1 so that a result that was never stored cannot pass for zero allocations.
    std::atomic<long> audioAllocations { -1 };

    std::thread audio ([&]
    {
        // The buffers are set up before counting begins, so their own storage is not charged to
        // rendering.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer events;
        events.ensureSize (1024);
        juce::Random noise (7);

        const auto before = AllocationCounter::getCount();
        AllocationCounter::startCounting();

        for (int block = 0; block < blocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; i += 32)
                    buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

            events.clear();
            f.graph.processBlock (buffer, events);
        }

        AllocationCounter::stopCounting();
        // Stored before audioDone is set, so the result is ready once the loop below sees the
        // flag.
        audioAllocations = AllocationCounter::getCount() - before;
        audioDone = true;
    });

    // Meanwhile, on the message thread: connections come and go, nodes are replaced, and
    // every change is rebuilt and handed over while the audio thread renders.
    juce::Random random (99);
    int rebuilds = 0;

    do
    {
        const auto index = random.nextInt (f.graph.getNumConnections());
        // Copied, because the removal ends the life of the entry while its endpoints are still
        // needed to restore the connection.
        const auto c = *f.graph.getConnection (index);
        f.graph.removeConnection (index);
        f.graph.buildRenderingSequence();
        f.graph.addConnection (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex);

        if (rebuilds % 10 == 0)
        {
            TestProcessor::Options replacement;
            replacement.ins = replacement.outs = 2;
            // Adding under the id of an existing node replaces that node and drops its
            // connections, so the next rebuild has to cope with both.
            f.add (replacement, f.graph.getNode (f.graph.getNumNodes() - 1)->nodeId);
        }

        f.graph.buildRenderingSequence();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        ++rebuilds;
    } while (! audioDone);

    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0);
    EXPECT_GT (rebuilds, 0);
}

} // namespace
} // namespace vux::test

namespace vux::test
{
namespace
{
/** The device's audio thread while a rackspace plays, activates, fades out, is removed and
    comes back: it must not allocate at any point. */
TEST (AudioThreadAllocations, NoneWhileARackspacePlaysActivatesAndDeactivates)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's run-time owns the allocator: nothing is counted";

    RackSpaceManager::createInstance();
    ASSERT_TRUE (NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
    auto& probe = NullAudioDeviceType::getProbe();
    // Must stay above the 0.2 peak awaited below, or the test would never see the rackspace as
    // playing.
    probe.inputAmplitude = 0.25f;

    auto rackSpace = std::make_unique<RackSpace> ("Counted", Globals::getInstance(), OSCServer::getInstance());
    rackSpace->maxDeactivationTime = 0.2f;
    auto& graph = rackSpace->getGraph();
    const auto gainId = rackSpace->addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;

    for (int ch = 0; ch < 2; ++ch)
    {
        graph.addConnection (rackSpace->getAudioInputNodeId(), ch, gainId, ch);
        graph.addConnection (gainId, ch, rackSpace->getAudioOutputNodeId(), ch);
    }

    graph.buildRenderingSequence();
    rackSpace->activate();
    // Counting starts only once sound comes out, which keeps the device's start-up out of the
    // measurement.
    ASSERT_TRUE (dispatchUntil ([&] { return probe.lastOutputPeak.load() > 0.2f; }));

    const auto before = AllocationCounter::getCount();
    // The counting flag belongs to each thread, so this thread cannot set it for the device's
    // thread and asks through the probe instead.
    probe.countAllocations = true;

    for (int round = 0; round < 3; ++round)
    {
        EXPECT_TRUE (NullAudioDeviceType::waitForBlocks (20));

        // A fade that runs its course: the player goes once the output is silent.
        rackSpace->deactivate (false, false);
        EXPECT_TRUE (dispatchUntil ([&] { return ! rackSpace->isPlayerRegistered(); }));

        rackSpace->activate();
        EXPECT_TRUE (NullAudioDeviceType::waitForBlocks (20));

        // Taken back in the middle of its fade.
        rackSpace->deactivate (false, false);
        EXPECT_TRUE (NullAudioDeviceType::waitForBlocks (5));
        rackSpace->activate();

        // And dropped at once.
        EXPECT_TRUE (NullAudioDeviceType::waitForBlocks (5));
        rackSpace->deactivate (true, false);
        rackSpace->activate();
    }

    EXPECT_TRUE (NullAudioDeviceType::waitForBlocks (20));
    probe.countAllocations = false;
    EXPECT_EQ (AllocationCounter::getCount() - before, 0);
    // Guards against an empty success: a rackspace that had gone silent could also show zero
    // allocations.
    EXPECT_GT (probe.lastOutputPeak.load(), 0.2f) << "still playing at the end";

    rackSpace.reset();
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
}

} // namespace
} // namespace vux::test
