/*
 * Keeps a graph of audio processors and their connections, and renders it from prebuilt sequences.
 * Edits change the node list or the sorted connection list and request an asynchronous rebuild;
 * prepareToPlay builds at once instead. RenderingSequenceBuilder makes the sequence, and the
 * handover passes it to processBlock, which picks it up once per block and renders in slices no
 * longer than its buffers. Input pointers, output buffer and MIDI of the current slice sit in
 * shared state, through which the input and output nodes reach the caller's data while the
 * sequence runs.
 */
#include "engine/AudioProcessorGraph.h"

#include "engine/RenderingSequenceBuilder.h"
#include "engine/RenderingSequenceHandover.h"
#include "platform/MessageThreadWakeup.h"

#include <algorithm>

namespace vux
{

using GraphRenderingOps::RenderBuffer;

//==============================================================================
/** Hears the nodes' processors report a new latency, on whatever thread they do (an LV2
    plug-in reports it from its audio block), and has the graph rebuild on the message thread.
    Shared by the graph and its nodes, since a node may outlive its graph. */
class AudioProcessorGraph::LatencyWatch : public juce::AudioProcessorListener
{
public:
    explicit LatencyWatch (AudioProcessorGraph& graphToRebuild)
        : graph (&graphToRebuild), wakeup ([this] { rebuildGraph(); })
    {
    }

    /** Message thread: the graph is going. */
    void forgetGraph() noexcept { graph = nullptr; }

    // May run on the audio thread, so it does nothing but wake the message thread, and only for a
    // latency change.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            wakeup.wake();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

private:
    // A wake may still be due after the graph has gone, if a node keeps this object alive; the
    // null pointer then makes it do nothing.
    void rebuildGraph()
    {
        if (graph != nullptr)
            graph->scheduleRebuildIfPrepared();
    }

    AudioProcessorGraph* graph;
    MessageThreadWakeup wakeup;

    JUCE_DECLARE_NON_COPYABLE (LatencyWatch)
};

//==============================================================================
AudioProcessorGraph::Node::Node (juce::uint32 id, std::unique_ptr<juce::AudioProcessor> processorToOwn,
                                 std::shared_ptr<LatencyWatch> watch)
    : nodeId (id), ownedProcessor (std::move (processorToOwn)), processor (ownedProcessor.get()),
      latencyWatch (std::move (watch))
{
    if (processor != nullptr && latencyWatch != nullptr)
        processor->addListener (latencyWatch.get());
}

// The body runs before the members are destroyed, so the processor still exists when the listener
// is taken off it.
AudioProcessorGraph::Node::~Node()
{
    stopWatchingLatency();
}

void AudioProcessorGraph::Node::stopWatchingLatency()
{
    if (processor != nullptr && latencyWatch != nullptr)
        processor->removeListener (latencyWatch.get());
}

// Hands the processor to the caller and leaves the node empty, which is why graph code tests
// getProcessor() for null. The listener has to go before the pointer is cleared, since
// stopWatchingLatency does nothing on null; the destructor's later call then has no effect.
std::unique_ptr<juce::AudioProcessor> AudioProcessorGraph::Node::detachProcessor()
{
    stopWatchingLatency();
    processor = nullptr;
    return std::move (ownedProcessor);
}

//==============================================================================
bool AudioProcessorGraph::Connection::operator== (const Connection& other) const noexcept
{
    return sourceNodeId == other.sourceNodeId && sourceChannelIndex == other.sourceChannelIndex
           && destNodeId == other.destNodeId && destChannelIndex == other.destChannelIndex;
}

// Orders by source node, then destination node, then the two channels. The sorted connection list
// and the binary search in getConnectionBetween depend on it agreeing with operator==. For
// example, node 1 channel 5 to node 2 comes before node 1 channel 0 to node 3, because the
// destination node counts before the channels.
bool AudioProcessorGraph::Connection::operator< (const Connection& other) const noexcept
{
    if (sourceNodeId != other.sourceNodeId)
        return sourceNodeId < other.sourceNodeId;

    if (destNodeId != other.destNodeId)
        return destNodeId < other.destNodeId;

    if (sourceChannelIndex != other.sourceChannelIndex)
        return sourceChannelIndex < other.sourceChannelIndex;

    return destChannelIndex < other.destChannelIndex;
}

//==============================================================================
AudioProcessorGraph::AudioProcessorGraph()
    : handover (std::make_unique<RenderingSequenceHandover>()),
      latencyWatch (std::make_shared<LatencyWatch> (*this))
{
    floatSlice.output = std::make_unique<RenderBuffer<float>>();
    doubleSlice.output = std::make_unique<RenderBuffer<double>>();
}

// Order matters: the watch forgets the graph and the pending update is cancelled first, so that
// neither starts a rebuild during destruction, and the handover goes while the nodes still exist.
AudioProcessorGraph::~AudioProcessorGraph()
{
    latencyWatch->forgetGraph();
    cancelPendingUpdate();
    handover.reset();
    nodes.clear();
    connections.clear();
}

AudioProcessorGraph::Node* AudioProcessorGraph::getNode (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumNodes()) ? nodes[(size_t) index].get() : nullptr;
}

