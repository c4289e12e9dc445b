/*
 * Estimates the pitch of a mono input from its autocorrelation and names the nearest note. Samples
 * travel from processBlock() through collectBuffer to analysisBuffer, then into readerWindow,
 * where findPeriod() turns them into a period and setNoteFromFrequency() turns the resulting
 * frequency into the note fields. prepareToPlay() has to come first, because it sizes the buffers
 * and derives the lag range from the sample rate. Where locks nest, readerLock is the outer one,
 * with analysisLock or nameLock taken inside it; keep that order to avoid a deadlock.
 */
#include "internal/audio/PitchDetectorAudioProcessor.h"

#include "app/MidiMessageText.h"

#include <cmath>
#include <utility>

namespace vux
{
namespace
{
constexpr double semitone = (double) 1.0594631433486938f;
} // namespace

PitchDetectorAudioProcessor::PitchDetectorAudioProcessor()
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::pitchDetector))
{
    // Entry 69 is 440 Hz and entries rise with k, the order that the binary search in
    // setNoteFromFrequency() relies on.
    for (int k = 0; k < 128; ++k)
        noteFrequencies[(size_t) k] = 440.0 * std::pow (semitone, (double) (k - 69));

    setPlayConfigDetails (1, 1, 44100.0, 512);
    createParameters (numParameters);
}

PitchDetectorAudioProcessor::~PitchDetectorAudioProcessor() = default;

void PitchDetectorAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (1, 1, newSampleRate, maximumExpectedSamplesPerBlock);

    // Holding both locks keeps a reader from copying or analysing while the buffers and lag limits
    // change under it.
    const juce::ScopedLock reader (readerLock);
    const juce::ScopedLock sl (analysisLock);
    sampleRate = newSampleRate > 0 ? newSampleRate : 44100.0;
    blockSize = juce::jmax (0, maximumExpectedSamplesPerBlock);
    detectedFrequency = 0.0f;
    // The lag limits are periods in samples, widened by about one at each end. At 44100 Hz they
    // become 41 and 1604; with blocks of 512, the 3208 samples needed round up to 7 blocks, a
    // window of 3584.
    minLag = juce::jmax (2, (int) (sampleRate / 1047.0 - 1.0));
    maxLag = (int) (sampleRate / 27.5 + 1.0);
    blocksPerWindow = blockSize > 0 ? (2 * maxLag + blockSize - 1) / blockSize : 1;
    windowLength = juce::jmax (2 * maxLag, blockSize * blocksPerWindow);
    blockIndex = 0;
    collectHoldsSound = analysisHoldsSound = false;
    collectBuffer.setSize (1, windowLength);
    analysisBuffer.setSize (1, windowLength);
    collectBuffer.clear();
    analysisBuffer.clear();
    readerWindow.assign ((size_t) windowLength, 0.0f);
}

void PitchDetectorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (blockSize <= 0 || buffer.getNumChannels() == 0)
        return;

    const auto count = juce::jmin (blockSize, buffer.getNumSamples());
    auto* destination = collectBuffer.getWritePointer (0, blockIndex * blockSize);

    if (! buffer.hasBeenCleared())
    {
        juce::FloatVectorOperations::copy (destination, buffer.getReadPointer (0), count);
        collectHoldsSound = true;
    }
    else if (collectHoldsSound)
    {
        // Once sound has been collected, the slot may still hold samples from an earlier window,
        // so a cleared block has to overwrite them. Before that the buffer is still all zeros and
        // the write is spared.
        juce::FloatVectorOperations::clear (destination, count);
    }

    if (++blockIndex < blocksPerWindow)
        return;

    blockIndex = 0;

    // The reader copies the last window under this lock; when it is busy this window is
    // skipped and the next one is handed over instead.
    const juce::ScopedTryLock sl (analysisLock);

    if (sl.isLocked())
    {
        if (collectHoldsSound)
            analysisBuffer.copyFrom (0, 0, collectBuffer, 0, 0, windowLength);

        analysisHoldsSound = collectHoldsSound;
    }
}

