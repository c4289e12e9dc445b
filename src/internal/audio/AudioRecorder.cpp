#include "internal/audio/AudioRecorder.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux
{
namespace
{
constexpr int writeChunk = 4096;
constexpr int streamBufferBytes = 32768;
} // namespace

//==============================================================================
/** The double buffer between the audio thread and the recorder's thread.

    The audio thread fills one half; when a block no longer fits it hands the half over by
    publishing its sample count, and goes on in the other half, provided the writer has
    given that one back. The writer thread writes a handed-over half and gives it back by
    clearing the count. Neither side waits for the other.
*/
class AudioRecorder::BufferedWriter : public juce::TimeSliceClient
{
public:
    BufferedWriter (std::unique_ptr<juce::AudioFormatWriter> writerToUse, int capacityToUse)
        : formatWriter (std::move (writerToUse)), capacity (juce::jmax (1, capacityToUse)), halves (2, capacity)
    {
        halves.clear();
    }

    /** Audio thread. False when the block was dropped: the other half is still unwritten. */
    bool push (const float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return true;

        if (numSamples > capacity)
            return false;

        if (capacity - filled < numSamples)
        {
            if (pendingSamples.load (std::memory_order_acquire) != 0)
                return false;

            pendingHalf.store (active, std::memory_order_relaxed);
            pendingSamples.store (filled, std::memory_order_release);
            active = 1 - active;
            filled = 0;
        }

        auto* destination = halves.getWritePointer (active, filled);

        if (samples != nullptr)
            juce::FloatVectorOperations::copy (destination, samples, numSamples);
        else
            juce::FloatVectorOperations::clear (destination, numSamples);

        filled += numSamples;
        return true;
    }

    /** The recorder's thread: writes a handed-over half. */
    int useTimeSlice() override
    {
        const auto count = pendingSamples.load (std::memory_order_acquire);

        if (count == 0)
            return 1;

        writeHalf (pendingHalf.load (std::memory_order_relaxed), count);
        pendingSamples.store (0, std::memory_order_release);
        return 0;
    }

    /** After the writer has left the thread and nothing feeds any more: writes the handed-over
        half, then the partly filled one, and completes the file. */
    void flush()
    {
        if (const auto count = pendingSamples.exchange (0))
            writeHalf (pendingHalf.load(), count);

        writeHalf (active, filled);
        filled = 0;
        formatWriter.reset();
    }

    juce::int64 getSamplesWritten() const noexcept { return samplesWritten.load(); }
    int getFailedWrites() const noexcept           { return failedWrites.load(); }

private:
    /** A failed chunk drops the rest of its half; the next half is tried again. */
    void writeHalf (int half, int count)
    {
        if (formatWriter == nullptr)
            return;

        for (int offset = 0; offset < count; offset += writeChunk)
        {
            const auto chunk = juce::jmin (writeChunk, count - offset);
            const float* channel = halves.getReadPointer (half, offset);

            if (! formatWriter->writeFromFloatArrays (&channel, 1, chunk))
            {
                ++failedWrites;
                return;
            }

            samplesWritten += chunk;
        }
    }

    std::unique_ptr<juce::AudioFormatWriter> formatWriter;
    const int capacity;
    juce::AudioBuffer<float> halves;

    int active = 0, filled = 0;                 // the audio thread's own
    std::atomic<int> pendingHalf { 0 };
    std::atomic<int> pendingSamples { 0 };      // > 0 while a half waits for the writer
    std::atomic<juce::int64> samplesWritten { 0 };
    std::atomic<int> failedWrites { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferedWriter)
};

//==============================================================================
AudioRecorder::AudioRecorder() = default;

AudioRecorder::~AudioRecorder()
{
    finish();
}

bool AudioRecorder::open (const juce::File& fileToWrite, double sampleRate, int bitsPerSample, int bufferSize)
{
    if (fileToWrite.existsAsFile())
        fileToWrite.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (fileToWrite, streamBufferBytes);

    if (stream->failedToOpen())
        return false;

    return open (std::move (stream), fileToWrite, sampleRate, bitsPerSample, bufferSize);
}

bool AudioRecorder::open (std::unique_ptr<juce::OutputStream> stream, const juce::File& fileToWrite, double sampleRate,
                          int bitsPerSample, int bufferSize)
{
    if (state.load() != created || stream == nullptr)
        return false;

    file = fileToWrite;
    summary.path = file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> formatWriter (wav.createWriterFor (stream.get(), sampleRate, 1,
                                                                                bitsPerSample, {}, 0));

    if (formatWriter == nullptr)
    {
        stream.reset();
        file.deleteFile();
        state = stopped;
        return false;
    }

    stream.release(); // now the format writer's
    writer = std::make_unique<BufferedWriter> (std::move (formatWriter), bufferSize);
    thread = std::make_unique<juce::TimeSliceThread> ("VX Audio Recorder Thread");
    thread->addTimeSliceClient (writer.get());
    thread->startThread();
    state = prepared;
    return true;
}

bool AudioRecorder::arm() noexcept
{
    auto expected = (int) prepared;
    return state.compare_exchange_strong (expected, recording, std::memory_order_acq_rel);
}

void AudioRecorder::feed (const float* samples, int numSamples) noexcept
{
    if (! isRecording())
        return;

    if (! writer->push (samples, numSamples))
    {
        droppedBlocks.fetch_add (1, std::memory_order_relaxed);
        droppedSamples.fetch_add (numSamples, std::memory_order_relaxed);
    }
}

AudioRecorder::Summary AudioRecorder::finish()
{
    state = stopped;

    if (writer != nullptr)
    {
        thread->removeTimeSliceClient (writer.get()); // waits for a write under way
        writer->flush();
        summary.samplesWritten = writer->getSamplesWritten();
        summary.failedWrites = writer->getFailedWrites();
        writer.reset();
    }

    if (thread != nullptr)
    {
        thread->stopThread (500);
        thread.reset();
    }

    summary.droppedBlocks = droppedBlocks.load();
    summary.droppedSamples = droppedSamples.load();
    return summary;
}

} // namespace vux