AudioProcessorGraph::Node* AudioProcessorGraph::getNodeForId (juce::uint32 nodeId) const
{
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
        if ((*node)->nodeId == nodeId)
            return node->get();

    return nullptr;
}

// Takes ownership of the processor only if it returns a node. Null, the graph itself and a
// processor already in the graph are refused. Id 0 asks for a new id, while any other id first
// removes the node that holds it, connections included.
AudioProcessorGraph::Node* AudioProcessorGraph::addNode (juce::AudioProcessor* processor, juce::uint32 nodeId)
{
    if (processor == nullptr || processor == this)
        return nullptr;

    for (const auto& node : nodes)
        if (node->getProcessor() == processor)
            return nullptr;

    if (nodeId != 0)
    {
        removeNode (nodeId);
        // Keeps automatic ids above the explicit ones: after a node with id 7, the next automatic
        // id is at least 8.
        lastNodeId = juce::jmax (lastNodeId, nodeId);
    }
    else
    {
        nodeId = ++lastNodeId;
    }

    processor->setPlayHead (getPlayHead());

    nodes.push_back (Node::Ptr (new Node (nodeId, std::unique_ptr<juce::AudioProcessor> (processor), latencyWatch)));
    auto* node = nodes.back().get();

    prepareNode (*node);
    triggerAsyncUpdate();

    if (auto* io = dynamic_cast<AudioGraphIOProcessor*> (processor))
        io->setParentGraph (this);

    return node;
}

AudioProcessorGraph::Node* AudioProcessorGraph::addNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    auto* node = addNode (processor.get(), nodeId);

    // The node already owns the raw pointer, so the argument must let go of it; otherwise both
    // would delete the processor.
    if (node != nullptr)
        processor.release();

    return node;
}

// Connections go first, so that none is left naming a missing node, and the loop counts down
// because each removal shifts the later entries. Returns false for an unknown id.
bool AudioProcessorGraph::removeNode (juce::uint32 nodeId)
{
    for (auto i = getNumConnections(); --i >= 0;)
        if (connections[(size_t) i].sourceNodeId == nodeId || connections[(size_t) i].destNodeId == nodeId)
            removeConnection (i);

    for (auto i = nodes.size(); i-- > 0;)
    {
        if (nodes[i]->nodeId == nodeId)
        {
            nodes.erase (nodes.begin() + (std::ptrdiff_t) i);
            scheduleRebuildIfPrepared();
            return true;
        }
    }

    return false;
}

//==============================================================================
const AudioProcessorGraph::Connection* AudioProcessorGraph::getConnection (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumConnections()) ? &connections[(size_t) index] : nullptr;
}

const AudioProcessorGraph::Connection* AudioProcessorGraph::getConnectionBetween (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                                                                  juce::uint32 destNodeId, int destChannelIndex) const
{
    const Connection wanted { sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex };
    // The search gives the first connection not below the wanted one, which may be a different,
    // greater one, hence the equality test. The returned pointer lasts only until the list next
    // changes.
    const auto found = std::lower_bound (connections.begin(), connections.end(), wanted);
    return found != connections.end() && *found == wanted ? &*found : nullptr;
}

