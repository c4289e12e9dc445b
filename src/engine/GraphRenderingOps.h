#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace vux
{

/** The operations a rendering sequence is made of, and the buffers they work on.

    Every operation is built on the message thread and then only performed on the audio
    thread, so everything an operation needs while performing is allocated when it is built
    or prepared.
*/
namespace GraphRenderingOps
{

/** Channels of one precision in one block of memory, with a flag that says all of them are
    silent. Sized off the audio thread; the audio thread only reads and writes samples. */
template <typename SampleType>
class RenderBuffer
{
public:
    RenderBuffer() = default;

    /** Allocates and zeroes the channels and marks them silent. Never on the audio thread. */
    void setSize (int numChannels, int numSamples);

    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return numSamples; }
    SampleType* getChannel (int index) const noexcept { return channels[(size_t) index]; }

    bool isSilent() const noexcept { return silent; }
    void setSilent (bool shouldBeSilent) noexcept { silent = shouldBeSilent; }

private:
    juce::HeapBlock<SampleType> data;
    std::vector<SampleType*> channels;
    int numChannels = 0, numSamples = 0;
    bool silent = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderBuffer)
};

using MidiBuffers = std::vector<juce::MidiBuffer>;

class PerformedOp;

/** Runs the processor on the given view of its channels when its callback lock is free and
    it is not suspended; else the view is passed through. The try-lock keeps the audio thread
    from waiting on whoever reconfigures or suspends the processor, and the suspended flag is
    set under that lock, so it is read under it too. */
template <typename SampleType>
void processOrPassThrough (juce::AudioProcessor& processor, juce::AudioBuffer<SampleType>& view, juce::MidiBuffer& midi);

/** Leaves the channels that are both inputs and outputs with the input signal and silences
    the outputs that have no input to pass on; MIDI stays as it came in. */
template <typename SampleType>
void passThrough (const juce::AudioProcessor& processor, juce::AudioBuffer<SampleType>& view) noexcept;

