// The tuner's analysis against a plain normalised autocorrelation on the same windows, and
// the recorder's feed per block with a writer that keeps up and with one that has stalled.
#include "internal/audio/AudioRecorder.h"
#include "internal/audio/NormalisedAutocorrelation.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace vux
{
namespace
{
struct Window
{
    explicit Window (double rate)
        : minLag ((int) (rate / 1047.0 - 1.0)), maxLag ((int) (rate / 27.5 + 1.0)), samples ((size_t) (2 * maxLag))
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 329.63 * (double) i / rate);
    }

    int minLag, maxLag;
    std::vector<float> samples;
};

/** Three multiply-adds per step, as the analysis is usually written down. */
double plainCorrelationPeak (const Window& w, std::vector<double>& r)
{
    const auto length = 2 * w.maxLag;
    r.assign ((size_t) w.maxLag + 2, 0.0);

    for (int lag = w.minLag - 1; lag <= w.maxLag + 1; ++lag)
    {
        double sum = 0, a = 0, b = 0;

        for (int j = 0; j < length - lag; ++j)
        {
            sum += (double) w.samples[(size_t) j] * w.samples[(size_t) (j + lag)];
            a += (double) w.samples[(size_t) j] * w.samples[(size_t) j];
            b += (double) w.samples[(size_t) (j + lag)] * w.samples[(size_t) (j + lag)];
        }

        r[(size_t) lag] = sum / std::sqrt (a * b);
    }

    return r[(size_t) w.maxLag];
}

void BM_PitchPlainAutocorrelation (benchmark::State& state)
{
    const Window window ((double) state.range (0));
    std::vector<double> r;

    for (auto _ : state)
        benchmark::DoNotOptimize (plainCorrelationPeak (window, r));
}
BENCHMARK (BM_PitchPlainAutocorrelation)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);

/** The period the plain correlation gives near a period found: the highest lag around it,
    refined by a parabola. (A sine correlates as well at every multiple of its period; which
    multiple is the fundamental is the detector's own decision, not compared here.) */
double plainPeriod (const Window& w, double near)
{
    std::vector<double> r;
    plainCorrelationPeak (w, r);
    auto best = (int) std::lround (near);

    for (int lag = best - 2; lag <= best + 2; ++lag)
        if (lag > w.minLag && lag < w.maxLag && r[(size_t) lag] > r[(size_t) best])
            best = lag;

    const auto before = r[(size_t) best - 1], peak = r[(size_t) best], after = r[(size_t) best + 1];
    return best + (after - before) * 0.5 / (2.0 * peak - before - after);
}

void BM_PitchDetectorPeriod (benchmark::State& state)
{
    const Window window ((double) state.range (0));
    NormalisedAutocorrelation r;
    double period = 0.0;

    for (auto _ : state)
        benchmark::DoNotOptimize (period = PitchDetectorAudioProcessor::findPeriod (window.samples.data(), window.minLag, window.maxLag, r));

    // How far the two answers lie apart, in cents: the speed may not cost accuracy.
    state.counters["cents_from_plain"] = std::abs (1200.0 * std::log2 (period / plainPeriod (window, period)));
}
BENCHMARK (BM_PitchDetectorPeriod)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);

/** A disk that takes everything at once, or, when stalled, hangs in every write once the
    files are open (their headers written) until released. */
struct StalledStream : juce::OutputStream
{
    explicit StalledStream (bool stallToUse) : stall (stallToUse) {}

    bool write (const void*, size_t) override
    {
        while (stall && stalling.load() && ! released.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return true;
    }

    bool stall;

    void flush() override {}
    juce::int64 getPosition() override        { return 0; }
    bool setPosition (juce::int64) override   { return true; }

    static inline std::atomic<bool> released { false }, stalling { false };
};

/** 8 channels of 256 frames fed per iteration; arg 1 = the writer has stalled. */
void BM_RecorderFeed (benchmark::State& state)
{
    const auto stalled = state.range (0) == 1;
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    std::vector<std::unique_ptr<AudioRecorder>> recorders;
    StalledStream::released = ! stalled;
    StalledStream::stalling = false;

    for (int ch = 0; ch < 8; ++ch)
    {
        auto recorder = std::make_unique<AudioRecorder>();
        const auto file = folder.getFile().getChildFile (juce::String (ch) + ".wav");
        recorder->open (std::make_unique<StalledStream> (stalled), file, 48000.0, 16);

        recorder->arm();
        recorders.push_back (std::move (recorder));
    }

    StalledStream::stalling = true;
    std::vector<float> block (256, 0.25f);

    for (auto _ : state)
        for (auto& recorder : recorders)
            recorder->feed (block.data(), 256);

    StalledStream::released = true;
    recorders.clear();
    folder.getFile().deleteRecursively();
}
BENCHMARK (BM_RecorderFeed)->Arg (0)->Arg (1);

} // namespace
} // namespace vux
