#pragma once

#include "engine/PlainAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace vux
{

class RenderingSequence;
class RenderingSequenceHandover;

namespace GraphRenderingOps
{
template <typename SampleType>
class RenderBuffer;
}

/** A graph of processors wired channel to channel, itself a processor.

    Nodes have numeric ids; a connection leads from an output channel of one node to an input
    channel of another, and MIDI travels over the extra channel midiChannelIndex. Nodes and
    connections are edited on the message thread; after each edit a rendering sequence is
    rebuilt there and handed to the audio thread, which only performs it.

    Subclasses see every connection and node that disappears, whatever the cause: all
    removals the graph makes go through the virtual removeNode and removeConnection (by index).
*/
class AudioProcessorGraph : public PlainAudioProcessor<juce::AudioProcessor>,
                            private juce::AsyncUpdater
{
    class LatencyWatch;

public:
    /** The channel index that stands for a node's MIDI input or output. */
    static constexpr int midiChannelIndex = 0x1000;

    //==============================================================================
    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;

        ~Node() override;

        const juce::uint32 nodeId;

        /** Free for the owner's use (names, flags). */
        juce::NamedValueSet properties;

        juce::AudioProcessor* getProcessor() const noexcept { return processor; }

        /** Hands the processor to the caller: destroying the node no longer destroys it, and
            the node reports no processor afterwards. A rendering sequence built before keeps
            running it until the next sequence replaces that one. */
        std::unique_ptr<juce::AudioProcessor> detachProcessor();

        bool isPrepared() const noexcept { return prepared; }

    private:
        friend class AudioProcessorGraph;

        Node (juce::uint32 id, std::unique_ptr<juce::AudioProcessor> processorToOwn,
              std::shared_ptr<LatencyWatch> latencyWatch);

        void stopWatchingLatency();

        std::unique_ptr<juce::AudioProcessor> ownedProcessor;
        juce::AudioProcessor* processor = nullptr;
        std::shared_ptr<LatencyWatch> latencyWatch;
        bool prepared = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
    };

    //==============================================================================
    /** One connection from (source node, channel) to (destination node, channel). */
    struct Connection
    {
        juce::uint32 sourceNodeId = 0;
        int sourceChannelIndex = 0;
        juce::uint32 destNodeId = 0;
        int destChannelIndex = 0;

        bool operator== (const Connection& other) const noexcept;
        bool operator!= (const Connection& other) const noexcept { return ! operator== (other); }

        /** The order the graph keeps connections in: source node, then destination node,
            then source channel, then destination channel. */
        bool operator< (const Connection& other) const noexcept;
    };

    //==============================================================================
    /** Stands for the graph's own audio or MIDI input or output inside the graph. */
    class AudioGraphIOProcessor : public PlainAudioProcessor<juce::AudioPluginInstance>
    {
    public:
        enum IODeviceType
        {
            audioInputNode = 0,
            audioOutputNode = 1,
            midiInputNode = 2,
            midiOutputNode = 3
        };

        explicit AudioGraphIOProcessor (IODeviceType type);
        ~AudioGraphIOProcessor() override;

        IODeviceType getType() const noexcept { return type; }
        AudioProcessorGraph* getParentGraph() const noexcept { return graph; }

        /** Takes the graph's channel counts for this kind of node and tells listeners. */
        void setParentGraph (AudioProcessorGraph* parentGraph);

        bool isInput() const noexcept { return type == audioInputNode || type == midiInputNode; }
        bool isOutput() const noexcept { return ! isInput(); }

        const juce::String getName() const override;
        void fillInPluginDescription (juce::PluginDescription&) const override;
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
        void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
        bool supportsDoublePrecisionProcessing() const override { return true; }
        bool acceptsMidi() const override { return type == midiOutputNode; }
        bool producesMidi() const override { return type == midiInputNode; }

    private:
        template <typename SampleType>
        void process (juce::AudioBuffer<SampleType>&, juce::MidiBuffer&);

        const IODeviceType type;
        AudioProcessorGraph* graph = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
    };

    //==============================================================================
    AudioProcessorGraph();
    ~AudioProcessorGraph() override;

    int getNumNodes() const noexcept { return (int) nodes.size(); }
    Node* getNode (int index) const noexcept;

    /** The last node with this id, or null. */
    Node* getNodeForId (juce::uint32 nodeId) const;

    /** Adds a processor as a node and takes ownership of it. With nodeId 0 the node gets the
        next unused id; with another id, a node that has it is removed first. Returns null, and
        takes nothing, for a null processor, the graph itself or a processor already in it. */
    Node* addNode (juce::AudioProcessor* processor, juce::uint32 nodeId = 0);

    /** As above; the processor is destroyed when the graph refuses it. */
    Node* addNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId = 0);

    /** Removes the node and every connection at it. False when no node has the id. */
    virtual bool removeNode (juce::uint32 nodeId);

    int getNumConnections() const noexcept { return (int) connections.size(); }
    const Connection* getConnection (int index) const noexcept;
    const Connection* getConnectionBetween (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                            juce::uint32 destNodeId, int destChannelIndex) const;

    /** True when the connection would be legal and is not there yet. */
    bool canConnect (juce::uint32 sourceNodeId, int sourceChannelIndex,
                     juce::uint32 destNodeId, int destChannelIndex) const;

    virtual bool addConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                juce::uint32 destNodeId, int destChannelIndex);
    virtual void removeConnection (int index);
    virtual bool removeConnection (juce::uint32 sourceNodeId, int sourceChannelIndex,
                                   juce::uint32 destNodeId, int destChannelIndex);

    /** Removes connections whose nodes are gone or whose channels no longer exist. */
    bool removeIllegalConnections();

    /** Builds the rendering sequence from the current nodes and connections and hands it to
        the audio thread. Message thread.

        A node's processor that reports another latency, from any thread, has the sequence
        built again on the message thread, so that parallel paths stay lined up; the new
        sequence is handed over as after any edit. */
    void buildRenderingSequence();

    /** The sequence most recently built, for inspection on the message thread; null before
        the first build. */
    const RenderingSequence* getRenderingSequence() const noexcept;

    //==============================================================================
    /** While a single-precision block renders (audio thread): the caller's input channels
        for the slice being rendered, for nodes that read the device input themselves.
        Null for a channel the caller did not provide; silent when the caller's buffer was
        marked clear. */
    int getRenderingInputChannelCount() const noexcept   { return floatSlice.inputChannels != nullptr ? floatSlice.numInputChannels : 0; }
    bool isRenderingInputSilent() const noexcept         { return floatSlice.inputSilent; }
    const float* getRenderingInputChannel (int channel) const noexcept;

    /** While a single-precision block renders (audio thread): the number of output channels
        handed back to the caller, and adding a node's signal to one of them. The first
        addition of a block copies, so nothing needs clearing beforehand. */
    int getRenderingOutputChannelCount() const noexcept  { return floatSlice.inputChannels != nullptr ? floatSlice.numOutputChannels : 0; }
    void addToRenderingOutput (int channel, const float* source, int numSamples) noexcept;

    //==============================================================================
    const juce::String getName() const override { return "Audio Graph"; }
    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void setPlayHead (juce::AudioPlayHead* playHead) override;