/** One operation as the audio thread runs it.

    A sequence keeps its steps side by side in one array, each holding what it works on (the
    channels or MIDI buffers, or the processor with its MIDI buffer and the view of its
    channels), so a block runs them in one pass without a virtual call per step. Only
    operations with state of their own (delay lines, conversions, blocks shorter than the
    prepared size) call back into their operation. Built off the audio thread only.

    Each step fills one cache line, so a block reads its steps straight through memory.
*/
template <typename SampleType>
class alignas (64) Step
{
public:
    static Step clearing (SampleType* channel) noexcept;
    static Step copying (SampleType* source, SampleType* destination) noexcept;
    static Step adding (SampleType* source, SampleType* destination) noexcept;
    static Step clearingMidi (juce::MidiBuffer& buffer) noexcept;
    static Step copyingMidi (juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept;
    static Step addingMidi (juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept;

    /** Runs the processor in place on the view, which the operation keeps and which refers
        to the processor's channels for a whole block. Blocks of another length, and
        single-precision processors in a double-precision graph, go through the operation. */
    static Step processing (juce::AudioProcessor& processor, juce::MidiBuffer& midi,
                            juce::AudioBuffer<SampleType>& view, PerformedOp& operation) noexcept;

    static Step performing (PerformedOp& operation) noexcept;

    /** Audio thread: numSamples is at least 1 and at most the sequence's block size. */
    void perform (RenderBuffer<SampleType>& buffer, MidiBuffers& midiBuffers, int numSamples);

    /** Audio thread: starts loading what perform will touch first, while the step before
        still runs. The processors of a large graph do not all stay in the nearest cache from
        one block to the next, and the try-lock would otherwise wait for its lock's line. */
    void warmUp() const noexcept
    {
        __builtin_prefetch (this);

        if (processor != nullptr)
        {
            __builtin_prefetch (processor);
            __builtin_prefetch (&processor->getCallbackLock());

            // The view's channel table and, at its far end, its flag that says it is clear.
            __builtin_prefetch (view);
            __builtin_prefetch (reinterpret_cast<const char*> (view) + sizeof (*view) - 1);
        }
    }

private:
    enum class Kind : juce::uint8
    {
        clearChannel,
        copyChannel,
        addChannel,
        clearMidi,
        copyMidi,
        addMidi,
        process,
        performOperation,
        nothing
    };

    explicit Step (Kind k) noexcept : kind (k) {}

    static Step between (Kind kind, SampleType* source, SampleType* destination) noexcept;
    static Step betweenMidi (Kind kind, juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept;

    void process (RenderBuffer<SampleType>& buffer, MidiBuffers& midiBuffers, int numSamples);

    Kind kind;
    juce::AudioProcessor* processor = nullptr;
    juce::AudioBuffer<SampleType>* view = nullptr;
    juce::MidiBuffer* midiDestination = nullptr;
    SampleType* source = nullptr;
    SampleType* destination = nullptr;
    juce::MidiBuffer* midiSource = nullptr;
    PerformedOp* operation = nullptr;
};

/** Base of every operation: what it does, as a step for each precision, and its text. */
class AudioGraphRenderingOpBase
{
public:
    AudioGraphRenderingOpBase() = default;
    virtual ~AudioGraphRenderingOpBase() = default;

    /** Called once the shared buffers of the sequence exist, before the audio thread sees the
        operation; the shared channels never move afterwards. */
    virtual void prepare (RenderBuffer<float>&, RenderBuffer<double>&, int /*blockSize*/, bool /*doublePrecision*/) {}

    /** The step that carries out the operation on these buffers; after prepare. */
    virtual Step<float> makeStep (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers) = 0;
    virtual Step<double> makeStep (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers) = 0;

    /** A short text naming the operation and its buffers, e.g. "copy 1>2". */
    virtual juce::String describe() const = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (AudioGraphRenderingOpBase)
};

/** An operation whose step calls back into it, for each precision, on the shared buffers. */
class PerformedOp : public AudioGraphRenderingOpBase
{
public:
    virtual void perform (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers, int numSamples) = 0;
    virtual void perform (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers, int numSamples) = 0;

    Step<float> makeStep (RenderBuffer<float>&, MidiBuffers&) override { return Step<float>::performing (*this); }
    Step<double> makeStep (RenderBuffer<double>&, MidiBuffers&) override { return Step<double>::performing (*this); }
};

/** Lets an operation write its perform once, as a template over the sample type. */
template <typename Derived>
class AudioGraphRenderingOp : public PerformedOp
{
public:
    void perform (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers, int numSamples) final
    {
        static_cast<Derived*> (this)->performOn (buffer, midiBuffers, numSamples);
    }

    void perform (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers, int numSamples) final
    {
        static_cast<Derived*> (this)->performOn (buffer, midiBuffers, numSamples);
    }
};

/** Lets an operation that is a plain step write its step once, as a template over the
    sample type. */
template <typename Derived>
class SteppedOp : public AudioGraphRenderingOpBase
{
public:
    Step<float> makeStep (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers) final
    {
        return static_cast<Derived*> (this)->stepOn (buffer, midiBuffers);
    }

    Step<double> makeStep (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers) final
    {
        return static_cast<Derived*> (this)->stepOn (buffer, midiBuffers);
    }
};

class ClearChannelOp final : public SteppedOp<ClearChannelOp>
{
public:
    explicit ClearChannelOp (int channelToClear) : channel (channelToClear) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>& buffer, MidiBuffers&) const noexcept
    {
        return Step<SampleType>::clearing (buffer.getChannel (channel));
    }

    juce::String describe() const override { return "clear " + juce::String (channel); }

private:
    const int channel;
};

class CopyChannelOp final : public SteppedOp<CopyChannelOp>
{
public:
    CopyChannelOp (int source, int destination) : sourceChannel (source), destChannel (destination) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>& buffer, MidiBuffers&) const noexcept
    {
        return Step<SampleType>::copying (buffer.getChannel (sourceChannel), buffer.getChannel (destChannel));
    }

    juce::String describe() const override { return "copy " + juce::String (sourceChannel) + ">" + juce::String (destChannel); }

private:
    const int sourceChannel, destChannel;
};

class AddChannelOp final : public SteppedOp<AddChannelOp>
{
public:
    AddChannelOp (int source, int destination) : sourceChannel (source), destChannel (destination) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>& buffer, MidiBuffers&) const noexcept
    {
        return Step<SampleType>::adding (buffer.getChannel (sourceChannel), buffer.getChannel (destChannel));
    }

