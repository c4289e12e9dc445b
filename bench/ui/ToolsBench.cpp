// The tools' real-time paths: one message into the MIDI monitor from an audio-like thread
// while a MIDI-like thread adds 10,000 messages a second and a consumer takes them out, as
// the monitor runs during a show (p99 and worst of single calls); and one tuner timer call
// with its pitch analysis of a 48 kHz window.
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "ui/tools/MIDIMonitorPanel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace vux
{
namespace
{
void BM_MidiMonitorAddMessageUnderLoad (benchmark::State& state)
{
    MIDIMonitorPanel panel;
    std::atomic<bool> running { true };

    std::thread midi ([&] {
        const juce::String source ("Keys");
        const auto message = juce::MidiMessage::controllerEvent (1, 7, 64);
        auto due = std::chrono::steady_clock::now();

        while (running.load())
        {
            panel.addMessage (source, message);
            due += std::chrono::microseconds (100);   // 10,000 a second
            std::this_thread::sleep_until (due);
        }
    });

    // Stands in for the message thread's takes, here as often as the panel's timer.
    std::thread consumer ([&] {
        while (running.load())
        {
            panel.takePendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (33));
        }
    });

    const juce::String block ("MIDI Monitor");
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    std::vector<double> nanoseconds;
    nanoseconds.reserve (1 << 20);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        panel.addMessage (block, note);
        const auto end = std::chrono::steady_clock::now();

        if (nanoseconds.size() < nanoseconds.capacity())
            nanoseconds.push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count());
    }

    running = false;
    midi.join();
    consumer.join();

    std::sort (nanoseconds.begin(), nanoseconds.end());
    state.counters["p99_ns"] = nanoseconds.empty() ? 0.0 : nanoseconds[(size_t) ((double) nanoseconds.size() * 0.99)];
    state.counters["worst_ns"] = nanoseconds.empty() ? 0.0 : nanoseconds.back();
    state.counters["dropped"] = panel.getNumDropped();
}
BENCHMARK (BM_MidiMonitorAddMessageUnderLoad)->Iterations (200000)->UseRealTime();

void BM_TunerTickWithAnalysis (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    PitchDetectorAudioProcessor detector;
    detector.prepareToPlay (rate, 256);

    juce::AudioBuffer<float> block (1, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;

    const auto play = [&]
    {
        for (int b = 0; b < 32; ++b)
        {
            for (int i = 0; i < 256; ++i, phase += 1.0)
                block.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 82.41 * phase / rate));

            detector.processBlock (block, midi);
        }
    };

    play();

    for (auto _ : state)
    {
        // What one timer call reads: the analysis, then the offset, the strength and the name.
        benchmark::DoNotOptimize (detector.getParameterValue (PitchDetectorAudioProcessor::detectedFrequencyParameter));
        benchmark::DoNotOptimize (detector.getParameterValue (PitchDetectorAudioProcessor::percentChangeParameter));
        benchmark::DoNotOptimize (detector.getParameterValue (PitchDetectorAudioProcessor::signalStrengthParameter));
        benchmark::DoNotOptimize (detector.getParameterValueText (PitchDetectorAudioProcessor::detectedNoteParameter));

        state.PauseTiming();
        play();   // a fresh window, as 25 ms of audio brings
        state.ResumeTiming();
    }
}
BENCHMARK (BM_TunerTickWithAnalysis)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux
