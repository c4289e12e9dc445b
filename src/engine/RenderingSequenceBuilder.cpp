/*
 * Plans how a graph is rendered and emits the operations that do it. After sorting the nodes so
 * that sources come before what they feed, feedback loops aside, build simulates the run node by
 * node. audioBuffers and midiBuffers record whose signal each shared buffer holds at that moment,
 * and the choice to copy, mix or reuse a buffer rests on that record. Operations run in the order
 * they are added, so the record and the operations must change in step.
 */
#include "engine/RenderingSequenceBuilder.h"

#include "engine/ProcessorChannelOrder.h"

#include <algorithm>

namespace vux
{

using namespace GraphRenderingOps;

// Keeps references to the graph and its connection list, so both must outlive the builder, and the
// list must not change while it builds.
RenderingSequenceBuilder::RenderingSequenceBuilder (AudioProcessorGraph& graphToBuild)
    : graph (graphToBuild), connections (graphToBuild.connections)
{
}

std::unique_ptr<RenderingSequence> RenderingSequenceBuilder::build()
{
    // Collects each node's direct sources, audio and MIDI alike. The table must be complete before
    // orderNodes, which follows it through nodes that are not placed yet.
    for (const auto& c : connections)
        inputTable[c.destNodeId].insert (c.sourceNodeId);

    orderNodes();
    inputTable.clear();

    // Buffer 0 of each kind is the silent one that unconnected inputs read.
    audioBuffers.assign (1, { zeroNodeId, 0 });
    midiBuffers.assign (1, zeroNodeId);

    for (size_t i = 0; i < orderedNodes.size(); ++i)
        addNodeOperations (*orderedNodes[i], (int) i);

    // The two lists only grow during the loop, so their sizes now cover every buffer index the
    // operations use.
    return std::make_unique<RenderingSequence> (std::move (operations),
                                                (int) audioBuffers.size(),
                                                (int) midiBuffers.size(),
                                                graph.getBlockSize(),
                                                graph.isUsingDoublePrecision());
}

//==============================================================================
void RenderingSequenceBuilder::orderNodes()
{
    // An insertion sort: each node goes in front of the first placed node it feeds, directly or
    // through others. With A feeding B, B feeding C, and nodes taken as C, A, B, the list becomes
    // C, then A C, then A B C. A goes ahead of C although only B links them.
    for (const auto& node : graph.nodes)
    {
        // Must happen before addNodeOperations, which reads the processor's channel counts and
        // latency.
        graph.prepareNode (*node);

        const auto position = std::find_if (orderedNodes.begin(), orderedNodes.end(), [&] (const Node* other)
        {
            return isAnInputTo (node->nodeId, other->nodeId);
        });

        // A node that feeds none of the placed ones is appended. In a loop of two nodes, the one
        // taken second goes first and hears silence from the other.
        orderedNodes.insert (position, node.get());
    }
}

// Follows the inputs back from nodeId. Every node is visited once, which finds the same
// answer as trying every path, also when the graph has feedback loops.
bool RenderingSequenceBuilder::isAnInputTo (juce::uint32 possibleInput, juce::uint32 nodeId) const
{
    std::vector<juce::uint32> toVisit { nodeId };
    std::set<juce::uint32> visited;

    while (! toVisit.empty())
    {
        const auto current = toVisit.back();
        toVisit.pop_back();

        const auto entry = inputTable.find (current);

        if (entry == inputTable.end())
            continue;

        for (auto source : entry->second)
        {
            if (source == possibleInput)
                return true;

            if (visited.insert (source).second)
                toVisit.push_back (source);
        }
    }

    return false;
}

//==============================================================================
void RenderingSequenceBuilder::addNodeOperations (Node& node, int step)
{
    auto* processor = node.getProcessor();

    // A node without a processor claims no buffer, so whatever reads it finds none and is treated
    // as connected to silence.
    if (processor == nullptr)
        return;

    const auto numIns = processor->getTotalNumInputChannels();
    const auto numOuts = processor->getTotalNumOutputChannels();
    const auto maxLatency = maxSourceLatency (node.nodeId);

    // The processor's channels in its own order, each with the number connections give it.
    const auto wiredInputs = ProcessorChannelOrder::getWiredChannels (*processor, true);
    const auto wiredOutputs = ProcessorChannelOrder::getWiredChannels (*processor, false);
    juce::Array<int> channels;

    // Input and output of the same index share a buffer. With 2 inputs and 1 output, channel 0 is
    // read and overwritten, channel 1 only read. The mark uses the wired output number, which is
    // what later nodes look up, and claims the buffer before the next channel searches for a free
    // one.
    for (int ch = 0; ch < numIns; ++ch)
    {
        const auto buffer = chooseInputBuffer (node.nodeId, wiredInputs[(size_t) ch], ch < numOuts, step, maxLatency);
        channels.add (buffer);

        if (ch < numOuts)
            markBuffer (buffer, node.nodeId, wiredOutputs[(size_t) ch]);
    }

    // Outputs beyond the last input have no buffer to write over. Each is marked at once, or the
    // next search would return the same one.
    for (int ch = numIns; ch < numOuts; ++ch)
    {
        const auto buffer = getFreeAudioBuffer();
        channels.add (buffer);
        markBuffer (buffer, node.nodeId, wiredOutputs[(size_t) ch]);
    }

    const auto midiBuffer = chooseMidiBuffer (node, step);

    // Later nodes line up their inputs by this value, so it counts the wait for the slowest source
    // as well as the processor's own latency.
    nodeDelays[node.nodeId] = maxLatency + processor->getLatencySamples();

    if (numOuts == 0)
        totalLatency = maxLatency;

    // Comes after the operations that fill its inputs. Buffers are released last, so that none is
    // given away while this node's choices still depend on it.
    addOp<ProcessBufferOp> (Node::Ptr (&node), channels, juce::jmax (numIns, numOuts), midiBuffer);
    releaseUnneededBuffers (step);
}

int RenderingSequenceBuilder::chooseInputBuffer (juce::uint32 nodeId, int channel, bool nodeWritesIt, int step, int maxLatency)
{
    const auto sources = sourcesOf (nodeId, channel);

    if (sources.size() == 1)
        return chooseSingleSourceBuffer (sources.front(), channel, nodeWritesIt, step, maxLatency);

    if (sources.size() > 1)
        return mixSources (sources, channel, step, maxLatency);

    // A channel that is only read can share the silent buffer. One the node writes needs its own,
    // cleared because a free buffer may still hold old audio.
    if (! nodeWritesIt)
        return 0;

    const auto buffer = getFreeAudioBuffer();
    addOp<ClearChannelOp> (buffer);
    return buffer;
}

int RenderingSequenceBuilder::chooseSingleSourceBuffer (Source source, int channel, bool nodeWritesIt, int step, int maxLatency)
{
    auto buffer = getBufferContaining (source.nodeId, source.channel);

    if (buffer < 0)
    {
        // The source runs later (a feedback loop), so this input hears silence. A channel the
        // node also writes gets a cleared buffer of its own: the shared silent one must stay
        // silent for every other unconnected input.
        if (! nodeWritesIt)
            return 0;

        buffer = getFreeAudioBuffer();
        addOp<ClearChannelOp> (buffer);
        return buffer;
    }

    // The node writes into its input buffer, and a delay changes it too: when a later node
    // still reads the source's signal, work on a copy.
    const auto willChange = nodeWritesIt || getNodeDelay (source.nodeId) < maxLatency;

    // The input being served is left out of the search, but another input of the same node that
    // reads the same source still counts and forces the copy.
    if (willChange && isNeededLater (step, channel, source.nodeId, source.channel))
    {
        const auto copy = getFreeAudioBuffer();
        addOp<CopyChannelOp> (buffer, copy);
        buffer = copy;
    }

    // Follows the copy, so that the delay changes the copy and the other readers still get the
    // signal undelayed.
    addDelayIfNeeded (buffer, source.nodeId, maxLatency);
    return buffer;
}

// Takes over the buffer of a source nobody else needs, or starts a new one, and adds the remaining
// sources to it. If A is read again later and B is not, at equal latency, B's buffer becomes the
// mix and A is added to it, without a copy.
int RenderingSequenceBuilder::mixSources (const std::vector<Source>& sources, int channel, int step, int maxLatency)
{
    int mixBuffer = -1;
    size_t reused = 0;

    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto buffer = getBufferContaining (sources[i].nodeId, sources[i].channel);

        if (buffer >= 0 && ! isNeededLater (step, channel, sources[i].nodeId, sources[i].channel))
        {
            mixBuffer = buffer;
            reused = i;
            addDelayIfNeeded (mixBuffer, sources[i].nodeId, maxLatency);
            break;
        }
    }

