/*
 * Checks how an audio graph is compiled into a flat list of buffer operations and how that list
 * behaves when blocks are played. A test wires processors together, has the sequence built, then
 * reads the operations as text, pushes blocks through render() and compares samples, or does both.
 * In that text a number names a buffer: "copy 1>2" goes from buffer 1 to buffer 2, and "process 7
 * [1] midi 1" would run node 7 on audio buffer 1 and MIDI buffer 1. Building comes after wiring,
 * because a changed graph keeps playing its old sequence until a new one replaces it. Later tests
 * add a second thread and the message loop to cover the handover between sequences and the
 * lifetime of processors.
 */
#include "GraphTestProcessors.h"

#include "engine/PlainAudioProcessor.h"
#include "engine/ProcessorChannelOrder.h"
#include "engine/RenderingSequence.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace vux::test
{
namespace
{
// Gives inputs and outputs the same channel count, so the processor can sit in the middle of a
// chain. With 0 channels it has no audio at all, which the MIDI tests use as a starting point.
TestProcessor::Options effect (int channels = 1, float gain = 1.0f, int latency = 0)
{
    TestProcessor::Options o;
    o.ins = o.outs = channels;
    o.gain = gain;
    o.latency = latency;
    return o;
}

// The graph works in place, so the input is taken by value and handed back as the output, leaving
// the caller's buffer unchanged. The MIDI is copied for the same reason, and whatever the graph
// leaves in that copy is dropped.
template <typename SampleType = float>
juce::AudioBuffer<SampleType> render (AudioProcessorGraph& graph, juce::AudioBuffer<SampleType> input,
                                      const juce::MidiBuffer& midiIn = {})
{
    auto midiCopy = midiIn;
    graph.processBlock (input, midiCopy);
    return input;
}

// A single 1.0 at sample 0 of each channel makes the first output sample equal the total gain of
// the paths that reached it. The clear is needed because a newly sized AudioBuffer holds undefined
// samples.
juce::AudioBuffer<float> impulse (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();

    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, 0, 1.0f);

    return buffer;
}

TEST (RenderingSequence, ChainRunsInPlaceOnOneSharedBuffer)
{
    GraphFixture f;
    const auto a = f.idOf (f.add (effect (1, 2.0f)));
    f.connect (f.input, a);
    f.connect (a, f.output);

    const auto ops = f.rebuild();
    const auto in = juce::String (f.input), out = juce::String (f.output), mid = juce::String (a);
    juce::StringArray expected;
    expected.add ("process " + in + " [1] midi 1");
    expected.add ("process " + mid + " [1] midi 1");
    expected.add ("process " + out + " [1] midi 1");
    EXPECT_EQ (ops, expected)
        << ops.joinIntoString ("; ");
    // The steps above name only buffer 1. The second one counted is buffer 0, the silent buffer
    // that unconnected inputs read.
    EXPECT_EQ (f.graph.getRenderingSequence()->getNumAudioBuffers(), 2);

    juce::AudioBuffer<float> input (1, 512);
    input.clear();
    input.setSample (0, 100, 0.25f);
    const auto output = render (f.graph, input);
    EXPECT_FLOAT_EQ (output.getSample (0, 100), 0.5f);
    EXPECT_FLOAT_EQ (output.getMagnitude (0, 0, 100), 0.0f);
}

// The expected 5.0 is 1.0 * 2 + 1.0 * 3. Without the copy, both branches would work on the same
// buffer and the second would hear 2.0 instead of the input's 1.0.
TEST (RenderingSequence, FanOutCopiesOnceAndMixesIntoAReusedBuffer)
{
    GraphFixture f;
    const auto a = f.idOf (f.add (effect (1, 2.0f)));
    const auto b = f.idOf (f.add (effect (1, 3.0f)));

    for (auto node : { a, b })
    {
        f.connect (f.input, node);
        f.connect (node, f.output);
    }

    const auto ops = f.rebuild();
    EXPECT_EQ (countPrefixed (ops, "copy"), 1) << ops.joinIntoString ("; ");
    EXPECT_EQ (countPrefixed (ops, "add"), 1) << ops.joinIntoString ("; ");
    // The branch that runs first works on a copy; the second works in place on the input's
    // buffer, and the mix reuses that buffer.
    const auto copy = ops.indexOf ("copy 1>2");
    // Has to stop the test on failure: indexOf gives -1 when the step is absent, and the offsets
    // below would then look at unrelated steps.
    ASSERT_GE (copy, 0) << ops.joinIntoString ("; ");
    EXPECT_EQ (ops[copy + 1], "process " + juce::String (a) + " [2] midi 1") << ops.joinIntoString ("; ");
    EXPECT_EQ (ops[copy + 2], "process " + juce::String (b) + " [1] midi 1") << ops.joinIntoString ("; ");
    EXPECT_EQ (ops[copy + 3], "add 2>1") << ops.joinIntoString ("; ");

    const auto output = render (f.graph, impulse (1, 64));
    EXPECT_FLOAT_EQ (output.getSample (0, 0), 5.0f) << "each branch hears the input once";
}

// The direct path has no latency of its own, so the graph must hold it back by the 64 samples the
// processor reports before mixing the two.
TEST (RenderingSequence, ParallelPathIsDelayedByTheLatencyOfTheOther)
{
    GraphFixture f;
    const auto a = f.idOf (f.add (effect (1, 1.0f, 64)));
    f.connect (f.input, a);
    f.connect (a, f.output);
    f.connect (f.input, f.output);

    const auto ops = f.rebuild();
    EXPECT_EQ (countPrefixed (ops, "delay"), 1) << ops.joinIntoString ("; ");
    EXPECT_TRUE (ops.contains ("delay 1 by 64")) << ops.joinIntoString ("; ");
    EXPECT_EQ (f.graph.getLatencySamples(), 64);

    // Across two blocks, so the delay line has to carry the signal over the block boundary.
    juce::AudioBuffer<float> input (1, 40);
    input.clear();
    // The impulse at 30 comes out at 30 + 64 = 94. The first two blocks cover samples 0 to 79 and
    // stay silent, and 94 - 80 = 14 is its place in the third.
    input.setSample (0, 30, 1.0f);
    const auto first = render (f.graph, input);
    // render() worked on a copy, so the impulse is still in this buffer and would otherwise be
    // played again.
    input.clear();
    const auto second = render (f.graph, input);
    const auto third = render (f.graph, input);

    EXPECT_FLOAT_EQ (first.getMagnitude (0, 0, 40), 0.0f);
    EXPECT_FLOAT_EQ (second.getMagnitude (0, 0, 40), 0.0f);
    EXPECT_FLOAT_EQ (third.getSample (0, 30 + 64 - 80), 2.0f) << "both paths arrive together";
    EXPECT_FLOAT_EQ (third.getMagnitude (0, 15, 25), 0.0f);
}

TEST (RenderingSequence, ALatencyReportedFromTheAudioThreadLinesTheParallelPathUpAgain)
{
    GraphFixture f;
    auto& processor = f.add (effect (1, 1.0f, 64));
    const auto a = f.idOf (processor);
    f.connect (f.input, a);
    f.connect (a, f.output);
    f.connect (f.input, f.output);

    // As an LV2 plug-in does: its latency is known only once it has run.
    processor.setLatencySamples (0);
    ASSERT_EQ (countPrefixed (f.rebuild(), "delay"), 0);

    // Fetches the sequence anew on each call, since the one in use is replaced while the test
    // waits.
    const auto currentOps = [&] { return f.graph.getRenderingSequence()->describe(); };

    // Going back to 0 in the middle checks that the delay step is also removed, and the second 64
    // that it can return afterwards.
    for (const auto reported : { 64, 0, 64 })
    {
        SCOPED_TRACE ("latency " + juce::String (reported));
        std::thread audioThread ([&] { processor.setLatencySamples (reported); });
        audioThread.join();

        const auto expected = reported > 0 ? 1 : 0;
        // The new sequence is built on the message thread, which is this one, so the loop has to
        // be dispatched before the change can show up.
        EXPECT_TRUE (dispatchUntil ([&] { return countPrefixed (currentOps(), "delay") == expected; }))
            << currentOps().joinIntoString ("; ");
        EXPECT_EQ (f.graph.getLatencySamples(), reported);
    }

    // The sequence built on the message thread is the one the audio thread plays next.
    juce::AudioBuffer<float> input (1, 40);
    input.clear();
    input.setSample (0, 30, 1.0f);
    render (f.graph, input);
    input.clear();
    render (f.graph, input);
    const auto third = render (f.graph, input);
    EXPECT_FLOAT_EQ (third.getSample (0, 30 + 64 - 80), 2.0f) << "both paths arrive together";

    // A processor that has left the graph is heard no more.
    auto* node = f.graph.getNodeForId (a);
    // The counted pointer keeps the node object alive after removeNode(), while detachProcessor()
    // moves ownership of the processor to the test.
    AudioProcessorGraph::Node::Ptr kept (node);
    auto detached = kept->detachProcessor();
    ASSERT_TRUE (f.graph.removeNode (a));
    // Nothing is compared afterwards: the check is that a report from a detached processor, and
    // any message it queued, can be handled once its node has gone.
    detached->setLatencySamples (32);
    runPendingMessages();
}

// The source plays 1.0 on its first bus and 2.0 on its second. Source channels 0 and 3 are wired
// to the two outputs, so swapping the bus order swaps the levels while the connections stay the
// same.
TEST (RenderingSequence, ChannelsAreWiredInTheOrderTheRegisteredChannelOrderGivesTheBuses)
{
    GraphFixture f (1, 2);
    const auto source = f.graph.addNode (std::make_unique<TwoOutputBuses>())->nodeId;
    ASSERT_TRUE (f.graph.addConnection (source, 0, f.output, 0));
    ASSERT_TRUE (f.graph.addConnection (source, 3, f.output, 1));

    // Rebuilds on each call because the channel order is applied when the sequence is built. The
    // input buffer can stay uninitialised, as nothing is connected to the graph's input.
    const auto levels = [&]
    {
        f.rebuild();
        const auto output = render (f.graph, juce::AudioBuffer<float> (2, 16));
        return std::pair { output.getSample (0, 5), output.getSample (1, 5) };
    };

    EXPECT_EQ (levels(), (std::pair { 1.0f, 2.0f })) << "the processor's own order";

    {
        // The order applies only while this object lives; the check after the block confirms that
        // the processor's own order is back.
        const SecondOutputBusFirst order;
        EXPECT_EQ (levels(), (std::pair { 2.0f, 1.0f })) << "wired channel 0 is the second bus's first channel";
    }

    EXPECT_EQ (levels(), (std::pair { 1.0f, 2.0f }));
}

// Both nodes have unity gain and b alone feeds the output, so an impulse passing from a to b would
// be heard as 1.0. Zero output shows that the connection from a to b is the one reading silence,
// and repeating the block shows that nothing leaks from one block into the next.
TEST (RenderingSequence, FeedbackLoopBuildsAndItsBackEdgeReadsSilence)
{
    GraphFixture f;
    const auto a = f.idOf (f.add (effect()));
    const auto b = f.idOf (f.add (effect()));
    f.connect (f.input, a);
    f.connect (a, b);
    f.connect (b, a);
    f.connect (b, f.output);

    const auto ops = f.rebuild();

    // Processors work in place, so listing buffer 0 in a process step would let a node overwrite
    // the silence that other inputs rely on.
    for (const auto& op : ops)
        EXPECT_FALSE (op.startsWith ("process") && op.contains ("[0]")) << "the silent buffer is never written: " << op;

    for (int block = 0; block < 4; ++block)
    {
        const auto output = render (f.graph, impulse (1, 128));
        EXPECT_EQ (output.findMinMax (0, 0, 128), juce::Range<float> (0.0f, 0.0f)) << "block " << block;
    }
}

TEST (RenderingSequence, MidiBuffersAreClearedOnlyForMidiProcessors)
{
    GraphFixture f;
    // This node accepts MIDI but gets no connection, so its buffer must be emptied first or it
    // could receive another node's events.
    auto listener = effect (0);
    listener.midiIn = true;
    const auto midiOnly = f.idOf (f.add (listener));
    const auto audioOnly = f.idOf (f.add (effect()));
    f.connect (f.input, audioOnly);
    f.connect (audioOnly, f.output);

    const auto ops = f.rebuild();
    EXPECT_EQ (countPrefixed (ops, "midi-"), 1) << ops.joinIntoString ("; ");
    const auto clear = ops.indexOf ("midi-clear 1");
    ASSERT_GE (clear, 0) << ops.joinIntoString ("; ");
    // The clear must come directly before the node that needs it; in between, another step could
    // fill the buffer again.
    EXPECT_TRUE (ops[clear + 1].startsWith ("process " + juce::String (midiOnly))) << ops.joinIntoString ("; ");
}

// One note is sent to the listener and none into the loop. If the loop's first node took over the
// used MIDI buffer without clearing it, the note at position 5 would turn up in loopA or loopB.
TEST (RenderingSequence, MidiFeedbackSourceHandsOnNoStaleEvents)
{
    GraphFixture f;
    auto generatorOptions = effect (0);
    generatorOptions.midiOut = true;
    generatorOptions.noteToSendAt = 5;
    auto throughOptions = effect (0);
    throughOptions.midiIn = throughOptions.midiOut = true;

    const auto generator = f.idOf (f.add (generatorOptions));
    auto& loopA = f.add (throughOptions);
    auto& loopB = f.add (throughOptions);
    auto& listener = f.add (throughOptions);
    const auto a = f.idOf (loopA), b = f.idOf (loopB);

    // The generator's events end up in a buffer that is free again when the loop starts.
    ASSERT_TRUE (f.graph.addConnection (generator, midi, f.idOf (listener), midi));
    ASSERT_TRUE (f.graph.addConnection (a, midi, b, midi));
    ASSERT_TRUE (f.graph.addConnection (b, midi, a, midi));
    f.rebuild();

    render (f.graph, impulse (1, 32));
    EXPECT_EQ (listener.midiReceived.size(), 1u);
    EXPECT_TRUE (loopA.midiReceived.empty() && loopB.midiReceived.empty());
}

/** Clears its buffer once it has read it, and leaves alone a buffer that says it is clear,
    as some plug-ins do to skip work on silence. */
class ClearingProcessor : public PlainAudioProcessor<juce::AudioProcessor>
{
public:
    ClearingProcessor()
        : PlainAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::mono(), true)
                                   .withOutput ("Out", juce::AudioChannelSet::mono(), true))
    {
    }

    const juce::String getName() const override { return "Clearing"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // JUCE keeps this flag in the buffer: clear() sets it, and asking for write access resets
        // it. Samples written through pointers obtained earlier leave it set, so it can claim
        // silence for a buffer that holds sound.
        if (buffer.hasBeenCleared())
        {
            ++blocksMarkedClear;
            return;
        }

        // getSample() only reads and leaves the flag as it was, so the clear() below is what marks
        // the buffer.
        heard += buffer.getSample (0, 0);
        buffer.clear();
    }

    int blocksMarkedClear = 0;
    // Sum of the first sample of each block that was not marked clear; three impulses of 1.0 give
    // 3.0.
    float heard = 0.0f;
};

