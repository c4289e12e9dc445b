// One channel's recorder on real files: what a take writes at each bit depth, silence, a take
// shorter than one buffer, a disk that does not keep up and a writer that fails.
#include "internal/audio/AudioRecorder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace vux
{
namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;
const float minus12dB = juce::Decibels::decibelsToGain (-12.0f);

// What a finished file says about itself. All fields stay 0 when the file cannot be read as WAV,
// so the length check in a test then fails.
struct RecorderFile
{
    juce::int64 length = 0;
    int bits = 0;
    int channels = 0;
    double rate = 0;
    float peak = 0;
};

RecorderFile readBack (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the flag makes the format delete it if no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    RecorderFile result { reader->lengthInSamples, (int) reader->bitsPerSample, (int) reader->numChannels, reader->sampleRate, 0 };
    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    result.peak = samples.getMagnitude (0, 0, samples.getNumSamples());
    return result;
}

/** A block of a 1 kHz tone at −12 dBFS, continuing the phase of the block before. */
struct Tone
{
    // The returned pointer is the tone's own array, which the next call overwrites, so a block
    // must be used up before then. At 48 samples a cycle, 256 samples are no whole number of
    // cycles; only the running position avoids a jump between blocks.
    const float* next()
    {
        for (int i = 0; i < blockSize; ++i, ++position)
            block[i] = minus12dB * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) position / sampleRate);

        return block;
    }

    float block[blockSize] {};
    juce::int64 position = 0;
};

/** A file stream that takes its time, or fails every write after the first few. */
struct DiskStandIn : juce::OutputStream
{
    // A count of -1, the default, never reaches 0 and so never fails.
    DiskStandIn (const juce::File& file, int millisecondsPerWrite, int writesBeforeFailing = -1)
        : inner (file), delay (millisecondsPerWrite), writesLeft (writesBeforeFailing) {}

    bool write (const void* data, size_t bytes) override
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));

        // At 0 every further write is refused for good; a positive count goes down by one with
        // each write let through.
        if (writesLeft == 0)
            return false;

        if (writesLeft > 0)
            --writesLeft;

        return inner.write (data, bytes);
    }

    void flush() override                      { inner.flush(); }
    juce::int64 getPosition() override         { return inner.getPosition(); }
    bool setPosition (juce::int64 p) override  { return inner.setPosition (p); }

    juce::FileOutputStream inner;
    int delay, writesLeft;
};

struct AudioRecorderTest : ::testing::Test
{
    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    // Supplies only a unique name; the member below turns it into a folder. Members are
    // initialised in the order they are declared, so this one has to come first.
    juce::TemporaryFile folder;
    struct Maker { explicit Maker (const juce::File& f) { f.createDirectory(); } } maker { folder.getFile() };
};

TEST_F (AudioRecorderTest, WritesEverySampleFedWhileArmedAtEachBitDepth)
{
    // 2000 blocks are 512,000 samples, while three are only 768.
    const struct { int bits; int blocks; } cases[] = {
        { 16, 2000 },   // several buffer halves
        { 24, 700 },
        { 32, 3 },      // shorter than one buffer: written by the flush alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        const auto target = file ("take" + juce::String (c.bits) + ".wav");
        AudioRecorder recorder;
        Tone tone;
        ASSERT_TRUE (recorder.open (target, sampleRate, c.bits));

        // The tone moves on by this block, but the expected length below does not include it.
        recorder.feed (tone.next(), blockSize); // not armed yet: not recorded
        ASSERT_TRUE (recorder.arm());
        EXPECT_FALSE (recorder.arm()) << "arming twice";

        for (int b = 0; b < c.blocks; ++b)
        {
            recorder.feed (tone.next(), blockSize);

            // The loop feeds far faster than real time: 2000 blocks are over ten seconds of sound.
            // Without these pauses the buffer could fill up and blocks be dropped, which this test
            // forbids.
            if (b % 64 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1)); // let the writer follow
        }

        // Finishing comes before reading back, since what is still buffered reaches the file only
        // then.
        const auto summary = recorder.finish();
        EXPECT_EQ (summary.samplesWritten, (juce::int64) c.blocks * blockSize);
        EXPECT_FALSE (summary.lostAnything());
        EXPECT_EQ (recorder.getState(), AudioRecorder::stopped);

        const auto written = readBack (target);
        EXPECT_EQ (written.length, (juce::int64) c.blocks * blockSize);
        EXPECT_EQ (written.bits, c.bits);
        EXPECT_EQ (written.channels, 1);
        EXPECT_EQ (written.rate, sampleRate);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (written.peak), -12.0f, 0.1f);
    }
}

