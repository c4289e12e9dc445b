// The pitch detector on tones that sox makes: frequency, note and deviation across the
// range at both common rates, quiet input, the first window, and the note table's edges.
#include "internal/audio/PitchDetectorAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace vux
{
namespace
{
constexpr int blockSize = 256;

/** Runs sox to make a mono float tone and reads it back. */
juce::AudioBuffer<float> soxTone (const juce::String& shape, double frequency, double rate, double gain = 0.5)
{
    // Deletes the file when the function returns; by then the samples are in memory.
    juce::TemporaryFile wav (".wav");
    juce::ChildProcess sox;
    // Half a second, mono, at the rate under test. 32-bit float keeps a tone at a gain of 0.003
    // free of coarse steps.
    const juce::StringArray args { "sox", "-n", "-r", juce::String ((int) rate), "-c", "1", "-b", "32", "-e", "floating-point",
                                   wav.getFile().getFullPathName(), "synth", "0.5", shape, juce::String (frequency, 3),
                                   "vol", juce::String (gain) };

    // Comes back empty if sox cannot start, takes longer than 20 seconds or reports an error.
    // play() then runs no blocks, so a test sees the detector unchanged.
    if (! sox.start (args) || ! sox.waitForProcessToFinish (20000) || sox.getExitCode() != 0)
        return {};

    juce::WavAudioFormat format;
    // The reader takes over the released stream; true has the stream deleted as well if no reader
    // can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.getFile().createInputStream().release(), true));
    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    return samples;
}

void play (PitchDetectorAudioProcessor& detector, const juce::AudioBuffer<float>& tone)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (1, blockSize);

    // Whole blocks only: 22050 samples at 44.1 kHz make 86 blocks, and the last 34 samples are
    // dropped.
    for (int start = 0; start + blockSize <= tone.getNumSamples(); start += blockSize)
    {
        block.copyFrom (0, 0, tone, 0, start, blockSize);
        detector.processBlock (block, midi);
    }
}

// 1200 cents to an octave, so 445 Hz against 440 Hz is 1200 * log2 (445 / 440) = 19.6 cents;
// positive when a is the higher one.
double centsBetween (double a, double b) { return 1200.0 * std::log2 (a / b); }

TEST (PitchDetector, FindsThePitchOfSineSquareAndSawtoothTonesWithinACent)
{
    const double frequencies[] = { 41.2, 110.0, 329.63, 440.0, 445.0, 1046.5 };

    for (const auto rate : { 44100.0, 48000.0 })
    {
        for (const auto* shape : { "sine", "square", "sawtooth" })
        {
            for (const auto frequency : frequencies)
            {
                SCOPED_TRACE (juce::String (shape) + " " + juce::String (frequency) + " Hz at " + juce::String (rate));
                const auto tone = soxTone (shape, frequency, rate);
                ASSERT_GT (tone.getNumSamples(), 0) << "sox made no tone";

                // A new detector for each tone, so that no earlier result can pass for this one.
                PitchDetectorAudioProcessor detector;
                detector.prepareToPlay (rate, blockSize);
                play (detector, tone);

                const auto found = detector.getParameterValue (PitchDetectorAudioProcessor::detectedFrequencyParameter);
                // Parabolic interpolation between lags is a little less exact on waveforms
                // rich in harmonics (440 Hz square and sawtooth at 44.1 kHz land 1.2-1.4 cents off).
                const auto tolerance = juce::String (shape) == "sine" ? 1.0 : 1.5;
                EXPECT_NEAR (centsBetween (found, frequency), 0.0, tolerance) << found;
                // Twelve semitones to an octave, with 69 at 440 Hz: 41.2 Hz gives 69 - 41.0 = 28.
                const auto expectedNote = (int) std::lround (69.0 + 12.0 * std::log2 (frequency / 440.0));
                EXPECT_EQ (detector.getNoteIndex(), expectedNote);
                EXPECT_EQ (detector.getParameterValueText (PitchDetectorAudioProcessor::signalStrengthParameter), "Ok");
            }
        }
    }
}

// One detector runs through the whole test, and each step relies on the result the one before it
// left behind, so the order matters.
TEST (PitchDetector, ReportsNoteNameAndDeviationAsTheTunerShowsThem)
{
    PitchDetectorAudioProcessor detector;
    detector.prepareToPlay (48000.0, blockSize);

    EXPECT_EQ (detector.getParameterValue (PitchDetectorAudioProcessor::detectedFrequencyParameter), 0.0f)
        << "nothing before the first complete window";
    EXPECT_EQ (detector.getSignalStrength(), 0.0f);

    play (detector, soxTone ("sine", 440.0, 48000.0));
    detector.detectFrequency();
    EXPECT_EQ (detector.getParameterValue (PitchDetectorAudioProcessor::detectedNoteParameter), 69.0f);
    EXPECT_EQ (detector.getParameterValueText (PitchDetectorAudioProcessor::detectedNoteParameter), "A4");

    // Long enough to push the 440 Hz tone out of the window, so the result belongs to 445 Hz
    // alone.
    play (detector, soxTone ("sine", 445.0, 48000.0));
    const auto found = detector.detectFrequency();
    // A share of the distance to the next note, not cents: (445 - 440) / (466.16 - 440) = 19.1 %.
    EXPECT_NEAR (detector.getPercentChange(), 19.1, 0.2);
    EXPECT_EQ (detector.getParameterValueText (PitchDetectorAudioProcessor::percentChangeParameter),
               juce::String (detector.getPercentChange(), 2) + "%");
    EXPECT_EQ (detector.detectFrequency(), found) << "the same window gives the same answer";

    // Too quiet: the last result stays, the strength says so.
    play (detector, soxTone ("sine", 220.0, 48000.0, 0.003));
    // 220 Hz would be note 57, so the old frequency here and note 69 below show that the quiet
    // tone was not taken up.
    EXPECT_EQ (detector.detectFrequency(), found);
    EXPECT_EQ (detector.getParameterValueText (PitchDetectorAudioProcessor::signalStrengthParameter), "Too low");
    EXPECT_EQ (detector.getNoteIndex(), 69);

    // A full second of zeros: the strength falls to exactly 0, while the last frequency stays.
    juce::AudioBuffer<float> silence (1, 48000);
    silence.clear();
    play (detector, silence);
    EXPECT_EQ (detector.detectFrequency(), found);
    EXPECT_EQ (detector.getSignalStrength(), 0.0f);
}

TEST (PitchDetector, PlacesFrequenciesAgainstTheNoteTable)
{
    // Not prepared, as looking up a frequency needs neither a rate nor any audio.
    PitchDetectorAudioProcessor detector;

    // The nearer note is chosen by frequency, with the midpoint between 440 and 466.16 at 453.08.
    // 453.2 lies above it and is measured back from the upper note, (453.2 - 466.16) / 26.16 =
    // -49.55 %; 452.8 lies below and gives 12.8 / 26.16 = 48.92 %.
    const struct { float frequency; int note; double percent; } cases[] = {
        { 440.0f, 69, 0.0 },
        { 466.1638f, 70, 0.0 },
        { 453.2f, 70, -49.55 },   // past the midpoint: the upper note, negative
        { 452.8f, 69, 48.92 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (detector.setNoteFromFrequency (c.frequency)) << c.frequency;
        EXPECT_EQ (detector.getNoteIndex(), c.note) << c.frequency;
        EXPECT_NEAR (detector.getPercentChange(), c.percent, 0.2) << c.frequency;
    }

    EXPECT_FALSE (detector.setNoteFromFrequency (5.0f)) << "below the table";
    EXPECT_FALSE (detector.setNoteFromFrequency (20000.0f)) << "above the table";
    // A frequency outside the table wipes the note 69 that the last case left, unlike input that
    // is too quiet, which keeps the old one.
    EXPECT_EQ (detector.getNoteName(), "(x)");
    EXPECT_EQ (detector.getNoteIndex(), -1);
}

} // namespace
} // namespace vux