bool AudioProcessorGraph::channelExists (const Node* node, int channel, bool isSource) const
{
    if (node == nullptr || node->getProcessor() == nullptr)
        return false;

    const auto& processor = *node->getProcessor();

    // The MIDI index is a marker and not an audio channel, so it has to be settled before the
    // range test. Negative channels are not tested here; canConnect turns them away first.
    if (channel == midiChannelIndex)
        return isSource ? processor.producesMidi() : processor.acceptsMidi();

    return channel < (isSource ? processor.getTotalNumOutputChannels() : processor.getTotalNumInputChannels());
}

bool AudioProcessorGraph::canConnect (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                      juce::uint32 destNodeId, int destChannelIndex) const
{
    return sourceNodeId != destNodeId
           && sourceChannelIndex >= 0 && destChannelIndex >= 0
           && (sourceChannelIndex == midiChannelIndex) == (destChannelIndex == midiChannelIndex)
           && channelExists (getNodeForId (sourceNodeId), sourceChannelIndex, true)
           && channelExists (getNodeForId (destNodeId), destChannelIndex, false)
           && getConnectionBetween (sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex) == nullptr;
}

bool AudioProcessorGraph::addConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                         juce::uint32 destNodeId, int destChannelIndex)
{
    if (! canConnect (sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex))
        return false;

    const Connection added { sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex };
    // Inserting at the upper bound keeps the list sorted, as the binary search in
    // getConnectionBetween requires.
    connections.insert (std::upper_bound (connections.begin(), connections.end(), added), added);
    scheduleRebuildIfPrepared();
    return true;
}

void AudioProcessorGraph::removeConnection (int index)
{
    if (juce::isPositiveAndBelow (index, getNumConnections()))
        connections.erase (connections.begin() + index);

    scheduleRebuildIfPrepared();
}

bool AudioProcessorGraph::removeConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                            juce::uint32 destNodeId, int destChannelIndex)
{
    const Connection wanted { sourceNodeId, sourceChannelIndex, destNodeId, destChannelIndex };
    bool removed = false;

    for (auto i = getNumConnections(); --i >= 0;)
    {
        if (juce::isPositiveAndBelow (i, getNumConnections()) && connections[(size_t) i] == wanted)
        {
            removeConnection (i);
            removed = true;
        }
    }

    return removed;
}

// Drops connections whose node or channel no longer exists. If a plug-in goes from four outputs to
// two, connections from its channels 2 and 3 are removed, while those from 0 and 1 stay.
bool AudioProcessorGraph::removeIllegalConnections()
{
    bool removed = false;

    for (auto i = getNumConnections(); --i >= 0;)
    {
        if (! juce::isPositiveAndBelow (i, getNumConnections()))
            continue;

        const auto c = connections[(size_t) i];

        if (! channelExists (getNodeForId (c.sourceNodeId), c.sourceChannelIndex, true)
            || ! channelExists (getNodeForId (c.destNodeId), c.destChannelIndex, false))
        {
            removeConnection (i);
            removed = true;
        }
    }

    return removed;
}

void AudioProcessorGraph::scheduleRebuildIfPrepared()
{
    // Before preparation an edit only changes the lists; prepareToPlay builds from them as they
    // stand then.
    if (isPrepared)
        triggerAsyncUpdate();
}

//==============================================================================
void AudioProcessorGraph::prepareNode (Node& node)
{
    auto* processor = node.getProcessor();

    // A node that is already prepared is left alone until releaseResources clears its flag.
    if (node.prepared || processor == nullptr)
        return;

    node.prepared = true;

    // Input and output nodes take their channel counts from the graph, so they need it before
    // being prepared.
    if (auto* io = dynamic_cast<AudioGraphIOProcessor*> (processor))
        io->setParentGraph (this);

    processor->setProcessingPrecision (processor->supportsDoublePrecisionProcessing() ? getProcessingPrecision()
                                                                                      : singlePrecision);
    processor->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());
    processor->prepareToPlay (getSampleRate(), getBlockSize());
    runOnceForLatency (*processor);
}

void AudioProcessorGraph::runOnceForLatency (juce::AudioProcessor& processor) const
{
    // An LV2 plug-in's latency is an output of its audio block, so the class library knows it
    // only after the plug-in has run once. Run once in silence before any sequence runs the
    // node: the first sequence then lines the paths up already, and the audio thread never
    // hears the delays move when it starts.
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);

    // Rate and block size can still be unset here, because addNode prepares its node even when the
    // graph itself is not yet prepared.
    if (instance == nullptr || instance->getPluginDescription().pluginFormatName != "LV2"
        || getSampleRate() <= 0.0 || getBlockSize() <= 0)
        return;

    const juce::ScopedLock lock (processor.getCallbackLock());
    // Processing is in place, so the buffer needs the larger of both counts: two inputs and six
    // outputs take six channels.
    juce::AudioBuffer<float> silence (juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                                      juce::jmax (1, getBlockSize()));
    silence.clear();
    juce::MidiBuffer noMidi;
    processor.processBlock (silence, noMidi);
}