//==============================================================================
double PitchDetectorAudioProcessor::findPeriod (const float* x, int minLagIn, int maxLagIn, NormalisedAutocorrelation& correlation)
{
    // One extra lag on each side gives every candidate two neighbours for the interpolation below.
    const auto first = juce::jmax (1, minLagIn - 1), last = maxLagIn + 1, length = 2 * maxLagIn;

    if (first >= last || length <= last)
        return 0.0;

    const auto& r = correlation.compute (x, length, first, last);
    const auto lowest = juce::jmax (first + 1, minLagIn);
    auto best = lowest;

    for (int lag = best + 1; lag <= maxLagIn; ++lag)
        if (r[(size_t) lag] > r[(size_t) best])
            best = lag;

    // Near the top of a peak neighbouring lags differ in digits the transform rounds away:
    // the peak and its neighbours are summed again exactly, and the top followed from there.
    const auto exact = [&] (int lag) { return correlation.exactAt (x, lag); };
    auto before = exact (best - 1), peak = exact (best), after = exact (best + 1);

    // Each step moves to a strictly higher value and stays within lowest..maxLagIn, so the climb
    // ends. Only one new lag is summed per step; the other two values shift along.
    for (;;)
    {
        if (after > peak && best < maxLagIn)
        {
            ++best;
            before = std::exchange (peak, after);
            after = exact (best + 1);
        }
        else if (before > peak && best > lowest)
        {
            --best;
            after = std::exchange (peak, before);
            before = exact (best - 1);
        }
        else
        {
            break;
        }
    }

    if (peak < before && peak < after)
        return 0.0;

    // Fits a parabola through the three points to place the top between samples. With 0.90, 0.98
    // and 0.94 around lag 100, the curvature is 0.12 and the period 100 + 0.04 * 0.5 / 0.12, about
    // 100.17. Three equal values give no curvature, and the whole lag stands.
    const auto curvature = 2.0 * peak - before - after;
    auto period = curvature != 0.0 ? best + (after - before) * 0.5 / curvature : (double) best;

    // A strong correlation at a fraction of the period means the period found spans
    // several cycles of the fundamental.
    for (int n = best / juce::jmax (1, minLagIn); n > 1; --n)
    {
        auto allStrong = true;

        // Every multiple of period / n below the period must reach 90% of the peak. A period of
        // 300 whose lags 100 and 200 are both strong passes at n = 3 and becomes 100. Larger n are
        // tried first, so the shortest period that passes wins.
        for (int k = 1; k < n && allStrong; ++k)
        {
            const auto index = (int) (k * period / n + 0.5);
            allStrong = index >= first && index <= last && r[(size_t) index] >= 0.9 * peak;
        }

        if (allStrong)
        {
            period /= n;
            break;
        }
    }

    return period;
}

float PitchDetectorAudioProcessor::detectFrequency()
{
    const juce::ScopedLock reader (readerLock);

    {
        // Held only for the level check and the copy, so the audio thread's attempt to hand over a
        // window rarely fails; the slow analysis runs after its release.
        const juce::ScopedLock sl (analysisLock);
        auto holdsSound = analysisHoldsSound && windowLength > 0;

        if (holdsSound)
            holdsSound = analysisBuffer.getMagnitude (0, 0, windowLength) > signalThreshold;

        if (! holdsSound)
        {
            // Only the strength drops here: the last frequency and note stay readable through a
            // pause.
            signalStrength = 0.0f;
            return detectedFrequency.load();
        }

        std::copy (analysisBuffer.getReadPointer (0), analysisBuffer.getReadPointer (0) + windowLength, readerWindow.begin());
    }

    signalStrength = 1.0f;
    const auto period = (float) findPeriod (readerWindow.data(), minLag, maxLag, readerCorrelation);

    if (period > 0.0f)
    {
        detectedFrequency = (float) (sampleRate / period);
        setNoteFromFrequency (detectedFrequency.load());
    }

    return detectedFrequency.load();
}

bool PitchDetectorAudioProcessor::setNoteFromFrequency (float frequency)
{
    const juce::ScopedLock sl (nameLock);
    noteName = "(x)";
    noteIndex = -1;
    percentChange = 0.0;

    const auto upperIt = std::upper_bound (noteFrequencies.begin(), noteFrequencies.end(), (double) frequency);
    const auto upper = (int) std::distance (noteFrequencies.begin(), upperIt);

    // Below the first entry, or at or above the last, there is no pair of notes to lie between, so
    // the "no note" values set above remain.
    if (upper == 0 || upper == 128)
        return false;

    const auto low = noteFrequencies[(size_t) upper - 1], high = noteFrequencies[(size_t) upper];
    const auto nearerLower = frequency < (low + high) / 2.0;
    const auto index = nearerLower ? upper - 1 : upper;

    noteIndex = index;
    // The offset is a share of the gap between the two notes, from -50 up to just under 50. For
    // 441 Hz, between 440 and about 466.16, it is about 3.8% above note 69; 460 Hz gives about
    // -23.5% from note 70.
    percentChange = (frequency - noteFrequencies[(size_t) index]) / (high - low) * 100.0;
    noteName = getMidiNoteName (index);
    return true;
}

juce::String PitchDetectorAudioProcessor::getNoteName() const
{
    const juce::ScopedLock sl (nameLock);
    return noteName;
}

//==============================================================================
float PitchDetectorAudioProcessor::getParameterValue (int index) const
{
    switch (index)
    {
        // Only this index runs the analysis; the others return what the last run stored, so read
        // it first to get matching values.
        case detectedFrequencyParameter: return const_cast<PitchDetectorAudioProcessor*> (this)->detectFrequency();
        case detectedNoteParameter:      return (float) noteIndex.load();
        case percentChangeParameter:     return (float) percentChange.load();
        case signalStrengthParameter:    return signalStrength.load();
        default:                         return 0.0f;
    }
}

juce::String PitchDetectorAudioProcessor::getParameterValueText (int index) const
{
    switch (index)
    {
        // The text shows the stored frequency and starts no analysis.
        case detectedFrequencyParameter: return juce::String (detectedFrequency.load());
        case detectedNoteParameter:      return getNoteName();
        case percentChangeParameter:     return juce::String (percentChange.load(), 2) + "%";
        case signalStrengthParameter:    return signalStrength.load() > 0.0f ? "Ok" : "Too low";
        default:                         return {};
    }
}

juce::String PitchDetectorAudioProcessor::getParameterNameOf (int index) const
{
    static const char* const names[] = { "Detected Frequency", "Detected Note", "Percent Change", "Signal strength" };
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::String (names[index]) : juce::String();
}

} // namespace vux
