#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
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

/** Base of every operation: one perform for each precision, on the shared buffers. */
class AudioGraphRenderingOpBase
{
public:
    AudioGraphRenderingOpBase() = default;
    virtual ~AudioGraphRenderingOpBase() = default;

    virtual void perform (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers, int numSamples) = 0;
    virtual void perform (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers, int numSamples) = 0;

    /** Called once the shared buffers of the sequence exist, before the audio thread sees the
        operation; the shared channels never move afterwards. */
    virtual void prepare (RenderBuffer<float>&, RenderBuffer<double>&, int /*blockSize*/, bool /*doublePrecision*/) {}

    /** A short text naming the operation and its buffers, e.g. "copy 1>2". */
    virtual juce::String describe() const = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (AudioGraphRenderingOpBase)
};

/** Lets an operation write its perform once, as a template over the sample type. */
template <typename Derived>
class AudioGraphRenderingOp : public AudioGraphRenderingOpBase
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

class ClearChannelOp final : public AudioGraphRenderingOp<ClearChannelOp>
{
public:
    explicit ClearChannelOp (int channelToClear) : channel (channelToClear) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>& buffer, MidiBuffers&, int numSamples) noexcept
    {
        if (! buffer.isSilent())
            juce::FloatVectorOperations::clear (buffer.getChannel (channel), numSamples);
    }

    juce::String describe() const override { return "clear " + juce::String (channel); }

private:
    const int channel;
};

class CopyChannelOp final : public AudioGraphRenderingOp<CopyChannelOp>
{
public:
    CopyChannelOp (int source, int destination) : sourceChannel (source), destChannel (destination) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>& buffer, MidiBuffers&, int numSamples) noexcept
    {
        if (numSamples > 0 && ! buffer.isSilent())
            juce::FloatVectorOperations::copy (buffer.getChannel (destChannel), buffer.getChannel (sourceChannel), numSamples);
    }

    juce::String describe() const override { return "copy " + juce::String (sourceChannel) + ">" + juce::String (destChannel); }

private:
    const int sourceChannel, destChannel;
};

class AddChannelOp final : public AudioGraphRenderingOp<AddChannelOp>
{
public:
    AddChannelOp (int source, int destination) : sourceChannel (source), destChannel (destination) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>& buffer, MidiBuffers&, int numSamples) noexcept
    {
        if (numSamples > 0 && ! buffer.isSilent())
            juce::FloatVectorOperations::add (buffer.getChannel (destChannel), buffer.getChannel (sourceChannel), numSamples);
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
        buffer.setSilent (false);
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

class ClearMidiBufferOp final : public AudioGraphRenderingOp<ClearMidiBufferOp>
{
public:
    explicit ClearMidiBufferOp (int midiBufferToClear) : midiBuffer (midiBufferToClear) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers, int) noexcept
    {
        midiBuffers[(size_t) midiBuffer].clear();
    }

    juce::String describe() const override { return "midi-clear " + juce::String (midiBuffer); }

private:
    const int midiBuffer;
};

class CopyMidiBufferOp final : public AudioGraphRenderingOp<CopyMidiBufferOp>
{
public:
    CopyMidiBufferOp (int source, int destination) : sourceBuffer (source), destBuffer (destination) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers, int)
    {
        // Assigning a MidiBuffer would allocate a fresh copy; clearing and refilling reuses
        // the destination's storage.
        if (sourceBuffer != destBuffer)
        {
            auto& dest = midiBuffers[(size_t) destBuffer];
            dest.clear();
            dest.addEvents (midiBuffers[(size_t) sourceBuffer], 0, -1, 0);
        }
    }

    juce::String describe() const override { return "midi-copy " + juce::String (sourceBuffer) + ">" + juce::String (destBuffer); }

private:
    const int sourceBuffer, destBuffer;
};

class AddMidiBufferOp final : public AudioGraphRenderingOp<AddMidiBufferOp>
{
public:
    AddMidiBufferOp (int source, int destination) : sourceBuffer (source), destBuffer (destination) {}

    template <typename SampleType>
    void performOn (RenderBuffer<SampleType>&, MidiBuffers& midiBuffers, int numSamples)
    {
        if (numSamples > 0 && sourceBuffer != destBuffer)
            midiBuffers[(size_t) destBuffer].addEvents (midiBuffers[(size_t) sourceBuffer], 0, numSamples, 0);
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

    void performOn (RenderBuffer<float>& buffer, MidiBuffers& midiBuffers, int numSamples);
    void performOn (RenderBuffer<double>& buffer, MidiBuffers& midiBuffers, int numSamples);

    const AudioProcessorGraph::Node::Ptr& getNode() const noexcept { return node; }
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }
    juce::String describe() const override;

private:
    template <typename SampleType>
    void passThrough (juce::AudioBuffer<SampleType>& view) const noexcept;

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

} // namespace GraphRenderingOps
} // namespace vux