void AudioProcessorGraph::buildRenderingSequence()
{
    const juce::MessageManagerLock messageManagerLock;

    RenderingSequenceBuilder builder (*this);
    auto sequence = builder.build();
    // The sequence's total latency becomes the graph's own. When this graph is a node in another
    // one, that graph's watch hears the change and asks for a rebuild in turn.
    setLatencySamples (builder.getTotalLatency());
    handover->publish (std::move (sequence));
}

const RenderingSequence* AudioProcessorGraph::getRenderingSequence() const noexcept
{
    return handover->getLatest();
}

void AudioProcessorGraph::handleAsyncUpdate()
{
    buildRenderingSequence();
}

//==============================================================================
void AudioProcessorGraph::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    setRateAndBufferSizeDetails (sampleRate, estimatedSamplesPerBlock);

    // A slice may carry as many channels as the caller's buffer, which has room for the
    // inputs as well as the outputs.
    const auto channels = juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // An empty slice has no output buffer either, so both are made anew. Both precisions are
    // sized, since the caller may use either processBlock.
    floatSlice = {};
    doubleSlice = {};
    floatSlice.output = std::make_unique<RenderBuffer<float>>();
    doubleSlice.output = std::make_unique<RenderBuffer<double>>();
    floatSlice.output->setSize (channels, juce::jmax (1, estimatedSamplesPerBlock));
    doubleSlice.output->setSize (channels, juce::jmax (1, estimatedSamplesPerBlock));

    currentMidiInput = nullptr;
    currentMidiOutput.clear();
    // Reserved ahead, so that adding events while rendering need not allocate until this much is
    // in use.
    currentMidiOutput.ensureSize (RenderingSequence::midiBytesReserved);
    sliceMidi.clear();
    sliceMidi.ensureSize (RenderingSequence::midiBytesReserved);

    {
        // Withdraws the old sequence first; processInSlices gives silence when it has none. The
        // new one is built outside the callback lock, which is held only for the two installs.
        const juce::ScopedLock lock (getCallbackLock());
        handover->install (nullptr);
    }

    RenderingSequenceBuilder builder (*this);
    auto sequence = builder.build();
    setLatencySamples (builder.getTotalLatency());

    {
        const juce::ScopedLock lock (getCallbackLock());
        handover->install (std::move (sequence));
    }

    isPrepared = true;
}

void AudioProcessorGraph::releaseResources()
{
    isPrepared = false;

    for (auto& node : nodes)
    {
        if (node->prepared)
        {
            node->prepared = false;

            if (auto* processor = node->getProcessor())
                processor->releaseResources();
        }
    }

    // Shrunk, not deleted: the rendering code uses the output buffers without testing for null.
    floatSlice.output->setSize (1, 1);
    doubleSlice.output->setSize (1, 1);
    floatSlice.inputChannels = nullptr;
    doubleSlice.inputChannels = nullptr;
    currentMidiInput = nullptr;
    currentMidiOutput.clear();
}

void AudioProcessorGraph::reset()
{
    const juce::ScopedLock lock (getCallbackLock());

    for (auto& node : nodes)
        if (auto* processor = node->getProcessor())
            processor->reset();
}

void AudioProcessorGraph::setNonRealtime (bool isNonRealtime) noexcept
{
    const juce::ScopedLock lock (getCallbackLock());
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    for (auto& node : nodes)
        if (auto* processor = node->getProcessor())
            processor->setNonRealtime (isNonRealtime);
}

void AudioProcessorGraph::setPlayHead (juce::AudioPlayHead* playHead)
{
    const juce::ScopedLock lock (getCallbackLock());
    juce::AudioProcessor::setPlayHead (playHead);

    // A player may set the play head from the audio thread, where the node list must not be
    // read; there the rendering sequence passes it on before the block.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    for (auto& node : nodes)
        if (auto* processor = node->getProcessor())
            processor->setPlayHead (playHead);
}