    if (mixBuffer < 0)
    {
        mixBuffer = getFreeAudioBuffer();
        // Claimed under a placeholder, so that the copies made below cannot land in the mix. No
        // connection names this id, so the buffer is released after this step unless the node's
        // own output has replaced the mark.
        markBuffer (mixBuffer, anonymousNodeId, 0);

        const auto first = getBufferContaining (sources[0].nodeId, sources[0].channel);

        // The first source has no buffer when it runs later in a feedback loop; the mix then
        // starts from silence.
        if (first >= 0)
            addOp<CopyChannelOp> (first, mixBuffer);
        else
            addOp<ClearChannelOp> (mixBuffer);

        // Source 0 is already in the mix, and the loop below must not add it twice.
        reused = 0;
        addDelayIfNeeded (mixBuffer, sources[0].nodeId, maxLatency);
    }

    for (size_t j = 0; j < sources.size(); ++j)
    {
        if (j == reused)
            continue;

        auto buffer = getBufferContaining (sources[j].nodeId, sources[j].channel);

        if (buffer < 0)
            continue;

        // Adding only reads the source, so a copy is needed just when a delay would alter a signal
        // still wanted elsewhere. The copy needs no mark: it has been added to the mix before the
        // next source looks for a free buffer.
        if (getNodeDelay (sources[j].nodeId) < maxLatency
            && isNeededLater (step, channel, sources[j].nodeId, sources[j].channel))
        {
            const auto copy = getFreeAudioBuffer();
            addOp<CopyChannelOp> (buffer, copy);
            buffer = copy;
        }

        addDelayIfNeeded (buffer, sources[j].nodeId, maxLatency);
        addOp<AddChannelOp> (buffer, mixBuffer);
    }

