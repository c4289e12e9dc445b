/*
 * Implements the sample buffers, channel views and node processing operations that a rendering
 * sequence is made of. ProcessBufferOp::prepare collects raw channel pointers from the render
 * buffers into views, and makeStep then chooses between a step with a ready full-length buffer and
 * one that goes through performOn. Because the views keep raw pointers, the buffers must be sized
 * before prepare, and prepare must run again after they are resized. In double precision, a
 * processor running in float is served through a conversion buffer allocated in prepare.
 */
#include "engine/GraphRenderingOps.h"

namespace vux::GraphRenderingOps
{

// Lays all channels end to end in one allocation: with 2 channels of 512 samples, channel 1 starts
// at sample 512. Any channel pointer fetched earlier is invalid afterwards.
template <typename SampleType>
void RenderBuffer<SampleType>::setSize (int newNumChannels, int newNumSamples)
{
    numChannels = juce::jmax (0, newNumChannels);
    numSamples = juce::jmax (0, newNumSamples);
    // Negative sizes have become 0, and at least one element is allocated even then. calloc zeroes
    // the memory, which is what makes the silent flag below true.
    data.calloc ((size_t) juce::jmax (1, numChannels * numSamples));
    channels.resize ((size_t) numChannels);

    for (int i = 0; i < numChannels; ++i)
        channels[(size_t) i] = data.get() + (size_t) i * (size_t) numSamples;

    silent = true;
}

template class RenderBuffer<float>;
template class RenderBuffer<double>;

//==============================================================================
DelayChannelOp::DelayChannelOp (int channelToDelay, int delay)
    : channel (channelToDelay), delaySamples (juce::jmax (1, delay))
{
    // Both rings are allocated up front, so either precision can run. The delay is at least 1, so
    // a ring is never empty.
    floatRing.samples.assign ((size_t) delaySamples, 0.0f);
    doubleRing.samples.assign ((size_t) delaySamples, 0.0);
}

//==============================================================================
template <typename SampleType>
void ChannelView<SampleType>::setChannels (std::vector<SampleType*> channelPointers, int maxNumSamples, bool makeWideViews)
{
    pointers = std::move (channelPointers);
    wideViews.clear();
    fullView.reset();
    fullLength = maxNumSamples;

    // With no channels or a zero length there is no full view, and stepOn falls back to a
    // performing step.
    if (! pointers.empty() && maxNumSamples > 0)
        fullView = std::make_unique<juce::AudioBuffer<SampleType>> (pointers.data(), (int) pointers.size(), maxNumSamples);

    if (pointers.size() <= widestCheapView || ! makeWideViews)
        return;

    // juce::AudioBuffer allocates its pointer list when it refers to many channels, so wide views
    // are built here for every length. With a maximum of 512, entry 0 is 1 sample long and entry
    // 511 is 512.
    wideViews.reserve ((size_t) maxNumSamples);

    for (int length = 1; length <= maxNumSamples; ++length)
        wideViews.emplace_back (pointers.data(), (int) pointers.size(), length);
}

template class ChannelView<float>;
template class ChannelView<double>;

//==============================================================================
ProcessBufferOp::ProcessBufferOp (const AudioProcessorGraph::Node::Ptr& nodeToProcess,
                                  const juce::Array<int>& channelsToUse,
                                  int totalNumChannels,
                                  int midiBufferToUse)
    : node (nodeToProcess),
      processor (*nodeToProcess->getProcessor()),
      channels (channelsToUse),
      numChannels (juce::jmax (1, totalNumChannels)),
      midiBuffer (midiBufferToUse)
{
    // Pads the list with channel 0 so that prepare can index numChannels entries: {2, 3} with four
    // channels becomes {2, 3, 0, 0}.
    while (channels.size() < numChannels)
        channels.add (0);
}

void ProcessBufferOp::prepare (RenderBuffer<float>& floats, RenderBuffer<double>& doubles, int blockSize, bool doublePrecision)
{
    std::vector<float*> floatPointers;
    std::vector<double*> doublePointers;

    for (int i = 0; i < numChannels; ++i)
    {
        floatPointers.push_back (floats.getChannel (channels[i]));
        doublePointers.push_back (doubles.getChannel (channels[i]));
    }

    // Both views get their pointers, but the costly wide views are built only for the precision in
    // use.
    floatView.setChannels (std::move (floatPointers), blockSize, ! doublePrecision);
    doubleView.setChannels (std::move (doublePointers), blockSize, doublePrecision);

    // Only processors that cannot take doubles get a conversion buffer; for the others
    // conversionView is not filled here, which performOn checks for.
    if (doublePrecision && ! processor.supportsDoublePrecisionProcessing())
    {
        conversionBuffer.setSize (numChannels, blockSize);
        // The braces hold a begin and end pointer, so the vector copies numChannels channel
        // pointers.
        conversionView.setChannels ({ conversionBuffer.getArrayOfWritePointers(),
                                      conversionBuffer.getArrayOfWritePointers() + numChannels },
                                    blockSize, true);
    }
}

template <typename SampleType>
Step<SampleType> ProcessBufferOp::stepOn (ChannelView<SampleType>& view, MidiBuffers& midiBuffers)
{
    if (auto* full = view.getFullView())
        return Step<SampleType>::processing (processor, midiBuffers[(size_t) midiBuffer], *full, *this);

    return Step<SampleType>::performing (*this);
}

Step<float> ProcessBufferOp::makeStep (RenderBuffer<float>&, MidiBuffers& midiBuffers)
{
    return stepOn (floatView, midiBuffers);
}

Step<double> ProcessBufferOp::makeStep (RenderBuffer<double>&, MidiBuffers& midiBuffers)
{
    return stepOn (doubleView, midiBuffers);
}

// On true the caller may call processBlock for as long as it holds the lock. On false the view has
// already been passed through and the caller must simply return.
template <typename SampleType>
bool ProcessBufferOp::runsNormally (const juce::ScopedTryLock& lock, juce::AudioBuffer<SampleType>& view) const noexcept
{
    // Whoever holds the processor's lock is reconfiguring or suspending it; for this block it
    // behaves as if bypassed rather than making the audio thread wait. The suspended flag is
    // set under that lock, so it is read under it too.
    if (lock.isLocked() && ! processor.isSuspended())
        return true;

    passThrough (processor, view);
    return false;
}

void ProcessBufferOp::performOn (RenderBuffer<float>&, MidiBuffers& midiBuffers, int numSamples)
{
    // No conversion is needed here, since every juce::AudioProcessor can process floats.
    floatView.withBuffer (numSamples, [&] (juce::AudioBuffer<float>& view)
    {
        processOrPassThrough (processor, view, midiBuffers[(size_t) midiBuffer]);
    });
}

void ProcessBufferOp::performOn (RenderBuffer<double>&, MidiBuffers& midiBuffers, int numSamples)
{
    doubleView.withBuffer (numSamples, [&] (juce::AudioBuffer<double>& view)
    {
        // Held to the end of the lambda, so it covers the conversion and both processBlock calls.
        const juce::ScopedTryLock lock (processor.getCallbackLock());

        if (! runsNormally (lock, view))
            return;

        auto& midi = midiBuffers[(size_t) midiBuffer];

        // The precision the processor is currently set to decides here, not whether it could
        // support doubles.
        if (processor.isUsingDoublePrecision())
        {
            processor.processBlock (view, midi);
            return;
        }

        // Growing the buffer now would allocate on the audio thread, so a missing or too short one
        // means the block is passed through.
        if (conversionView.isEmpty() || numSamples > conversionBuffer.getNumSamples())
        {
            passThrough (processor, view);
            return;
        }

        conversionView.withBuffer (numSamples, [&] (juce::AudioBuffer<float>& converted)
        {
            // Processing is in place, so every channel is narrowed to float, processed, and then
            // written back over the original doubles.
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* dest = converted.getWritePointer (ch);
                const auto* source = view.getReadPointer (ch);

                for (int i = 0; i < numSamples; ++i)
                    dest[i] = (float) source[i];
            }

            processor.processBlock (converted, midi);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* dest = view.getWritePointer (ch);
                const auto* source = converted.getReadPointer (ch);

                for (int i = 0; i < numSamples; ++i)
                    dest[i] = (double) source[i];
            }
        });
    });
}

// Node 5 on channels 2 and 3 with MIDI buffer 1 reads "process 5 [2,3] midi 1"; padded channels
// are listed too.
juce::String ProcessBufferOp::describe() const
{
    juce::StringArray used;

    for (auto ch : channels)
        used.add (juce::String (ch));

    return "process " + juce::String (node->nodeId) + " [" + used.joinIntoString (",") + "] midi "
           + juce::String (midiBuffer);
}

} // namespace vux::GraphRenderingOps