protected:
    /** Rebuilds the rendering sequence after edits (message thread). */
    void handleAsyncUpdate() override;

private:
    friend class RenderingSequenceBuilder;

    /** What the graph's I/O nodes read and write during one slice of a block. */
    template <typename SampleType>
    struct SliceState
    {
        SampleType* const* inputChannels = nullptr;
        int numInputChannels = 0, inputOffset = 0;
        bool inputSilent = true;
        std::unique_ptr<GraphRenderingOps::RenderBuffer<SampleType>> output;
        int numOutputChannels = 0;
    };

    SliceState<float>& sliceStateFor (float*) noexcept { return floatSlice; }
    SliceState<double>& sliceStateFor (double*) noexcept { return doubleSlice; }

    void prepareNode (Node&);
    void runOnceForLatency (juce::AudioProcessor&) const;
    void scheduleRebuildIfPrepared();
    bool channelExists (const Node* node, int channel, bool isSource) const;

    template <typename SampleType>
    void processInSlices (juce::AudioBuffer<SampleType>&, const juce::MidiBuffer&);

    template <typename SampleType>
    void renderSlice (RenderingSequence&, juce::AudioBuffer<SampleType>&, int start, int length);

    std::vector<Node::Ptr> nodes;
    std::vector<Connection> connections;
    juce::uint32 lastNodeId = 0;
    bool isPrepared = false;

    std::unique_ptr<RenderingSequenceHandover> handover;
    std::shared_ptr<LatencyWatch> latencyWatch;

    SliceState<float> floatSlice;
    SliceState<double> doubleSlice;
    const juce::MidiBuffer* currentMidiInput = nullptr;
    juce::MidiBuffer currentMidiOutput, sliceMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorGraph)
};

} // namespace vux
