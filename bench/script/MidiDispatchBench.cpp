// A note-on from the MIDI dispatch entry point to its script callback's effect: a device note
// reaches a MIDI IN block, the block's dispatch hands it to the script, and the callback, on
// the script callback thread, injects the note an octave up into the same block. Beside it
// the same notes without a script, which the block takes straight into its routing. Notes are
// sent at 10,000 per second; the latency of each is its effect's time minus its sending time.
#include "AllocationCounter.h"

#include "app/Globals.h"
#include "engine/AudioProcessorGraph.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "midi/MIDIControlListener.h"
#include "platform/MidiDevices.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXRuntimeException.h"
#include "script/runtime/VXScriptManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vux
{
namespace
{
constexpr int eventsPerRun = 10'000;
constexpr double eventIntervalMs = 0.1;   // 10,000 events per second
const juce::String device ("Bench Dispatch Keys");

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Send and effect times of one run, preallocated. */
struct Latencies
{
    Latencies() : sent ((size_t) eventsPerRun), effect ((size_t) eventsPerRun) {}

    void reset() { done = 0; }

    std::vector<double> sent, effect;
    std::atomic<int> done { 0 };
    MIDIMessageReceiver* block = nullptr;
};

Latencies& latencies()
{
    static Latencies l;
    return l;
}

/** The bench built-in: takes the note message and injects it an octave up into the block. */
void playOctaveUp (RuntimeEngine& engine)
{
    const int slot = engine.getSP() - ScriptMidiValue::slotBytes;

    if (slot < engine.getStackBase())
        throw VXScriptRuntimeException ("PlayOctaveUp: no message on the stack");

    auto* bytes = engine.getMemory() + slot;
    const auto* data = ScriptMidiValue::getData (bytes);
    const juce::MidiMessage up (data[0], juce::jmin (127, data[1] + 12), data[2], nowMs());
    ScriptMidiValue::release (bytes);
    engine.setSP (slot);

    auto& l = latencies();
    l.block->injectMidiMessage (up);
    const int index = l.done.load (std::memory_order_relaxed);

    if (index < eventsPerRun)
        l.effect[(size_t) index] = nowMs();

    l.done.store (index + 1, std::memory_order_release);
}

class BenchHost : public VXScriptManager
{
public:
    explicit BenchHost (AudioProcessorGraph::Node& blockNode)
        : node (blockNode), block (*static_cast<MIDIMessageReceiver*> (blockNode.getProcessor()))
    {
    }
    ~BenchHost() override { UnloadScript(); }

    juce::String getName() const override { return "Bench"; }

    juce::String registerSystemFunctions() override
    {
        getEngine().registerSystemFunction ("PlayOctaveUp", playOctaveUp);
        return script::ScriptCompiler::getBuiltinTypePrelude() + "function PlayOctaveUp(n : NoteMessage) system\n";
    }

    void registerScriptListeners() override
    {
        block.getScriptCallbacks().setEngine (&getEngine());
        block.registerScriptCallbacks ("keys");
    }

    void bindFunctionGeneratorCallbacks() override {}
    void removeScriptListeners() override { block.getScriptCallbacks().clearCallbacks(); }
    void resolveCallbackAddresses() override {}

    bool isRackspaceHost() const override { return true; }

    bool findBlockForScript (const juce::String& handle, BlockForScript& found) override
    {
        if (handle != "keys")
            return false;

        found.handle = ScriptBlockHandle (node);
        found.scriptEnabled = found.isMidiInBlock = true;
        return true;
    }

private:
    AudioProcessorGraph::Node& node;
    MIDIMessageReceiver& block;
};

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) juce::jlimit (0, (int) values.size() - 1, (int) (fraction * (double) values.size()))];
}