    return mixBuffer;
}

// The MIDI counterpart of chooseInputBuffer and mixSources, with one buffer for the whole node. It
// adds no delays, so events are not shifted to match maxLatency. A shared source is copied even
// for a processor that produces no MIDI, because processBlock receives a buffer it can write to.
int RenderingSequenceBuilder::chooseMidiBuffer (const Node& node, int step)
{
    const auto& processor = *node.getProcessor();
    const auto sources = sourcesOf (node.nodeId, midiChannel);
    int buffer = -1;

    if (sources.empty())
    {
        buffer = getFreeMidiBuffer();

        // The node is handed a buffer in any case, but leftover events only matter to a processor
        // that uses MIDI.
        if (processor.acceptsMidi() || processor.producesMidi())
            addOp<ClearMidiBufferOp> (buffer);
    }
    else if (sources.size() == 1)
    {
        buffer = getBufferContaining (sources[0].nodeId, midiChannel);

        if (buffer >= 0 && isNeededLater (step, midiChannel, sources[0].nodeId, midiChannel))
        {
            const auto copy = getFreeMidiBuffer();
            addOp<CopyMidiBufferOp> (buffer, copy);
            buffer = copy;
        }
        else if (buffer < 0)
        {
            // A feedback loop: the source runs later. A free buffer may still hold the
            // events of a node that ran before, which this node must not receive.
            buffer = getFreeMidiBuffer();
            addOp<ClearMidiBufferOp> (buffer);
        }
    }
    else
    {
        size_t reused = 0;

        for (size_t i = 0; i < sources.size(); ++i)
        {
            const auto candidate = getBufferContaining (sources[i].nodeId, midiChannel);

            if (candidate >= 0 && ! isNeededLater (step, midiChannel, sources[i].nodeId, midiChannel))
            {
                buffer = candidate;
                reused = i;
                break;
            }
        }

        if (buffer < 0)
        {
            // Needs no placeholder mark as in mixSources, since nothing below asks for another
            // free buffer.
            buffer = getFreeMidiBuffer();
            const auto first = getBufferContaining (sources[0].nodeId, midiChannel);

            if (first >= 0)
                addOp<CopyMidiBufferOp> (first, buffer);
            else
                addOp<ClearMidiBufferOp> (buffer);

            reused = 0;
        }

        for (size_t j = 0; j < sources.size(); ++j)
        {
            const auto other = getBufferContaining (sources[j].nodeId, midiChannel);

            if (j != reused && other >= 0)
                addOp<AddMidiBufferOp> (other, buffer);
        }
    }

    // Only a producer's buffer is recorded as its output. Nodes connected to the MIDI of any other
    // processor find no buffer and get an empty one.
    if (processor.producesMidi())
        markBuffer (buffer, node.nodeId, midiChannel);

    return buffer;
}

void RenderingSequenceBuilder::releaseUnneededBuffers (int step)
{
    // Runs once per node with a processor. The search starts at the current node itself, so a
    // buffer it has only read stays busy until a later call, while an output that nothing further
    // reads is freed at once.
    for (auto& entry : audioBuffers)
        if (isBusy (entry.nodeId) && ! isNeededLater (step, -1, entry.nodeId, entry.channel))
            entry.nodeId = freeNodeId;

    for (auto& entry : midiBuffers)
        if (isBusy (entry) && ! isNeededLater (step, -1, entry, midiChannel))
            entry = freeNodeId;
}

