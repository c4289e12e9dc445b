#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace juce
{
class AudioFormatWriter;
class TimeSliceThread;
} // namespace juce

namespace vux
{

/** Writes one input channel to a mono WAV file while a take records.

    The audio thread hands each block to feed(); a thread of the recorder's own moves full
    halves of a double buffer to the file. The hand-over is lock-free: the audio thread never
    waits. When the disk falls so far behind that the half the writer has not written yet
    would be needed again, the block is dropped and counted instead of overwriting it.

    Lifecycle (message thread): open() prepares the file and the writer (state prepared),
    arm() lets the audio thread feed it (state recording), finish() stops feeding, writes
    what is buffered, completes the file and tells what was lost. The owner stops calling
    feed() before it calls finish().
*/
class AudioRecorder
{
public:
    enum State
    {
        created = 0,
        stopped = 2,
        prepared = 8,
        recording = 9
    };

    static constexpr int defaultBufferSize = 262144;

    /** What a finished take of this channel holds and what it lost. */
    struct Summary
    {
        juce::String path;
        juce::int64 samplesWritten = 0;
        int droppedBlocks = 0;
        juce::int64 droppedSamples = 0;
        int failedWrites = 0;

        bool lostAnything() const noexcept { return droppedBlocks > 0 || failedWrites > 0; }
    };

    AudioRecorder();
    ~AudioRecorder();

    /** Creates the WAV file (replacing one that is there) and its writer; false, with
        nothing left on disk, when the file or the writer cannot be made. */
    bool open (const juce::File& file, double sampleRate, int bitsPerSample, int bufferSize = defaultBufferSize);

    /** As above on a stream of the caller's (it is deleted either way). */
    bool open (std::unique_ptr<juce::OutputStream> stream, const juce::File& file, double sampleRate,
               int bitsPerSample, int bufferSize = defaultBufferSize);

    /** Prepared → recording; false in any other state. */
    bool arm() noexcept;

    /** Audio thread: the channel's samples of one block; null for a silent block. */
    void feed (const float* samples, int numSamples) noexcept;

    /** Stops feeding, writes everything buffered and completes the file. Calling it again
        gives the same summary. */
    Summary finish();

    int getState() const noexcept              { return state.load(); }
    bool isRecording() const noexcept          { return state.load (std::memory_order_acquire) == recording; }
    const juce::File& getFile() const noexcept { return file; }

    /** Blocks dropped so far because the writer had fallen behind. Any thread. */
    int getDroppedBlocks() const noexcept      { return droppedBlocks.load(); }

private:
    class BufferedWriter;

    std::unique_ptr<juce::TimeSliceThread> thread;
    std::unique_ptr<BufferedWriter> writer;
    juce::File file;
    std::atomic<int> state { created };
    std::atomic<int> droppedBlocks { 0 };
    std::atomic<juce::int64> droppedSamples { 0 };
    Summary summary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};

} // namespace vux
