/*
 * Encodes a sample buffer as a complete WAV file in memory, so a test gets a file's bytes without
 * using the disk.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux::test
{

/** The 16-bit WAV file image of a sound. */
inline juce::MemoryBlock wavImage (const juce::AudioBuffer<float>& samples, double rate)
{
    juce::MemoryBlock image;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (image, false), rate,
                                                                          (unsigned int) samples.getNumChannels(), 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    // Destroying the writer completes the WAV header, so it has to happen before the image is
    // returned.
    writer.reset();
    return image;
}

} // namespace vux::test
