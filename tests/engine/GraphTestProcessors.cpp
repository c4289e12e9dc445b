/*
 * Supplies processors with predictable output and a fixture that puts them into a prepared graph.
 * The main test processor scales its inputs or writes a constant level, delays the result by the
 * latency it reports, and logs the block sizes and notes it receives, so tests can compare both
 * sound and call pattern. The fixture creates the graph with its I/O nodes, adds and connects
 * processors by node id, and returns the rebuilt rendering sequence as text lines that can be
 * counted by prefix.
 */
#include "GraphTestProcessors.h"

#include "engine/RenderingSequence.h"

#include <gtest/gtest.h>

namespace vux::test
{

namespace
{
// Upper limit for each log. The constructor reserves this much and process stops recording when it
// is reached, so logging never allocates while audio renders.
constexpr size_t maxRecords = 256;

// BusesProperties is a protected name in the JUCE class; deriving from it makes the type usable in
// the free function below. No object of this type is created.
struct BusesMaker : juce::AudioProcessor
{
    using juce::AudioProcessor::BusesProperties;
};

BusesMaker::BusesProperties busesFor (int ins, int outs)
{
    BusesMaker::BusesProperties buses;

    if (ins > 0)
        buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (ins), true);

    if (outs > 0)
        buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (outs), true);

    return buses;
}
} // namespace

TestProcessor::TestProcessor (Options o)
    : PlainAudioProcessor (busesFor (o.ins, o.outs)), options (o)
{
    setLatencySamples (o.latency);
    blockSizes.reserve (maxRecords);
    midiReceived.reserve (maxRecords);
}

TestProcessor::~TestProcessor()
{
    if (destroyedFlag != nullptr)
        *destroyedFlag = true;
}

// Allocates one zeroed line per channel, each as long as the latency. Without latency the lines
// are empty, and process then never touches them. Samples are held as double so that both
// precisions share the same lines.
void TestProcessor::prepareToPlay (double, int)
{
    delayLines.assign ((size_t) juce::jmax (options.ins, options.outs), std::vector<double> ((size_t) options.latency, 0.0));
    delayPosition = 0;
}

// The delay lines keep the size they got in prepareToPlay, so a processor with latency has to be
// prepared again before it renders more channels than before.
void TestProcessor::setChannelCounts (int ins, int outs)
{
    options.ins = ins;
    options.outs = outs;
    setPlayConfigDetails (ins, outs, getSampleRate(), getBlockSize());
}

// Each slot gives up its old sample before taking the new one. With a latency of 3 and fresh
// lines, the input 1, 2, 3, 4 comes out as 0, 0, 0, 1. The position is a local copy, because every
// channel of the block must start from the same place.
template <typename SampleType>
void TestProcessor::delayChannel (SampleType* samples, int channel, int numSamples)
{
    auto& line = delayLines[(size_t) channel];
    auto position = delayPosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto delayed = (SampleType) line[(size_t) position];
        line[(size_t) position] = (double) samples[i];
        samples[i] = delayed;
        position = (position + 1) % options.latency;
    }
}

template <typename SampleType>
void TestProcessor::process (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    if (blockSizes.size() < maxRecords)
        blockSizes.push_back (numSamples);

    playHeadSeen = getPlayHead();

    // Must come before the generator part below, which clears the buffer.
    for (const auto metadata : midi)
        if (midiReceived.size() < maxRecords)
            midiReceived.push_back ({ blocksSeen, metadata.samplePosition, metadata.getMessage().getNoteNumber() });

    for (int ch = 0; ch < juce::jmin (options.outs, buffer.getNumChannels()); ++ch)
    {
        // Channels with an input are scaled in place; outputs beyond the inputs have nothing to
        // scale and get the constant level.
        if (ch < options.ins)
            buffer.applyGain (ch, 0, numSamples, (SampleType) options.gain);
        else
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), (SampleType) options.outputLevel, numSamples);

        if (options.latency > 0)
            delayChannel (buffer.getWritePointer (ch), ch, numSamples);
    }

    // Moves on once per block, after all channels are done. With a latency of 100, a first block
    // of 256 samples leaves the position at 56.
    if (options.latency > 0)
        delayPosition = (delayPosition + numSamples) % options.latency;

    if (options.midiOut)
    {
        midi.clear();

        // A position that is negative or beyond this block sends no note.
        if (juce::isPositiveAndBelow (options.noteToSendAt, numSamples))
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), options.noteToSendAt);
    }

    ++blocksSeen;
}

//==============================================================================
GraphFixture::GraphFixture (int ins, int outs, int blockSize, juce::AudioProcessor::ProcessingPrecision precision,
                            bool withMidiInput)
{
    // Set before the I/O nodes are added, since those take their channel counts from the graph.
    graph.setPlayConfigDetails (ins, outs, 48000.0, blockSize);
    graph.setProcessingPrecision (precision);

    using IO = AudioProcessorGraph::AudioGraphIOProcessor;
    input = graph.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeId;
    output = graph.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeId;

    if (withMidiInput)
        midiInput = graph.addNode (std::make_unique<IO> (IO::midiInputNode))->nodeId;

    graph.prepareToPlay (48000.0, blockSize);
}

// The reference stays valid only while the graph keeps the node; replacing or removing it destroys
// the processor.
TestProcessor& GraphFixture::add (TestProcessor::Options options, juce::uint32 id)
{
    auto processor = std::make_unique<TestProcessor> (options);
    auto& added = *processor;
    EXPECT_NE (graph.addNode (std::move (processor), id), nullptr);
    return added;
}

juce::uint32 GraphFixture::idOf (const juce::AudioProcessor& processor) const
{
    for (int i = 0; i < graph.getNumNodes(); ++i)
        if (graph.getNode (i)->getProcessor() == &processor)
            return graph.getNode (i)->nodeId;

    ADD_FAILURE() << "processor is not in the graph";
    // Automatic ids start at 1, so 0 matches no node numbered by the graph.
    return 0;
}

void GraphFixture::connect (juce::uint32 source, juce::uint32 dest, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_TRUE (graph.addConnection (source, ch, dest, ch)) << source << ":" << ch << " > " << dest << ":" << ch;
}

juce::StringArray GraphFixture::rebuild()
{
    graph.buildRenderingSequence();
    return graph.getRenderingSequence()->describe();
}

int countPrefixed (const juce::StringArray& lines, const juce::String& prefix)
{
    int count = 0;

    for (const auto& line : lines)
        if (line.startsWith (prefix))
            ++count;

    return count;
}

//==============================================================================
TwoOutputBuses::TwoOutputBuses()
    : PlainAudioProcessor (BusesProperties().withOutput ("First", juce::AudioChannelSet::stereo())
                                            .withOutput ("Second", juce::AudioChannelSet::stereo()))
{
}

bool TwoOutputBuses::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.inputBuses.isEmpty() && layout.outputBuses.size() == 2
        && std::all_of (layout.outputBuses.begin(), layout.outputBuses.end(), [] (const juce::AudioChannelSet& set)
           {
               return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
           });
}

void TwoOutputBuses::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Read for each block because the layout can vary: with a mono first bus and a stereo second
    // one, the three channels hold 1, 2 and 2.
    const auto firstChannels = getChannelCountOfBus (false, 0);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < firstChannels ? 1.0f : 2.0f, buffer.getNumSamples());
}

} // namespace vux::test
