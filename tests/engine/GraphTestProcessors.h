#pragma once

#include "engine/AudioProcessorGraph.h"
#include "engine/PlainAudioProcessor.h"
#include "engine/ProcessorChannelOrder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace vux::test
{

/** The channel index a graph gives its MIDI connections. */
constexpr int midi = AudioProcessorGraph::midiChannelIndex;

/** A processor for graph tests: it scales its input channels by a gain, fills channels that
    are outputs only with a constant level, optionally delays everything by its reported
    latency, and records what it was given (without allocating, up to a fixed number of
    records) so tests can check the slices and MIDI events it saw. */
class TestProcessor : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    struct Options
    {
        int ins = 1, outs = 1;
        int latency = 0;
        bool midiIn = false, midiOut = false;
        float gain = 1.0f;
        float outputLevel = 0.5f;
        bool doublePrecision = false;
        int noteToSendAt = -1;   // with midiOut: a note-on at this sample of every block
    };

    struct MidiRecord
    {
        int block, position, note;
    };

    explicit TestProcessor (Options o);
    ~TestProcessor() override;

    /** Set to true in the destructor, so tests can see when the graph lets go of a processor. */
    std::atomic<bool>* destroyedFlag = nullptr;

    std::vector<int> blockSizes;
    std::atomic<juce::AudioPlayHead*> playHeadSeen { nullptr };
    std::vector<MidiRecord> midiReceived;

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) override { process (b, m); }
    void processBlock (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) override { process (b, m); }
    bool supportsDoublePrecisionProcessing() const override { return options.doublePrecision; }
    bool acceptsMidi() const override { return options.midiIn; }
    bool producesMidi() const override { return options.midiOut; }

    /** Changes the channel counts, as a plug-in may when it is reconfigured. */
    void setChannelCounts (int ins, int outs);

private:
    template <typename SampleType>
    void process (juce::AudioBuffer<SampleType>&, juce::MidiBuffer&);

    template <typename SampleType>
    void delayChannel (SampleType* samples, int channel, int numSamples);

    Options options;
    std::vector<std::vector<double>> delayLines;
    int delayPosition = 0;
    int blocksSeen = 0;
};

/** Builds graphs for tests: a prepared graph with I/O nodes and helpers to add and wire
    test processors. */
struct GraphFixture
{
    explicit GraphFixture (int ins = 1, int outs = 1, int blockSize = 512,
                           juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision,
                           bool withMidiInput = false);

    TestProcessor& add (TestProcessor::Options options, juce::uint32 id = 0);
    juce::uint32 idOf (const juce::AudioProcessor& processor) const;
    void connect (juce::uint32 source, juce::uint32 dest, int channels = 1);
    juce::StringArray rebuild();

    AudioProcessorGraph graph;
    juce::uint32 input = 0, output = 0, midiInput = 0;
};

int countPrefixed (const juce::StringArray& lines, const juce::String& prefix);

/** Two output buses, "First" and "Second", each mono or stereo; the first bus's channels
    send 1, the second's 2. */
class TwoOutputBuses : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    TwoOutputBuses();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    const juce::String getName() const override { return "Two outputs"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
};

/** Numbers a processor's second output bus first, as an LV2 plug-in may declare it; registered
    while it lives. */
class SecondOutputBusFirst : public ProcessorChannelOrder
{
public:
    SecondOutputBusFirst()  { ProcessorChannelOrder::setRegistered (this); }
    ~SecondOutputBusFirst() override { ProcessorChannelOrder::unregister (this); }

    std::vector<int> getBusOrder (const juce::AudioProcessor&, bool isInput) override
    {
        return isInput ? std::vector<int>() : std::vector<int> { 1, 0 };
    }
};


} // namespace vux::test
