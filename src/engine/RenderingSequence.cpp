/*
 * Sets up a rendering sequence once, so that rendering can run from prepared steps. The
 * constructor sizes the shared buffers, prepares every operation against them and only then turns
 * the operations into one list of steps for each precision. On the way it collects the processors
 * that usePlayHead later reaches.
 */
#include "engine/RenderingSequence.h"

namespace vux
{

RenderingSequence::RenderingSequence (Operations ops, int numAudioBuffers, int numMidiBuffers,
                                      int samplesPerBlock, bool doublePrecision)
    : operations (std::move (ops)),
      midiBuffers ((size_t) juce::jmax (1, numMidiBuffers)),
      blockSize (juce::jmax (1, samplesPerBlock))
{
    floatBuffer.setSize (juce::jmax (1, numAudioBuffers), blockSize);
    doubleBuffer.setSize (juce::jmax (1, numAudioBuffers), blockSize);

    for (auto& midi : midiBuffers)
        midi.ensureSize (midiBytesReserved);

    for (auto& op : operations)
    {
        op->prepare (floatBuffer, doubleBuffer, blockSize, doublePrecision);

        if (auto* process = dynamic_cast<GraphRenderingOps::ProcessBufferOp*> (op.get()))
            processors.push_back (&process->getProcessor());
    }

    // Steps are made only after every operation is prepared, and keep the operations' order,
    // because an operation may read what an earlier one left in a buffer.
    makeSteps (floatBuffer, floatSteps);
    makeSteps (doubleBuffer, doubleSteps);
}

template <typename SampleType>
void RenderingSequence::makeSteps (GraphRenderingOps::RenderBuffer<SampleType>& buffer, Steps<SampleType>& steps)
{
    steps.reserve (operations.size());

    for (auto& op : operations)
        steps.push_back (op->makeStep (buffer, midiBuffers));
}

void RenderingSequence::usePlayHead (juce::AudioPlayHead* playHead)
{
    // A null play head on the first call equals the initial playHeadGiven; the flag lets it
    // through to the processors all the same.
    if (playHeadGivenYet && playHead == playHeadGiven)
        return;

    for (auto* processor : processors)
        processor->setPlayHead (playHead);

    playHeadGiven = playHead;
    playHeadGivenYet = true;
}

juce::StringArray RenderingSequence::describe() const
{
    juce::StringArray lines;

    for (const auto& op : operations)
        lines.add (op->describe());

    return lines;
}

} // namespace vux