    juce::String describe() const override { return "add " + juce::String (sourceChannel) + ">" + juce::String (destChannel); }

private:
    const int sourceChannel, destChannel;
};

/** Delays one channel by a fixed number of samples; the delay line keeps its content from
    block to block, so the signal comes out exactly that many samples late. */
class DelayChannelOp final : public AudioGraphRenderingOp<DelayChannelOp>
{
public:
    DelayChannelOp (int channelToDelay, int delaySamples);

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>& buffer, MidiBuffers&, int numSamples) noexcept
    {
        delay (buffer.getChannel (channel), numSamples, ringFor (static_cast<SampleType*> (nullptr)));
    }

    int getDelay() const noexcept { return delaySamples; }
    juce::String describe() const override { return "delay " + juce::String (channel) + " by " + juce::String (delaySamples); }

private:
    template <typename SampleType>
    struct Ring
    {
        std::vector<SampleType> samples;
        int oldest = 0;
    };

    Ring<float>& ringFor (float*) noexcept { return floatRing; }
    Ring<double>& ringFor (double*) noexcept { return doubleRing; }

    // Each sample swaps places with the one written delaySamples ago, so whole runs up to the
    // ring's end are exchanged at once.
    template <typename SampleType>
    static void delay (SampleType* samples, int numSamples, Ring<SampleType>& ring) noexcept
    {
        const auto length = (int) ring.samples.size();

        for (int done = 0; done < numSamples;)
        {
            const auto run = juce::jmin (numSamples - done, length - ring.oldest);
            std::swap_ranges (samples + done, samples + done + run, ring.samples.data() + ring.oldest);
            done += run;
            ring.oldest = (ring.oldest + run) % length;
        }
    }

    const int channel, delaySamples;
    Ring<float> floatRing;
    Ring<double> doubleRing;
};

class ClearMidiBufferOp final : public SteppedOp<ClearMidiBufferOp>
{
public:
    explicit ClearMidiBufferOp (int midiBufferToClear) : midiBuffer (midiBufferToClear) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers) const noexcept
    {
        return Step<SampleType>::clearingMidi (midiBuffers[(size_t) midiBuffer]);
    }

    juce::String describe() const override { return "midi-clear " + juce::String (midiBuffer); }

private:
    const int midiBuffer;
};

class CopyMidiBufferOp final : public SteppedOp<CopyMidiBufferOp>
{
public:
    CopyMidiBufferOp (int source, int destination) : sourceBuffer (source), destBuffer (destination) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers) const noexcept
    {
        return Step<SampleType>::copyingMidi (midiBuffers[(size_t) sourceBuffer], midiBuffers[(size_t) destBuffer]);
    }

    juce::String describe() const override { return "midi-copy " + juce::String (sourceBuffer) + ">" + juce::String (destBuffer); }

private:
    const int sourceBuffer, destBuffer;
};

class AddMidiBufferOp final : public SteppedOp<AddMidiBufferOp>
{
public:
    AddMidiBufferOp (int source, int destination) : sourceBuffer (source), destBuffer (destination) {}

    template <typename SampleType>
    Step<SampleType> stepOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers) const noexcept
    {
        return Step<SampleType>::addingMidi (midiBuffers[(size_t) sourceBuffer], midiBuffers[(size_t) destBuffer]);
    }

    juce::String describe() const override { return "midi-add " + juce::String (sourceBuffer) + ">" + juce::String (destBuffer); }

private:
    const int sourceBuffer, destBuffer;
};

/** Presents a fixed set of channel pointers as an AudioBuffer of any length up to a maximum.

    An AudioBuffer that refers to 32 channels or more allocates its pointer table whenever it
    is made, so for such wide views one buffer per possible length is made in advance. */
