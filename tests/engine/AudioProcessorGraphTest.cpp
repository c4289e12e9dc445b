/*
 * Exercises how the graph is edited, without rendering any audio. Each test builds its own graph,
 * adds small test processors as nodes, joins them by node id and channel, then checks the node and
 * connection lists that result. Between them the tests pin down how ids are given out, the sorted
 * order of the connection list, which connections are refused, and which ones disappear when a
 * node is replaced, removed or loses channels. The last test covers the I/O nodes, whose channel
 * counts mirror those of the graph around them.
 */
#include "GraphTestProcessors.h"

#include <gtest/gtest.h>

namespace vux::test
{
namespace
{
using Graph = AudioProcessorGraph;

/** Records every removal that reaches the overridable hooks, as the rackspace's graph sees them. */
class HookRecordingGraph : public Graph
{
public:
    // The index is noted before the base class removes the entry, so each recorded value is a
    // position in the list as it stood just before that removal.
    void removeConnection (int index) override
    {
        removedIndexes.push_back (index);
        Graph::removeConnection (index);
    }

    using Graph::removeConnection;
    std::vector<int> removedIndexes;
};

TestProcessor::Options channels (int ins, int outs)
{
    TestProcessor::Options o;
    o.ins = ins;
    o.outs = outs;
    return o;
}

std::unique_ptr<TestProcessor> makeProcessor (int ins, int outs, bool midiIn = false, bool midiOut = false)
{
    auto o = channels (ins, outs);
    o.midiIn = midiIn;
    o.midiOut = midiOut;
    return std::make_unique<TestProcessor> (o);
}

TEST (AudioProcessorGraph, RefusesNullSelfAndRepeatedProcessors)
{
    Graph graph;
    auto processor = makeProcessor (1, 1);
    // The graph takes ownership below, so this plain pointer is what remains for trying to add the
    // same processor again.
    auto* raw = processor.get();

    EXPECT_EQ (graph.addNode (nullptr), nullptr);
    EXPECT_EQ (graph.addNode (&graph), nullptr);

    auto* node = graph.addNode (std::move (processor));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->nodeId, 1u);
    // The graph already owns this processor, so the refusal must not delete it: the node is still
    // used two lines further down.
    EXPECT_EQ (graph.addNode (raw), nullptr) << "a processor can be in the graph only once";
    EXPECT_EQ (graph.getNumNodes(), 1);
    EXPECT_TRUE (node->isPrepared()) << "nodes are prepared when added";
}

TEST (AudioProcessorGraph, AddingWithATakenIdReplacesTheNodeAndItsConnections)
{
    HookRecordingGraph graph;
    const auto a = graph.addNode (makeProcessor (1, 1))->nodeId;
    // Asking for id 7 leaves a gap: the first node has 1, this one 7, and the next automatic id is
    // 8, not 2.
    ASSERT_NE (graph.addNode (makeProcessor (1, 1), 7), nullptr);
    const auto c = graph.addNode (makeProcessor (1, 1))->nodeId;
    EXPECT_EQ (c, 8u) << "ids handed out follow the highest id requested";

    // Two of these three connections touch node 7 and the third goes past it, so replacing node 7
    // must remove exactly two and leave one.
    ASSERT_TRUE (graph.addConnection (a, 0, 7, 0));
    ASSERT_TRUE (graph.addConnection (7, 0, c, 0));
    ASSERT_TRUE (graph.addConnection (a, 0, c, 0));

    // The replacement also has a channel 0 on both sides, so the old connections would still be
    // legal. They go because their node was replaced, not because a channel is missing.
    auto replacement = makeProcessor (2, 2);
    auto* replacementRaw = replacement.get();
    ASSERT_NE (graph.addNode (std::move (replacement), 7), nullptr);

    EXPECT_EQ (graph.getNodeForId (7)->getProcessor(), replacementRaw);
    EXPECT_EQ (graph.getNumNodes(), 3);
    ASSERT_EQ (graph.getNumConnections(), 1);
    EXPECT_NE (graph.getConnectionBetween (a, 0, c, 0), nullptr);
    EXPECT_EQ (graph.removedIndexes.size(), 2u) << "each removal goes through the overridable hook";
    // Reusing id 7 must not pull the counter back, since 8 still belongs to another node.
    EXPECT_GE (graph.addNode (makeProcessor (1, 1))->nodeId, 9u);
}

TEST (AudioProcessorGraph, RemovingANodeRemovesItsConnectionsFromTheHighestIndexDown)
{
    HookRecordingGraph graph;
    const auto a = graph.addNode (makeProcessor (2, 2))->nodeId;
    const auto b = graph.addNode (makeProcessor (2, 2))->nodeId;
    const auto other = graph.addNode (makeProcessor (2, 2))->nodeId;

    // The ids are 1, 2 and 3, so the sorted list reads 1:0 > 2:0, 1:1 > 2:1, 2:0 > 3:1, 3:0 > 1:0,
    // whatever the order of these calls. Node 2 is part of entries 0, 1 and 2.
    ASSERT_TRUE (graph.addConnection (a, 0, b, 0));
    ASSERT_TRUE (graph.addConnection (other, 0, a, 0));
    ASSERT_TRUE (graph.addConnection (a, 1, b, 1));
    ASSERT_TRUE (graph.addConnection (b, 0, other, 1));

    EXPECT_TRUE (graph.removeNode (b));
    // Going downwards keeps the indexes still to be visited valid. Removing entry 0 first would
    // shift the others down by one.
    EXPECT_EQ (graph.removedIndexes, (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ (graph.getNumConnections(), 1);
    EXPECT_EQ (graph.getNodeForId (b), nullptr);
    EXPECT_FALSE (graph.removeNode (b));
}

TEST (AudioProcessorGraph, KeepsConnectionsSortedBySourceThenDestinationNode)
{
    Graph graph;
    const auto a = graph.addNode (makeProcessor (2, 2))->nodeId;
    const auto b = graph.addNode (makeProcessor (2, 2))->nodeId;
    const auto c = graph.addNode (makeProcessor (2, 2))->nodeId;

    // Added out of order on purpose of the check: only sorting on insertion can produce the
    // expected list.
    ASSERT_TRUE (graph.addConnection (b, 0, c, 0));
    ASSERT_TRUE (graph.addConnection (a, 1, b, 0));
    ASSERT_TRUE (graph.addConnection (a, 0, c, 1));
    ASSERT_TRUE (graph.addConnection (a, 0, b, 1));

    // The destination node decides before the source channel.
    const std::vector<Graph::Connection> expected { { a, 0, b, 1 }, { a, 1, b, 0 }, { a, 0, c, 1 }, { b, 0, c, 0 } };

    ASSERT_EQ (graph.getNumConnections(), (int) expected.size());

    for (int i = 0; i < graph.getNumConnections(); ++i)
        EXPECT_TRUE (*graph.getConnection (i) == expected[(size_t) i]) << "at index " << i;

    // No connection ever ran from the third node back to the first, so removal by endpoints
    // reports false and the list stays as it is.
    EXPECT_FALSE (graph.removeConnection (c, 0, a, 0));
    EXPECT_TRUE (graph.removeConnection (a, 1, b, 0));
    EXPECT_EQ (graph.getConnectionBetween (a, 1, b, 0), nullptr);
}

TEST (AudioProcessorGraph, ConnectionRules)
{
    Graph graph;
    const auto effect = graph.addNode (makeProcessor (2, 2))->nodeId;
    const auto synth = graph.addNode (makeProcessor (0, 2, true, false))->nodeId;
    const auto midiSource = graph.addNode (makeProcessor (0, 0, false, true))->nodeId;
    const auto midiFx = graph.addNode (makeProcessor (1, 1, true, true))->nodeId;
    // This connection must exist before the table runs, because the "duplicate" case repeats it.
    ASSERT_TRUE (graph.addConnection (effect, 0, midiFx, 0));

    struct Case
    {
        const char* what;
        juce::uint32 source;
        int sourceChannel;
        juce::uint32 dest;
        int destChannel;
        bool allowed;
    };

    // The cases run in order on one graph, and the two accepted connections stay in it for the
    // later ones. Ids run from 1 to 4, so 99 names no node. The range cases use the first channel
    // past the end: the effect has outputs 0 and 1, so 2 is refused, and the last processor has
    // only input 0, so 1 is refused.
    const Case cases[] = {
        { "audio to audio", synth, 1, effect, 1, true },
        { "MIDI to MIDI", midiSource, midi, synth, midi, true },
        { "duplicate", effect, 0, midiFx, 0, false },
        { "node to itself", effect, 0, effect, 1, false },
        { "negative source channel", effect, -1, midiFx, 0, false },
        { "negative destination channel", effect, 0, midiFx, -1, false },
        { "audio to the MIDI channel", effect, 0, midiFx, midi, false },
        { "MIDI channel to audio", midiSource, midi, effect, 0, false },
        { "missing source node", 99, 0, effect, 0, false },
        { "missing destination node", effect, 0, 99, 0, false },
        { "source channel out of range", effect, 2, midiFx, 0, false },
        { "destination channel out of range", effect, 1, midiFx, 1, false },
        { "MIDI into a processor that does not accept it", midiSource, midi, effect, midi, false },
        { "MIDI from a processor that does not produce it", synth, midi, midiFx, midi, false },
    };

    for (const auto& c : cases)
    {
        // Taken before canConnect, so the count check also shows that merely asking adds nothing
        // and that a refused connection leaves the list unchanged.
        const auto before = graph.getNumConnections();
        EXPECT_EQ (graph.canConnect (c.source, c.sourceChannel, c.dest, c.destChannel), c.allowed) << c.what;
        EXPECT_EQ (graph.addConnection (c.source, c.sourceChannel, c.dest, c.destChannel), c.allowed) << c.what;
        EXPECT_EQ (graph.getNumConnections(), before + (c.allowed ? 1 : 0)) << c.what;
    }
}

TEST (AudioProcessorGraph, RemovesConnectionsFromChannelsAProcessorLost)
{
    Graph graph;
    auto source = makeProcessor (0, 3);
    auto* sourceRaw = source.get();
    const auto a = graph.addNode (std::move (source))->nodeId;
    const auto b = graph.addNode (makeProcessor (3, 3))->nodeId;

    for (int ch = 0; ch < 3; ++ch)
        ASSERT_TRUE (graph.addConnection (a, ch, b, ch));

    // With every channel still present there is nothing to remove, and the return value says so.
    EXPECT_FALSE (graph.removeIllegalConnections());

    // The source keeps output 0 only, so the connections from outputs 1 and 2 become illegal
    // although the destination still has all three inputs.
    sourceRaw->setChannelCounts (0, 1);
    EXPECT_TRUE (graph.removeIllegalConnections());
    ASSERT_EQ (graph.getNumConnections(), 1);
    EXPECT_NE (graph.getConnectionBetween (a, 0, b, 0), nullptr);
}

TEST (AudioProcessorGraph, IONodesTakeTheGraphsChannelCounts)
{
    Graph graph;
    // Different input and output counts make a mix-up of the two directions visible in the checks
    // below.
    graph.setPlayConfigDetails (2, 6, 48000.0, 512);

    using IO = Graph::AudioGraphIOProcessor;
    auto* in = dynamic_cast<IO*> (graph.addNode (std::make_unique<IO> (IO::audioInputNode))->getProcessor());
    auto* out = dynamic_cast<IO*> (graph.addNode (std::make_unique<IO> (IO::audioOutputNode))->getProcessor());
    auto* midiIn = dynamic_cast<IO*> (graph.addNode (std::make_unique<IO> (IO::midiInputNode))->getProcessor());
    ASSERT_TRUE (in != nullptr && out != nullptr && midiIn != nullptr);

    // The direction flips inside the graph: its 2 inputs leave the input node as outputs, and its
    // 6 outputs enter the output node as inputs.
    EXPECT_EQ (in->getTotalNumInputChannels(), 0);
    EXPECT_EQ (in->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (out->getTotalNumInputChannels(), 6);
    EXPECT_EQ (out->getTotalNumOutputChannels(), 0);
    EXPECT_EQ (midiIn->getTotalNumInputChannels() + midiIn->getTotalNumOutputChannels(), 0);
    EXPECT_TRUE (midiIn->producesMidi());
    EXPECT_FALSE (midiIn->acceptsMidi());

    juce::PluginDescription description;
    out->fillInPluginDescription (description);
    EXPECT_EQ (description.name, "Audio Output");
    // The id is derived from the name alone, so it is the same in every run.
    EXPECT_EQ (description.uniqueId, juce::String ("Audio Output").hashCode());
    EXPECT_EQ (description.pluginFormatName, "Internal");
    EXPECT_EQ (description.category, "I/O devices");
    EXPECT_EQ (description.numInputChannels, 6);
    EXPECT_EQ (description.numOutputChannels, 0);
}

} // namespace
} // namespace vux::test