TEST_F (AudioRecorderTest, SilentBlocksAreZerosNotGaps)
{
    const auto target = file ("silence.wav");
    AudioRecorder recorder;
    ASSERT_TRUE (recorder.open (target, sampleRate, 16));
    ASSERT_TRUE (recorder.arm());
    Tone tone;

    // A null pointer means silence of the given length. It must still take up its time in the
    // file, or the take would fall out of step with other recordings.
    recorder.feed (nullptr, blockSize);
    recorder.feed (nullptr, blockSize);
    recorder.finish();

    const auto written = readBack (target);
    EXPECT_EQ (written.length, 2 * blockSize);
    EXPECT_EQ (written.peak, 0.0f);
}

TEST_F (AudioRecorderTest, ASlowDiskDropsWholeBlocksAndCountsThem)
{
    const auto target = file ("slow.wav");
    AudioRecorder recorder;
    constexpr int smallBuffer = 1024;
    // The recorder takes over the stream. The buffer holds just four blocks and each write takes
    // 30 ms, while 400 blocks arrive without a pause, so the writer must fall behind.
    ASSERT_TRUE (recorder.open (std::make_unique<DiskStandIn> (target, 30), target, sampleRate, 16, smallBuffer));
    ASSERT_TRUE (recorder.arm());
    Tone tone;
    constexpr int blocks = 400;

    for (int b = 0; b < blocks; ++b)
        recorder.feed (tone.next(), blockSize);

    const auto summary = recorder.finish();
    EXPECT_GT (summary.droppedBlocks, 0);
    // A block is kept or dropped as a whole, so the dropped samples are an exact multiple of 256.
    EXPECT_EQ (summary.droppedSamples, (juce::int64) summary.droppedBlocks * blockSize);
    EXPECT_TRUE (summary.lostAnything());
    EXPECT_EQ (summary.samplesWritten + summary.droppedSamples, (juce::int64) blocks * blockSize)
        << "every block fed is either in the file or counted as dropped";
    // The recorder's own count is checked against the file, so it cannot claim samples that never
    // got there.
    EXPECT_EQ (readBack (target).length, summary.samplesWritten);
}

TEST_F (AudioRecorderTest, AFailingWriterIsReportedNotSilent)
{
    const auto target = file ("failing.wav");
    AudioRecorder recorder;
    // Lets one write through without delay and refuses all later ones.
    ASSERT_TRUE (recorder.open (std::make_unique<DiskStandIn> (target, 0, 1), target, sampleRate, 16, 1024));
    ASSERT_TRUE (recorder.arm());
    Tone tone;

    // Eight blocks are 2048 samples, twice the buffer, so the recorder cannot merely hold them in
    // memory.
    for (int b = 0; b < 8; ++b)
        recorder.feed (tone.next(), blockSize);

    const auto summary = recorder.finish();
    EXPECT_GT (summary.failedWrites, 0);
    EXPECT_TRUE (summary.lostAnything());
    EXPECT_LT (summary.samplesWritten, 8 * blockSize);
}

TEST_F (AudioRecorderTest, AFileThatCannotBeMadeLeavesNothing)
{
    AudioRecorder noFolder, badDepth;
    // The folder "missing" does not exist, so opening fails and arming has to be refused as well.
    EXPECT_FALSE (noFolder.open (file ("missing/take.wav"), sampleRate, 16));
    EXPECT_FALSE (noFolder.arm());
    noFolder.feed (nullptr, blockSize); // never fed, never crashes

    EXPECT_FALSE (badDepth.open (file ("odd.wav"), sampleRate, 12));
    // An unsupported bit depth must not leave an empty file behind.
    EXPECT_FALSE (file ("odd.wav").exists());
    // Finishing a recorder that never opened is allowed and reports nothing written.
    EXPECT_EQ (badDepth.finish().samplesWritten, 0);
}

} // namespace
} // namespace vux
