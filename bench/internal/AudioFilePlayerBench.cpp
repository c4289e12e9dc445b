// Eight stereo 48 kHz lanes at 256 frames: the audio file player against the class library's
// way of playing the same files, eight transport sources over format reader sources reading
// WAV images in memory, mixed into the same eight outputs (lane n on the pair n % 4).
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace vux
{
namespace
{
constexpr int lanes = 8;
constexpr int frames = 256;
constexpr double rate = 48000.0;
// 480,000 frames are exactly 1,875 blocks of 256, so the loop point falls on a block boundary.
constexpr int soundFrames = 10 * 48000;

/** Ten seconds of stereo noise as a 16-bit WAV image, a different one per lane. */
juce::MemoryBlock wavImage (int seed)
{
    juce::AudioBuffer<float> samples (2, soundFrames);
    juce::Random random (seed);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < soundFrames; ++i)
            samples.setSample (channel, i, random.nextFloat() - 0.5f);

    juce::MemoryBlock image;
    juce::WavAudioFormat wav;
    // The writer owns the memory stream, which writes straight into image.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (image, false), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, soundFrames);
    // Destroying the writer completes the WAV header and flushes the stream, so it has to happen
    // before image is returned.
    writer.reset();
    return image;
}

// Built on the first call and kept for the whole process, so both benchmarks play the same noise
// and readers may point into the blocks without copying them.
const std::vector<juce::MemoryBlock>& images()
{
    static const auto made = []
    {
        std::vector<juce::MemoryBlock> list;

        for (int lane = 0; lane < lanes; ++lane)
            list.push_back (wavImage (lane + 1));

        return list;
    }();

    return made;
}

// The lanes are loaded by path, so the images go to disk first; writing and loading stay outside
// the timed loop.
void BM_FilePlayerEightStereoLanes (benchmark::State& state)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    AudioFilePlayerAudioProcessor player (true);
    player.prepareToPlay (rate, frames);
    player.setGlobalLoop (true);

    for (int lane = 0; lane < lanes; ++lane)
    {
        const auto file = folder.getFile().getChildFile ("lane" + juce::String (lane) + ".wav");
        file.replaceWithData (images()[(size_t) lane].getData(), images()[(size_t) lane].getSize());
        player.loadLaneFile (lane, file.getFullPathName(), file.getFullPathName());
        // Outputs count from 1 here: lane 5 gets output 2, which it shares with lane 1.
        player.setLaneOutput (lane, 1 + lane % 4);
    }

    juce::AudioBuffer<float> buffer (8, frames);
    juce::MidiBuffer midi;
    player.startPlayback();

    for (auto _ : state)
    {
        player.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    folder.getFile().deleteRecursively();
    // An item is one output frame with all eight lanes mixed, as in the benchmark below, so the
    // two rates compare directly.
    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_FilePlayerEightStereoLanes);

void BM_TransportSourcesEightStereoLanes (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    // Declared before the transports, so destroyed after them: a transport only borrows its reader
    // source.
    juce::OwnedArray<juce::AudioFormatReaderSource> readers;
    juce::OwnedArray<juce::AudioTransportSource> transports;

    for (int lane = 0; lane < lanes; ++lane)
    {
        // The stream reads the static image in place; the reader takes over the stream, and the
        // reader source takes over the reader.
        auto* stream = new juce::MemoryInputStream (images()[(size_t) lane], false);
        auto* reader = readers.add (new juce::AudioFormatReaderSource (wav.createReaderFor (stream, true), true));
        // Without looping the sources would run dry after 1,875 blocks, and the remaining
        // iterations would time silence.
        reader->setLooping (true);
        auto* transport = transports.add (new juce::AudioTransportSource());
        // No read-ahead buffer and no background thread, so reading and converting the samples
        // happen inside the timed call.
        transport->setSource (reader, 0, nullptr, 0.0, 2);   // the files are at the output rate: no resampling
        transport->prepareToPlay (frames, rate);
        transport->start();
    }

    juce::AudioBuffer<float> buffer (8, frames), lane (2, frames);

    for (auto _ : state)
    {
        // The lanes are added up below, so the previous block's mix must go first.
        buffer.clear();

        for (int i = 0; i < lanes; ++i)
        {
            // Each transport overwrites the scratch buffer, so one serves all the lanes in turn.
            juce::AudioSourceChannelInfo info (&lane, 0, frames);
            transports[i]->getNextAudioBlock (info);
            // Lane 6 gives 6 % 4 = 2, hence channels 4 and 5, where lane 2 already went.
            const auto pair = (i % 4) * 2;
            buffer.addFrom (pair, 0, lane, 0, 0, frames);
            buffer.addFrom (pair + 1, 0, lane, 1, 0, frames);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Lets go of the reader sources while they still exist.
    for (auto* transport : transports)
        transport->setSource (nullptr);

    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_TransportSourcesEightStereoLanes);

} // namespace
} // namespace vux
