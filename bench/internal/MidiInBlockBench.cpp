// The MIDI IN block's cost per audio block: 100 device notes that no control claimed pass the
// collector, the routing and the drain, beside the class library's own MIDI collector taking
// the same notes; and the drain of 1,000 scheduled entries that fall due in one block, with
// each drain's median, 99th percentile and longest time and the median time per entry.
#include "BlockTimes.h"
#include "app/Globals.h"
#include "internal/midi/MIDIMessageReceiver.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace vux
{
namespace
{
constexpr int notesPerBlock = 100;
constexpr double sampleRate = 48000.0;

/** 50 note-ons and the note-offs of the 50 notes before, time-stamped now, so the
    trackers see a player's steady state. */
std::vector<juce::MidiMessage> makeNotes (int block)
{
    std::vector<juce::MidiMessage> notes;
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (int i = 0; i < notesPerBlock / 2; ++i)
    {
        const auto first = (block % 2) * 50;
        notes.push_back (juce::MidiMessage::noteOn (1, 14 + first + i, (juce::uint8) 100).withTimeStamp (now));
        notes.push_back (juce::MidiMessage::noteOff (1, 14 + (50 - first) + i).withTimeStamp (now));
    }

    return notes;
}

void BM_MidiInBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    MIDIMessageReceiver block ("OMNI", Globals::getInstance());
    block.prepareToPlay (sampleRate, blockSize);
    const juce::String device ("Keys");
    const std::vector<juce::MidiMessage> notes[] = { makeNotes (0), makeNotes (1) };

    juce::AudioBuffer<float> audio (0, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int index = 0;

    for (auto _ : state)
    {
        for (const auto& note : notes[index])
            block.getCollector().handleIncomingMidiMessage (device, note, MidiControlDecision {});

        midi.clear();
        block.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
        index = 1 - index;
    }

    state.SetItemsProcessed (state.iterations() * notesPerBlock);
}
BENCHMARK (BM_MidiInBlock)->Arg (64)->Arg (256);

void BM_LibraryMidiCollector (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    juce::MidiMessageCollector collector;
    collector.reset (sampleRate);
    const std::vector<juce::MidiMessage> notes[] = { makeNotes (0), makeNotes (1) };

    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int index = 0;

    for (auto _ : state)
    {
        for (const auto& note : notes[index])
            collector.addMessageToQueue (note);

        midi.clear();
        collector.removeNextBlockOfMessages (midi, blockSize);
        benchmark::DoNotOptimize (midi.getNumEvents());
        index = 1 - index;
    }

    state.SetItemsProcessed (state.iterations() * notesPerBlock);
}
BENCHMARK (BM_LibraryMidiCollector)->Arg (64)->Arg (256);

void BM_DrainOfDueScheduledEntries (benchmark::State& state)
{
    constexpr int entries = 1000;
    MIDIMessageReceiver block ("OMNI", Globals::getInstance());
    block.prepareToPlay (sampleRate, 256);
    juce::AudioBuffer<float> audio (0, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (entries * 16);

    // Each drain's own time too, for how steady it is: the budget is met by the median of
    // repetitions, a block that misses it now and then would not show there.
    std::vector<double> drainTimes;

    for (auto _ : state)
    {
        state.PauseTiming();
        midi.clear();

        for (int i = 0; i < entries; ++i)
            block.scheduleMidiMessage (juce::MidiMessage::controllerEvent (1 + i % 16, i % 120, i % 128), 0.0);

        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        block.processBlock (audio, midi);

        // Counting the events would walk all 1,000 of them again inside the timing.
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();

        state.PauseTiming();
        drainTimes.push_back (std::chrono::duration<double, std::nano> (end - start).count());
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * entries);
    state.counters["ns_per_entry"] = bench::percentile (drainTimes, 0.5) / entries;
    bench::reportBlockTimes (state, "drain", drainTimes);
}
BENCHMARK (BM_DrainOfDueScheduledEntries)->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace vux