//==============================================================================
void AudioProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processInSlices (buffer, midi);
}

void AudioProcessorGraph::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processInSlices (buffer, midi);
}

// Cuts the caller's block into slices that fit the sequence. With 1000 samples and room for 512,
// the slices start at 0 and 512 and are 512 and 488 samples long. The sequence is acquired once,
// so the slices of a block share the same one.
template <typename SampleType>
void AudioProcessorGraph::processInSlices (juce::AudioBuffer<SampleType>& buffer, const juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    auto* sequence = handover->acquire();
    // The null pointer carries no data; its type picks the float or the double slice.
    auto& slice = sliceStateFor (static_cast<SampleType*> (nullptr));

    // Never render more at once than the sequence's buffers hold. Before the graph is
    // prepared there is nothing to render into, so the block is silent.
    const auto maxSlice = sequence != nullptr ? juce::jmin (sequence->getBlockSize(), slice.output->getNumSamples()) : 0;

    if (maxSlice <= 0)
    {
        buffer.clear();
        return;
    }

    sequence->usePlayHead (getPlayHead());

    for (int start = 0; start < numSamples; start += maxSlice)
    {
        const auto length = juce::jmin (maxSlice, numSamples - start);

        sliceMidi.clear();
        // Takes the events of this slice and counts them from its start: with a start of 512, an
        // event at 600 arrives at 88.
        sliceMidi.addEvents (midi, start, length, -start);
        renderSlice (*sequence, buffer, start, length);
    }
}

// Renders into a separate output buffer because the input nodes read straight from the caller's
// buffer, which may be overwritten only once the sequence has finished.
template <typename SampleType>
void AudioProcessorGraph::renderSlice (RenderingSequence& sequence, juce::AudioBuffer<SampleType>& buffer, int start, int length)
{
    auto& slice = sliceStateFor (static_cast<SampleType*> (nullptr));
    auto& output = *slice.output;

    slice.inputChannels = buffer.getArrayOfWritePointers();
    slice.numInputChannels = buffer.getNumChannels();
    slice.inputOffset = start;
    slice.inputSilent = buffer.hasBeenCleared();

    // The output starts silent without touching its samples; the first output node to write
    // copies instead of adding.
    slice.numOutputChannels = juce::jmin (juce::jmax (1, buffer.getNumChannels()), output.getNumChannels());
    output.setSilent (true);

    currentMidiInput = &sliceMidi;
    currentMidiOutput.clear();

    sequence.perform (length, static_cast<SampleType*> (nullptr));

    // If no output node wrote, the output buffer's samples are stale, so the caller's channels are
    // cleared instead of copied. Channels beyond those the output provides are cleared too.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* dest = buffer.getWritePointer (ch, start);

        if (output.isSilent() || ch >= slice.numOutputChannels)
            juce::FloatVectorOperations::clear (dest, length);
        else
            juce::FloatVectorOperations::copy (dest, output.getChannel (ch), length);
    }

    // The pointers belong to the caller's buffer and hold for this slice only; the audio input
    // node treats null as no input.
    slice.inputChannels = nullptr;
    currentMidiInput = nullptr;
}

//==============================================================================
const float* AudioProcessorGraph::getRenderingInputChannel (int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, getRenderingInputChannelCount()))
        return nullptr;

    return floatSlice.inputChannels[channel] + floatSlice.inputOffset;
}

void AudioProcessorGraph::addToRenderingOutput (int channel, const float* source, int numSamples) noexcept
{
    auto& output = *floatSlice.output;

    if (! juce::isPositiveAndBelow (channel, getRenderingOutputChannelCount())
        || numSamples > output.getNumSamples())
        return;

    if (output.isSilent())
    {
        // The silent flag covers the whole buffer, so the slice's channels are all cleared before
        // it is lifted; otherwise those not written in this slice would replay old samples.
        for (int ch = 0; ch < floatSlice.numOutputChannels; ++ch)
            juce::FloatVectorOperations::clear (output.getChannel (ch), numSamples);

        output.setSilent (false);
    }

    juce::FloatVectorOperations::add (output.getChannel (channel), source, numSamples);
}

//==============================================================================
AudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor (IODeviceType deviceType)
    : type (deviceType)
{
}