template <typename SampleType>
class ChannelView
{
public:
    ChannelView() = default;

    /** Off the audio thread. The per-length views of a wide set are only made when
        makeWideViews is set (the precision the graph runs in); otherwise a wide view is made
        when needed, which allocates. */
    void setChannels (std::vector<SampleType*> channelPointers, int maxNumSamples, bool makeWideViews);

    bool isEmpty() const noexcept { return pointers.empty(); }

    /** The view of the whole length given to setChannels, or null when there is none. */
    juce::AudioBuffer<SampleType>* getFullView() const noexcept { return fullView.get(); }

    template <typename Callback>
    void withBuffer (int numSamples, Callback&& callback)
    {
        if ((size_t) numSamples <= wideViews.size())
        {
            auto& view = wideViews[(size_t) numSamples - 1];
            view.setNotClear();
            callback (view);
        }
        else if (numSamples == fullLength && fullView != nullptr)
        {
            fullView->setNotClear();
            callback (*fullView);
        }
        else
        {
            juce::AudioBuffer<SampleType> view (pointers.data(), (int) pointers.size(), numSamples);
            callback (view);
        }
    }

private:
    static constexpr size_t widestCheapView = 31;

    std::vector<SampleType*> pointers;
    std::vector<juce::AudioBuffer<SampleType>> wideViews;

    // Blocks are nearly always full length, and a view made once saves remaking it each time.
    std::unique_ptr<juce::AudioBuffer<SampleType>> fullView;
    int fullLength = 0;

    JUCE_DECLARE_NON_COPYABLE (ChannelView)
};

/** Runs one node's processor on its channels of the shared buffer and its MIDI buffer. */
class ProcessBufferOp final : public AudioGraphRenderingOp<ProcessBufferOp>
{
public:
    ProcessBufferOp (const AudioProcessorGraph::Node::Ptr& node,
                     const juce::Array<int>& channelsToUse,
                     int totalNumChannels,
                     int midiBufferToUse);

    void prepare (RenderBuffer<float>&, RenderBuffer<double>&, int blockSize, bool doublePrecision) override;

    Step<float> makeStep (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers) override;
    Step<double> makeStep (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers) override;

    void performOn (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers, int numSamples);
    void performOn (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers, int numSamples);

    const AudioProcessorGraph::Node::Ptr& getNode() const noexcept { return node; }
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }
    juce::String describe() const override;

private:
    template <typename SampleType>
    Step<SampleType> stepOn (ChannelView<SampleType>& view, MidiBuffers& midiBuffers);

    /** True when the block runs; else its buffer is passed through. `lock` is the try-lock
        of the processor's callback lock. */
    template <typename SampleType>
    bool runsNormally (const juce::ScopedTryLock& lock, juce::AudioBuffer<SampleType>& view) const noexcept;

    const AudioProcessorGraph::Node::Ptr node;
    juce::AudioProcessor& processor;
    juce::Array<int> channels;
    const int numChannels, midiBuffer;

    ChannelView<float> floatView;
    ChannelView<double> doubleView;

    // Double-precision graphs hand single-precision processors a converted copy.
    juce::AudioBuffer<float> conversionBuffer;
    ChannelView<float> conversionView;
};

//==============================================================================
template <typename SampleType>
void passThrough (const juce::AudioProcessor& processor, juce::AudioBuffer<SampleType>& view) noexcept
{
    for (int ch = processor.getTotalNumInputChannels(); ch < view.getNumChannels(); ++ch)
        view.clear (ch, 0, view.getNumSamples());
}

template <typename SampleType>
void processOrPassThrough (juce::AudioProcessor& processor, juce::AudioBuffer<SampleType>& view, juce::MidiBuffer& midi)
{
    const juce::ScopedTryLock lock (processor.getCallbackLock());

    if (lock.isLocked() && ! processor.isSuspended())
        processor.processBlock (view, midi);
    else
        passThrough (processor, view);
}