/** Sends the run's notes at their pace; returns when every effect has been seen. */
void sendRun (bool throughScript, uint64_t& allocationsDuringRun)
{
    auto& l = latencies();
    l.reset();
    auto& devices = Globals::getInstance().getMidiDevices();
    const auto start = nowMs();
    const auto allocationsBefore = bench::getAllocationCount();

    for (int i = 0; i < eventsPerRun; ++i)
    {
        const auto due = start + i * eventIntervalMs;

        while (nowMs() < due)
            std::this_thread::yield();

        l.sent[(size_t) i] = nowMs();
        devices.sendFromVirtualInput (device, juce::MidiMessage::noteOn (1, 36 + i % 48, (juce::uint8) 100));

        if (! throughScript)
        {
            l.effect[(size_t) i] = nowMs();
            l.done.store (i + 1);
        }
    }

    while (l.done.load (std::memory_order_acquire) < eventsPerRun && nowMs() - start < 20'000.0)
        std::this_thread::yield();

    allocationsDuringRun = bench::getAllocationCount() - allocationsBefore;
}

void BM_NoteOnToScriptEffect (benchmark::State& state)
{
    const bool throughScript = state.range (0) != 0;
    // Device input reaches the blocks through the MIDI control listener, as in the program.
    auto& globals = Globals::getInstance();
    globals.getAudioDeviceManager().addMidiInputCallback ({}, &globals.getMidiControlListener());
    Globals::getInstance().getMidiDevices().addVirtualInput (device);
    globals.includeMidiDevice (device, true);

    // The block is a node of a graph, as in a rackspace, so the script's variable can name it.
    AudioProcessorGraph graph;
    auto& blockNode = *graph.addNode (std::make_unique<MIDIMessageReceiver> (device, Globals::getInstance()));
    auto& block = *static_cast<MIDIMessageReceiver*> (blockNode.getProcessor());
    block.prepareToPlay (48000.0, 256);
    block.connectMidiInput();
    latencies().block = &block;

    // The block's output is drained on an audio thread of its own, as a device would.
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (0, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (65536);

        while (playing.load())
        {
            midi.clear();
            block.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (5333));
        }
    });

    BenchHost host (blockNode);

    if (throughScript)
    {
        host.scriptText = "var keys : MidiInBlock\nOn NoteOnEvent(n : NoteMessage) From keys PlayOctaveUp(n) End";

        // A script that does not start claims no note: every run would only wait out its
        // time limit for effects that never come.
        if (const auto result = host.CompileAndRun(); result.status != ScriptCompileResult::compiledAndStarted)
        {
            state.SkipWithError (("the bench script did not start: " + result.message).toRawUTF8());
            block.disconnectMidiInput (false);
            globals.getAudioDeviceManager().removeMidiInputCallback ({}, &globals.getMidiControlListener());
            playing = false;
            audio.join();
            return;
        }
    }

    uint64_t allocations = 0;
    sendRun (throughScript, allocations);   // warm-up
    std::vector<double> p50s, p99s;
    int lost = 0;

    for (auto _ : state)
    {
        sendRun (throughScript, allocations);
        // A run whose effects do not all come waits out its time limit; its notes were dropped.
        lost += eventsPerRun - juce::jmin (eventsPerRun, latencies().done.load());
        std::vector<double> micros ((size_t) eventsPerRun);

        for (size_t i = 0; i < micros.size(); ++i)
            micros[i] = (latencies().effect[i] - latencies().sent[i]) * 1000.0;

        p50s.push_back (percentile (micros, 0.50));
        p99s.push_back (percentile (micros, 0.99));
    }

    state.counters["p50_us"] = percentile (p50s, 0.5);
    state.counters["p99_us"] = percentile (p99s, 0.5);
    state.counters["allocs_per_event"] = (double) allocations / eventsPerRun;
    state.counters["lost_events"] = lost;
    state.SetItemsProcessed (state.iterations() * eventsPerRun);

    host.UnloadScript();
    playing = false;
    audio.join();
    block.disconnectMidiInput (false);
    globals.getAudioDeviceManager().removeMidiInputCallback ({}, &globals.getMidiControlListener());
}
BENCHMARK (BM_NoteOnToScriptEffect)->ArgName ("script")->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vux