AudioProcessorGraph::AudioGraphIOProcessor::~AudioGraphIOProcessor() = default;

// The names also feed the unique id in fillInPluginDescription, so changing one changes that id.
const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (type)
    {
        case audioInputNode:  return "Audio Input";
        case audioOutputNode: return "Audio Output";
        case midiInputNode:   return "Midi Input";
        case midiOutputNode:  return "Midi Output";
    }

    return {};
}

// Mirrors the graph's channels: its inputs come out of the audio input node, and its outputs go
// into the audio output node. In a graph with two inputs and four outputs, the input node gets 0
// in and 2 out, the output node 4 in and 0 out. MIDI nodes get no audio channels. A null graph
// only clears the link and leaves the counts.
void AudioProcessorGraph::AudioGraphIOProcessor::setParentGraph (AudioProcessorGraph* parentGraph)
{
    graph = parentGraph;

    if (graph == nullptr)
        return;

    const auto ins = type == audioOutputNode ? graph->getTotalNumOutputChannels() : 0;
    const auto outs = type == audioInputNode ? graph->getTotalNumInputChannels() : 0;
    setPlayConfigDetails (ins, outs, getSampleRate(), getBlockSize());
    updateHostDisplay();
}

void AudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.uniqueId = d.name.hashCode();
    d.category = "I/O devices";
    d.pluginFormatName = "Internal";
    d.manufacturerName = "Vuxstage";
    d.version = "1.0";
    d.isInstrument = false;

    // Asks the graph itself for the counts that depend on it, so they are current even if its
    // layout has changed since setParentGraph.
    d.numInputChannels = (type == audioOutputNode && graph != nullptr) ? graph->getTotalNumOutputChannels()
                                                                       : getTotalNumInputChannels();
    d.numOutputChannels = (type == audioInputNode && graph != nullptr) ? graph->getTotalNumInputChannels()
                                                                       : getTotalNumOutputChannels();
}

void AudioProcessorGraph::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi);
}

void AudioProcessorGraph::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi);
}

template <typename SampleType>
void AudioProcessorGraph::AudioGraphIOProcessor::process (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi)
{
    if (graph == nullptr)
        return;

    const auto numSamples = buffer.getNumSamples();
    auto& slice = graph->sliceStateFor (static_cast<SampleType*> (nullptr));

    switch (type)
    {
        case audioInputNode:
        {
            const auto available = slice.inputChannels != nullptr ? slice.numInputChannels : 0;

            // Channels the caller did not provide are silent rather than left with whatever
            // another node wrote into the shared buffer before.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                if (ch < available && ! slice.inputSilent)
                    buffer.copyFrom (ch, 0, slice.inputChannels[ch] + slice.inputOffset, numSamples);
                else
                    buffer.clear (ch, 0, numSamples);
            }

            break;
        }

        case audioOutputNode:
        {
            auto& output = *slice.output;
            const auto channels = juce::jmin (slice.numOutputChannels, buffer.getNumChannels());

            // The first output node of a slice copies, and later ones add to it. If the node has
            // two channels and the output four, channels 2 and 3 are cleared here, since lifting
            // the silent flag makes all four count as written.
            if (output.isSilent())
            {
                for (int ch = 0; ch < channels; ++ch)
                    juce::FloatVectorOperations::copy (output.getChannel (ch), buffer.getReadPointer (ch), numSamples);

                for (int ch = channels; ch < slice.numOutputChannels; ++ch)
                    juce::FloatVectorOperations::clear (output.getChannel (ch), numSamples);

                output.setSilent (false);
            }
            else
            {
                for (int ch = 0; ch < channels; ++ch)
                    juce::FloatVectorOperations::add (output.getChannel (ch), buffer.getReadPointer (ch), numSamples);
            }

            break;
        }

        case midiInputNode:
            // These events are already counted from the slice's start, so no offset is applied;
            // they join what the buffer holds.
            if (graph->currentMidiInput != nullptr)
                midi.addEvents (*graph->currentMidiInput, 0, numSamples, 0);
            break;

        case midiOutputNode:
            // Events of several MIDI output nodes are merged; renderSlice empties the collection
            // before each slice.
            graph->currentMidiOutput.addEvents (midi, 0, numSamples, 0);
            break;
    }
}

} // namespace vux