//==============================================================================
template <typename SampleType>
Step<SampleType> Step<SampleType>::clearing (SampleType* channel) noexcept
{
    Step step (Kind::clearChannel);
    step.destination = channel;
    return step;
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::between (Kind kind, SampleType* sourceChannel, SampleType* destChannel) noexcept
{
    Step step (kind);
    step.source = sourceChannel;
    step.destination = destChannel;
    return step;
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::copying (SampleType* sourceChannel, SampleType* destChannel) noexcept
{
    return between (Kind::copyChannel, sourceChannel, destChannel);
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::adding (SampleType* sourceChannel, SampleType* destChannel) noexcept
{
    return between (Kind::addChannel, sourceChannel, destChannel);
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::clearingMidi (juce::MidiBuffer& buffer) noexcept
{
    Step step (Kind::clearMidi);
    step.midiDestination = &buffer;
    return step;
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::betweenMidi (Kind kind, juce::MidiBuffer& sourceBuffer, juce::MidiBuffer& destBuffer) noexcept
{
    // A buffer copied or added onto itself stays as it is.
    Step step (&sourceBuffer == &destBuffer ? Kind::nothing : kind);
    step.midiSource = &sourceBuffer;
    step.midiDestination = &destBuffer;
    return step;
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::copyingMidi (juce::MidiBuffer& sourceBuffer, juce::MidiBuffer& destBuffer) noexcept
{
    return betweenMidi (Kind::copyMidi, sourceBuffer, destBuffer);
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::addingMidi (juce::MidiBuffer& sourceBuffer, juce::MidiBuffer& destBuffer) noexcept
{
    return betweenMidi (Kind::addMidi, sourceBuffer, destBuffer);
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::processing (juce::AudioProcessor& processorToRun, juce::MidiBuffer& midi,
                                               juce::AudioBuffer<SampleType>& fullView, PerformedOp& fallback) noexcept
{
    Step step (Kind::process);
    step.processor = &processorToRun;
    step.view = &fullView;
    step.midiDestination = &midi;
    step.operation = &fallback;
    return step;
}

template <typename SampleType>
Step<SampleType> Step<SampleType>::performing (PerformedOp& operationToPerform) noexcept
{
    Step step (Kind::performOperation);
    step.operation = &operationToPerform;
    return step;
}

// The shared buffer starts zeroed, so clearing, copying or adding before any processor has
// written it changes nothing; no step needs to know whether it is still silent.
template <typename SampleType>
void Step<SampleType>::perform (RenderBuffer<SampleType>& buffer, MidiBuffers& midiBuffers, int numSamples)
{
    switch (kind)
    {
        case Kind::clearChannel: juce::FloatVectorOperations::clear (destination, numSamples); break;
        case Kind::copyChannel:  juce::FloatVectorOperations::copy (destination, source, numSamples); break;
        case Kind::addChannel:   juce::FloatVectorOperations::add (destination, source, numSamples); break;
        case Kind::clearMidi:    midiDestination->clear(); break;

        // Assigning a MidiBuffer would allocate a fresh copy; clearing and refilling reuses
        // the destination's storage.
        case Kind::copyMidi:
            midiDestination->clear();
            midiDestination->addEvents (*midiSource, 0, -1, 0);
            break;

        case Kind::addMidi:          midiDestination->addEvents (*midiSource, 0, numSamples, 0); break;
        case Kind::process:          process (buffer, midiBuffers, numSamples); break;
        case Kind::performOperation: operation->perform (buffer, midiBuffers, numSamples); break;
        case Kind::nothing:          break;
    }
}

template <typename SampleType>
void Step<SampleType>::process (RenderBuffer<SampleType>& buffer, MidiBuffers& midiBuffers, int numSamples)
{
    if (numSamples != view->getNumSamples())
    {
        operation->perform (buffer, midiBuffers, numSamples);
        return;
    }

    if constexpr (std::is_same_v<SampleType, double>)
    {
        if (! processor->isUsingDoublePrecision())
        {
            operation->perform (buffer, midiBuffers, numSamples);
            return;
        }
    }

    // A processor may have cleared the view last block, which would tell the next one its
    // input is silent.
    view->setNotClear();
    processOrPassThrough (*processor, *view, *midiDestination);
}

} // namespace GraphRenderingOps
} // namespace vux