//==============================================================================
std::vector<RenderingSequenceBuilder::Source> RenderingSequenceBuilder::sourcesOf (juce::uint32 nodeId, int channel) const
{
    std::vector<Source> sources;

    // Walks the list backwards, which decides the source tried first for reuse and the one a new
    // mix starts from.
    for (auto c = connections.rbegin(); c != connections.rend(); ++c)
        if (c->destNodeId == nodeId && c->destChannelIndex == channel)
            sources.push_back ({ c->sourceNodeId, c->sourceChannelIndex });

    return sources;
}

int RenderingSequenceBuilder::maxSourceLatency (juce::uint32 nodeId) const
{
    int maxLatency = 0;

    // MIDI connections count too. A source that has not been handled yet, as in a feedback loop,
    // counts as 0.
    for (const auto& c : connections)
        if (c.destNodeId == nodeId)
            maxLatency = juce::jmax (maxLatency, getNodeDelay (c.sourceNodeId));

    return maxLatency;
}

// Skips buffer 0, which must stay silent. The buffer found is not claimed: until markBuffer is
// called, another call returns the same index.
int RenderingSequenceBuilder::getFreeAudioBuffer()
{
    for (size_t i = 1; i < audioBuffers.size(); ++i)
        if (audioBuffers[i].nodeId == freeNodeId)
            return (int) i;

    audioBuffers.push_back ({ freeNodeId, 0 });
    return (int) audioBuffers.size() - 1;
}

int RenderingSequenceBuilder::getFreeMidiBuffer()
{
    for (size_t i = 1; i < midiBuffers.size(); ++i)
        if (midiBuffers[i] == freeNodeId)
            return (int) i;

    midiBuffers.push_back (freeNodeId);
    return (int) midiBuffers.size() - 1;
}

// Returns -1 when no buffer holds the signal, as for a source that has not run yet; callers treat
// that as silence.
int RenderingSequenceBuilder::getBufferContaining (juce::uint32 nodeId, int channel) const
{
    if (channel == midiChannel)
    {
        for (auto i = (int) midiBuffers.size(); --i >= 0;)
            if (midiBuffers[(size_t) i] == nodeId)
                return i;

        return -1;
    }

    for (auto i = (int) audioBuffers.size(); --i >= 0;)
        if (audioBuffers[(size_t) i].nodeId == nodeId && audioBuffers[(size_t) i].channel == channel)
            return i;

    return -1;
}

void RenderingSequenceBuilder::markBuffer (int index, juce::uint32 nodeId, int channel)
{
    if (channel == midiChannel)
        midiBuffers[(size_t) index] = nodeId;
    else
        audioBuffers[(size_t) index] = { nodeId, channel };
}

// Looks for a reader from the node at step onwards. inputToIgnore names the input of that first
// node now being served, or is -1 to count them all.
bool RenderingSequenceBuilder::isNeededLater (int step, int inputToIgnore, juce::uint32 nodeId, int channel) const
{
    for (auto i = (size_t) step; i < orderedNodes.size(); ++i)
    {
        const auto* later = orderedNodes[i];

        if (channel == midiChannel)
        {
            if (inputToIgnore != midiChannel && connectionExists (nodeId, midiChannel, later->nodeId, midiChannel))
                return true;
        }
        else if (const auto* processor = later->getProcessor())
        {
            for (int in = 0; in < processor->getTotalNumInputChannels(); ++in)
                if (in != inputToIgnore && connectionExists (nodeId, channel, later->nodeId, in))
                    return true;
        }

        // The exception holds for the first node only. When input 0 is ignored at step 3, input 0
        // of the node at step 4 counts again.
        inputToIgnore = -1;
    }

    return false;
}

bool RenderingSequenceBuilder::connectionExists (juce::uint32 source, int sourceChannel, juce::uint32 dest, int destChannel) const
{
    // A binary search gives right answers only while the connections are sorted by the same
    // ordering that Connection defines.
    return std::binary_search (connections.begin(), connections.end(),
                               Connection { source, sourceChannel, dest, destChannel });
}

int RenderingSequenceBuilder::getNodeDelay (juce::uint32 nodeId) const
{
    const auto found = nodeDelays.find (nodeId);
    return found != nodeDelays.end() ? found->second : 0;
}

void RenderingSequenceBuilder::addDelayIfNeeded (int buffer, juce::uint32 sourceNodeId, int maxLatency)
{
    // With a maxLatency of 512, a source at 128 is delayed by 384 samples, and one already at 512
    // gets no operation.
    const auto delay = maxLatency - getNodeDelay (sourceNodeId);

    if (delay > 0)
        addOp<DelayChannelOp> (buffer, delay);
}

} // namespace vux
