#pragma once

#include "internal/audio/InternalPlugin.h"
#include "internal/audio/NormalisedAutocorrelation.h"

#include <array>
#include <atomic>
#include <vector>

namespace vux
{

/** Finds the fundamental frequency of its input and the nearest note, for the tuner.

    The audio passes through unchanged. The audio thread only collects windows of samples
    and hands each complete one over when the reader is not copying the last (it never
    waits); the analysis runs on the thread that reads "Detected Frequency", on a copy of
    the window.
*/
class PitchDetectorAudioProcessor : public InternalPlugin
{
public:
    /** Peaks at or below this (−50 dB) are too quiet to analyse. */
    static constexpr float signalThreshold = 0.0031622776f;

    enum ParameterIndex
    {
        detectedFrequencyParameter = 0,
        detectedNoteParameter,
        percentChangeParameter,
        signalStrengthParameter,
        numParameters
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    PitchDetectorAudioProcessor();
    ~PitchDetectorAudioProcessor() override;

    /** Runs the analysis of the last complete window; returns the frequency found, or the
        previous one when the window is too quiet or holds no period. */
    float detectFrequency();

    int getNoteIndex() const noexcept             { return noteIndex.load(); }
    juce::String getNoteName() const;
    double getPercentChange() const noexcept      { return percentChange.load(); }
    float getSignalStrength() const noexcept      { return signalStrength.load(); }

    /** The period in samples (with parabolic interpolation and the octave check) of a window
        of 2·maxLag samples, or 0 when the best lag is no peak. Depends on the window alone
        (the correlation only lends its buffers): used by the analysis and by benchmarks. */
    static double findPeriod (const float* window, int minLag, int maxLag, NormalisedAutocorrelation& correlation);

    /** Sets the note fields from a frequency; false when it lies outside the note table. */
    bool setNoteFromFrequency (float frequency);

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

private:
    int writeParameter (int index, float) override { return index; }
    std::array<double, 128> noteFrequencies {};

    double sampleRate = 44100.0;
    int blockSize = 0, minLag = 0, maxLag = 0, blocksPerWindow = 1, windowLength = 0;
    int blockIndex = 0;
    bool collectHoldsSound = false;

    juce::AudioBuffer<float> collectBuffer, analysisBuffer;
    bool analysisHoldsSound = false;
    juce::CriticalSection analysisLock;          // the audio thread only tries it

    // The reader's own: the copy it analyses and the correlation's transform and buffers.
    std::vector<float> readerWindow;
    NormalisedAutocorrelation readerCorrelation;
    juce::CriticalSection readerLock;

    std::atomic<float> detectedFrequency { 0.0f }, signalStrength { 0.0f };
    std::atomic<int> noteIndex { -1 };
    std::atomic<double> percentChange { 0.0 };
    juce::String noteName;
    juce::CriticalSection nameLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectorAudioProcessor)
};

} // namespace vux