// If the flag left by the first block survived into the next, the processor would skip the later
// blocks: heard would stop at 1.0 and blocksMarkedClear would rise.
TEST (RenderingSequence, AProcessorThatClearedItsBufferIsHandedTheNextBlockAsNotClear)
{
    struct Case
    {
        const char* what;
        int blockLength;
    };

    const Case cases[] = {
        { "blocks of the prepared size", 512 },
        { "shorter blocks", 100 },
    };

    for (const auto& c : cases)
    {
        GraphFixture f;
        auto clearing = std::make_unique<ClearingProcessor>();
        // Taken before the move, because the graph owns the processor from addNode() on and the
        // test still needs its counters.
        auto& processor = *clearing;
        const auto id = f.graph.addNode (std::move (clearing))->nodeId;
        f.connect (f.input, id);
        f.connect (id, f.output);
        f.rebuild();

        for (int block = 0; block < 3; ++block)
            render (f.graph, impulse (1, c.blockLength));

        EXPECT_EQ (processor.blocksMarkedClear, 0) << c.what;
        EXPECT_FLOAT_EQ (processor.heard, 3.0f) << c.what;
    }
}

// Suspending is what bypasses a node. With a gain of 3, a running effect turns 0.25 into 0.75 and
// -0.5 into -1.5, while a bypassed one returns the input as it came. An instrument has no input to
// pass on, so bypassing it must give silence and not leftovers in its buffer.
TEST (RenderingSequence, BypassedNodePassesItsInputs)
{
    struct Case
    {
        const char* what;
        int ins, outs;
        bool suspended;
        float expected[2];
    };

    const Case cases[] = {
        { "bypassed effect passes its input", 2, 2, true, { 0.25f, -0.5f } },
        { "running effect applies its gain", 2, 2, false, { 0.75f, -1.5f } },
        { "bypassed instrument is silent", 0, 2, true, { 0.0f, 0.0f } },
        { "running instrument plays", 0, 2, false, { 0.5f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        GraphFixture f (2, 2);
        auto options = effect (2, 3.0f);
        options.ins = c.ins;
        options.outs = c.outs;
        auto& node = f.add (options);
        node.suspendProcessing (c.suspended);

        if (c.ins > 0)
            f.connect (f.input, f.idOf (node), 2);

        f.connect (f.idOf (node), f.output, 2);
        f.rebuild();

        juce::AudioBuffer<float> input (2, 16);
        input.clear();
        input.setSample (0, 3, 0.25f);
        input.setSample (1, 3, -0.5f);

        if (c.ins == 0)
            input.clear();

        const auto output = render (f.graph, input);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_FLOAT_EQ (output.getSample (ch, 3), c.expected[ch]) << c.what << ", channel " << ch;
    }
}

TEST (RenderingSequence, ANodeSuspendedWhileTheAudioThreadRendersItEitherRunsOrPassesEachBlock)
{
    // A rackspace that stops playing suspends its blocks from the message thread while the
    // audio thread may still render them.
    GraphFixture f;
    auto& node = f.add (effect (1, 3.0f));
    const auto id = f.idOf (node);
    f.connect (f.input, id);
    f.connect (id, f.output);
    f.rebuild();

    std::atomic<bool> done { false };
    // A plain int is enough: only the audio thread changes it, and this thread reads it after
    // join().
    int unexpected = 0;
    std::thread audio ([&]
    {
        while (! done)
        {
            const auto value = render (f.graph, impulse (1, 16)).getSample (0, 0);

            if (value != 1.0f && value != 3.0f)
                ++unexpected;
        }
    });

    for (int i = 0; i < 2000; ++i)
        node.suspendProcessing (i % 2 == 0);

    done = true;
    audio.join();
    EXPECT_EQ (unexpected, 0);
}

// The graph is prepared for 512 samples, so 700 is rendered as 512 + 188. The note at 600 lands in
// slice 1 at 600 - 512 = 88. In the 300-sample case that note lies past the end of the block and
// must not be delivered.
TEST (RenderingSequence, LongBlocksAreRenderedInSlicesWithTheirMidi)
{
    struct Case
    {
        int blockLength;
        std::vector<int> slices;
        std::vector<std::pair<int, int>> events;   // (slice, position in the slice) of notes at 10 and 600
    };

    const Case cases[] = {
        { 700, { 512, 188 }, { { 0, 10 }, { 1, 88 } } },
        { 1024, { 512, 512 }, { { 0, 10 }, { 1, 88 } } },
        { 300, { 300 }, { { 0, 10 } } },
    };

    for (const auto& c : cases)
    {
        GraphFixture f (1, 1, 512, juce::AudioProcessor::singlePrecision, true);
        auto options = effect (1, 2.0f);
        options.midiIn = true;
        auto& recorder = f.add (options);
        const auto id = f.idOf (recorder);
        f.connect (f.input, id);
        f.connect (id, f.output);
        ASSERT_TRUE (f.graph.addConnection (f.midiInput, midi, id, midi));
        f.rebuild();

        juce::AudioBuffer<float> input (1, c.blockLength);

        // A ramp gives each sample its own value, so a slice read from or written to the wrong
        // offset shows up, which a constant signal would hide.
        for (int i = 0; i < c.blockLength; ++i)
            input.setSample (0, i, (float) i);

        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::noteOn (1, 10, 1.0f), 10);
        events.addEvent (juce::MidiMessage::noteOn (1, 600, 1.0f), 600);

        const auto output = render (f.graph, input, events);

        EXPECT_EQ (recorder.blockSizes, c.slices) << c.blockLength;
        // The loop below indexes midiReceived by the expected count, so a mismatch has to end the
        // test here.
        ASSERT_EQ (recorder.midiReceived.size(), c.events.size()) << c.blockLength;

        for (size_t i = 0; i < c.events.size(); ++i)
        {
            EXPECT_EQ (recorder.midiReceived[i].block, c.events[i].first) << c.blockLength;
            EXPECT_EQ (recorder.midiReceived[i].position, c.events[i].second) << c.blockLength;
        }

        for (int i = 0; i < c.blockLength; ++i)
            ASSERT_FLOAT_EQ (output.getSample (0, i), 2.0f * (float) i) << "sample " << i << " of " << c.blockLength;
    }
}

TEST (RenderingSequence, EmptyBlockLeavesEverythingUntouched)
{
    GraphFixture f;
    auto& node = f.add (effect());
    f.connect (f.input, f.idOf (node));
    f.rebuild();

    juce::AudioBuffer<float> empty (1, 0);
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // Called directly and not through render(), which would hand the graph a copy and hide any
    // change to the events.
    f.graph.processBlock (empty, events);

    EXPECT_TRUE (node.blockSizes.empty());
    EXPECT_EQ (events.getNumEvents(), 1);
}

// Uses a bare graph on which prepareToPlay() is never called. The 1.0 in the buffer must be wiped,
// so an unprepared graph neither passes its input through nor leaves it standing.
TEST (RenderingSequence, UnpreparedGraphRendersSilence)
{
    AudioProcessorGraph graph;
    graph.setPlayConfigDetails (1, 1, 48000.0, 0);
    TestProcessor::Options source;
    source.ins = 0;
    auto* node = graph.addNode (std::make_unique<TestProcessor> (source));
    ASSERT_NE (node, nullptr);
    graph.buildRenderingSequence();

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 3, 1.0f);
    juce::MidiBuffer events;
    graph.processBlock (buffer, events);

    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);
}

