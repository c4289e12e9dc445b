#pragma once

#include "engine/GraphRenderingOps.h"

#include <memory>
#include <vector>

namespace vux
{

/** One built rendering sequence: the operations in the order they run, and the shared audio
    and MIDI buffers they use.

    The sequence owns its buffers, so a new sequence can be built and filled while the audio
    thread still renders the previous one. Everything is allocated in the constructor; perform
    allocates nothing as long as the MIDI traffic stays within the reserved space.
*/
class RenderingSequence
{
public:
    using Operations = std::vector<std::unique_ptr<GraphRenderingOps::AudioGraphRenderingOpBase>>;

    /** Room reserved in each MIDI buffer, so that ordinary MIDI traffic never grows one on
        the audio thread. */
    static constexpr size_t midiBytesReserved = 4096;

    RenderingSequence (Operations operations, int numAudioBuffers, int numMidiBuffers,
                       int blockSize, bool doublePrecision);

    /** Audio thread: runs every operation, in order, for numSamples (at most the block size). */
    void perform (int numSamples, float*) { performOn (floatBuffer, floatSteps, numSamples); }
    void perform (int numSamples, double*) { performOn (doubleBuffer, doubleSteps, numSamples); }

    /** Audio thread: hands the play head to every processor the sequence runs, when it is not
        the one they were last given. */
    void usePlayHead (juce::AudioPlayHead* playHead);

    int getBlockSize() const noexcept { return blockSize; }
    int getNumAudioBuffers() const noexcept { return floatBuffer.getNumChannels(); }
    int getNumMidiBuffers() const noexcept { return (int) midiBuffers.size(); }
    const Operations& getOperations() const noexcept { return operations; }

    /** The operations as short texts, one per operation, in order. */
    juce::StringArray describe() const;

private:
    template <typename SampleType>
    using Steps = std::vector<GraphRenderingOps::Step<SampleType>>;

    template <typename SampleType>
    void performOn (GraphRenderingOps::RenderBuffer<SampleType>& buffer, Steps<SampleType>& steps, int numSamples)
    {
        // A copy or a small processor is over before what the next step needs has arrived,
        // so the warming runs a few steps ahead.
        constexpr size_t ahead = 3;
        const auto count = steps.size();

        for (size_t i = 0; i < juce::jmin (ahead, count); ++i)
            steps[i].warmUp();

        for (size_t i = 0; i < count; ++i)
        {
            if (i + ahead < count)
                steps[i + ahead].warmUp();

            steps[i].perform (buffer, midiBuffers, numSamples);
        }
    }

    template <typename SampleType>
    void makeSteps (GraphRenderingOps::RenderBuffer<SampleType>& buffer, Steps<SampleType>& steps);

    Operations operations;
    GraphRenderingOps::RenderBuffer<float> floatBuffer;
    GraphRenderingOps::RenderBuffer<double> doubleBuffer;
    GraphRenderingOps::MidiBuffers midiBuffers;

    // What the audio thread runs, for each precision: the operations, prepared, in order.
    Steps<float> floatSteps;
    Steps<double> doubleSteps;
    const int blockSize;

    std::vector<juce::AudioProcessor*> processors;
    juce::AudioPlayHead* playHeadGiven = nullptr;
    bool playHeadGivenYet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderingSequence)
};

} // namespace vux
