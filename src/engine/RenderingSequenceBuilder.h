#pragma once

#include "engine/AudioProcessorGraph.h"
#include "engine/RenderingSequence.h"

#include <map>
#include <set>

namespace vux
{

/** Turns a graph's nodes and connections into a rendering sequence: the order the nodes run
    in, which shared buffer carries each signal (reusing buffers as soon as no later node reads
    them), and the delays that line up signals of unequal latency. Message thread. */
class RenderingSequenceBuilder
{
public:
    explicit RenderingSequenceBuilder (AudioProcessorGraph& graphToBuild);

    /** Prepares nodes that are not prepared yet, and builds the sequence. */
    std::unique_ptr<RenderingSequence> build();

    /** The latency of the graph found by the last build. */
    int getTotalLatency() const noexcept { return totalLatency; }

private:
    using Node = AudioProcessorGraph::Node;
    using Connection = AudioProcessorGraph::Connection;

    struct AudioEntry
    {
        juce::uint32 nodeId;
        int channel;
    };

    struct Source
    {
        juce::uint32 nodeId;
        int channel;
    };

    static constexpr juce::uint32 freeNodeId = 0xffffffff;
    static constexpr juce::uint32 zeroNodeId = 0xfffffffe;
    static constexpr juce::uint32 anonymousNodeId = 0xfffffffd;
    static constexpr int midiChannel = AudioProcessorGraph::midiChannelIndex;

    void orderNodes();
    bool isAnInputTo (juce::uint32 possibleInput, juce::uint32 nodeId) const;

    void addNodeOperations (Node& node, int step);
    /** `channel` as connections number it; `nodeWritesIt` when the node's processor writes
        its output into the same buffer. */
    int chooseInputBuffer (juce::uint32 nodeId, int channel, bool nodeWritesIt, int step, int maxLatency);
    int chooseSingleSourceBuffer (Source source, int channel, bool nodeWritesIt, int step, int maxLatency);
    int mixSources (const std::vector<Source>& sources, int channel, int step, int maxLatency);
    int chooseMidiBuffer (const Node& node, int step);
    void releaseUnneededBuffers (int step);

    std::vector<Source> sourcesOf (juce::uint32 nodeId, int channel) const;
    int maxSourceLatency (juce::uint32 nodeId) const;
    int getFreeAudioBuffer();
    int getFreeMidiBuffer();
    int getBufferContaining (juce::uint32 nodeId, int channel) const;
    void markBuffer (int index, juce::uint32 nodeId, int channel);
    bool isNeededLater (int step, int inputToIgnore, juce::uint32 nodeId, int channel) const;
    bool connectionExists (juce::uint32 source, int sourceChannel, juce::uint32 dest, int destChannel) const;
    int getNodeDelay (juce::uint32 nodeId) const;
    void addDelayIfNeeded (int buffer, juce::uint32 sourceNodeId, int maxLatency);

    template <typename Op, typename... Args>
    void addOp (Args... args)
    {
        operations.push_back (std::make_unique<Op> (args...));
    }

    static bool isBusy (juce::uint32 nodeId) noexcept { return nodeId != freeNodeId && nodeId != zeroNodeId; }

    AudioProcessorGraph& graph;
    const std::vector<Connection>& connections;

    std::map<juce::uint32, std::set<juce::uint32>> inputTable;
    std::vector<Node*> orderedNodes;
    std::vector<AudioEntry> audioBuffers;
    std::vector<juce::uint32> midiBuffers;
    std::map<juce::uint32, int> nodeDelays;
    int totalLatency = 0;
    RenderingSequence::Operations operations;

    JUCE_DECLARE_NON_COPYABLE (RenderingSequenceBuilder)
};

} // namespace vux