TEST (RenderingSequence, DoublePrecisionGraphRunsSinglePrecisionProcessors)
{
    // Prepared for 256 samples but given 300, so sample 280 falls into the second slice, at 280 -
    // 256 = 24, and the conversion to and from float is checked there too.
    GraphFixture f (1, 1, 256, juce::AudioProcessor::doublePrecision);
    const auto a = f.idOf (f.add (effect (1, 0.5f)));
    f.connect (f.input, a);
    f.connect (a, f.output);
    f.rebuild();

    juce::AudioBuffer<double> input (1, 300);
    input.clear();
    input.setSample (0, 7, 0.75);
    input.setSample (0, 280, -1.0);
    const auto output = render<double> (f.graph, input);

    // The exact comparison works because 0.75, 0.5 and their product have exact float
    // representations, so the detour through single precision loses nothing.
    EXPECT_DOUBLE_EQ (output.getSample (0, 7), 0.375);
    EXPECT_DOUBLE_EQ (output.getSample (0, 280), -0.5);
}

// Building a new sequence is not enough to free the removed processor: the old sequence may still
// be in use until a later block has switched to the new one.
TEST (RenderingSequence, RemovedProcessorLivesUntilTheAudioThreadHasLeftTheOldSequence)
{
    GraphFixture f;
    std::atomic<bool> destroyed { false };
    auto& node = f.add (effect());
    node.destroyedFlag = &destroyed;
    const auto id = f.idOf (node);
    f.connect (f.input, id);
    f.connect (id, f.output);
    f.rebuild();
    // Gets the sequence containing the node into use, so that there is an old one to leave.
    render (f.graph, impulse (1, 64));

    ASSERT_TRUE (f.graph.removeNode (id));
    f.rebuild();
    // Gives any deferred clean-up 200 ms to run; without a block in between, it must not destroy
    // the processor.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_FALSE (destroyed) << "the audio thread has not left the sequence that runs it yet";

    const auto output = render (f.graph, impulse (1, 64));
    EXPECT_FLOAT_EQ (output.getMagnitude (0, 0, 64), 0.0f) << "the new sequence no longer runs the node";

    // Destruction follows through the message loop at no fixed moment, so this polls for up to 100
    // * 50 ms and stops as soon as the flag is set.
    for (int i = 0; i < 100 && ! destroyed; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (destroyed);
}

// Unlike a removed processor, a detached one belongs to the caller. The graph may play it until
// the next sequence takes over, so the caller has to keep it alive at least that long.
TEST (RenderingSequence, DetachedProcessorOutlivesItsNodeAndLeavesAtTheNextBuild)
{
    GraphFixture f;
    std::atomic<bool> destroyed { false };
    auto& node = f.add (effect (1, 2.0f));
    node.destroyedFlag = &destroyed;
    const auto id = f.idOf (node);
    f.connect (f.input, id);
    f.connect (id, f.output);
    f.rebuild();

    auto detached = f.graph.getNodeForId (id)->detachProcessor();
    EXPECT_EQ (f.graph.getNodeForId (id)->getProcessor(), nullptr);
    ASSERT_TRUE (f.graph.removeNode (id));

    // The running sequence still plays the detached processor until a new one replaces it.
    EXPECT_FLOAT_EQ (render (f.graph, impulse (1, 16)).getSample (0, 0), 2.0f);
    f.rebuild();
    EXPECT_FLOAT_EQ (render (f.graph, impulse (1, 16)).getSample (0, 0), 0.0f);

    // Allows 200 ms for the old sequence to be disposed of, which must leave the detached
    // processor alone.
    for (int i = 0; i < 10; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_FALSE (destroyed) << "the graph never destroys a processor it gave away";
    // The reference is still valid here because detached owns the processor; it dangles after the
    // reset() below.
    const auto blocksBefore = node.blockSizes.size();
    render (f.graph, impulse (1, 16));
    EXPECT_EQ (node.blockSizes.size(), blocksBefore);
    detached.reset();
    EXPECT_TRUE (destroyed);
}

TEST (RenderingSequence, PlayHeadSetFromThePlayersThreadReachesEveryNode)
{
    struct StillPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo {}; }
    };

    GraphFixture f;
    auto& node = f.add (effect());
    f.connect (f.input, f.idOf (node));
    f.rebuild();

    // Two separate objects, so the pointer set first cannot satisfy the check made after the
    // second call.
    StillPlayHead fromMessageThread, fromAudioThread;
    f.graph.setPlayHead (&fromMessageThread);
    EXPECT_EQ (node.getPlayHead(), &fromMessageThread);

    // A player sets the play head on its own thread just before each block.
    std::thread player ([&]
    {
        // There is no rebuild after this call: the new play head has to reach the node through the
        // sequence already in use.
        f.graph.setPlayHead (&fromAudioThread);
        render (f.graph, impulse (1, 32));
    });
    player.join();

    EXPECT_EQ (node.playHeadSeen.load(), &fromAudioThread);
}

} // namespace
} // namespace vux::test
