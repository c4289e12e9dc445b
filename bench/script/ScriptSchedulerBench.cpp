// Queue-to-run latency of script callbacks at 10,000 callbacks per second, and the heap
// allocations each callback costs once the engine and the scheduler have warmed up.

#include "AllocationCounter.h"
#include "ScriptBenchPrograms.h"

#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptCallbackScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vux::bench
{
namespace
{

// One slot per callback: the benchmark thread writes queued[i] just before it queues call i, and
// stampRun writes ran[i] when that call reaches the host.
struct LatencyProbe
{
    std::vector<juce::int64> queued, ran;
    std::atomic<int> runs { 0 };
};

// Host functions receive only the engine, so stampRun finds the probe of the current iteration
// through this pointer. It must be set before the first callback is queued and stay set until the
// last one has been counted.
LatencyProbe* latencyProbe = nullptr;

// The note-transform callback's host call: it records when the callback ran.
void stampRun (RuntimeEngine& engine)
{
    // The three arguments of SendNote are taken off the script stack although their values are not
    // needed here.
    engine.popInt();
    engine.popInt();
    engine.popInt();
    // The run count doubles as the slot index, so run n is matched with queued call n. This relies
    // on callbacks running one at a time, in queue order, with one SendNote each.
    const int index = latencyProbe->runs.load (std::memory_order_relaxed);

    if (index < (int) latencyProbe->ran.size())
        latencyProbe->ran[(size_t) index] = juce::Time::getHighResolutionTicks();

    // The release store follows the time stamp and pairs with the acquire loads in the benchmark,
    // so a count of n means the first n stamps can be read.
    latencyProbe->runs.store (index + 1, std::memory_order_release);
}

void waitUntil (juce::int64 ticks)
{
    while (juce::Time::getHighResolutionTicks() < ticks)
        std::this_thread::yield();
}

void BM_Scheduler_NoteCallbacksAt10kPerSecond (benchmark::State& state)
{
    constexpr int warmUp = 1000, measured = 10000, total = warmUp + measured;
    const auto ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
    const auto interval = ticksPerSecond / 10000;

    std::vector<double> latenciesMicroseconds;
    double allocationsPerCallback = 0;

    for (auto _ : state)
    {
        LatencyProbe probe;
        probe.queued.resize (total);
        probe.ran.resize (total);
        latencyProbe = &probe;

        ScriptCallbackScheduler scheduler;
        RuntimeEngine engine (&scheduler);
        engine.registerSystemFunction ("SendNote", stampRun);
        engine.registerSystemFunction ("Sort", [] (RuntimeEngine&) {});
        engine.loadProgram (ScriptBenchPrograms::all());

        int entry = -1;
        engine.GetFunctionAddress ("note", entry);

        uint64_t allocationsAtStart = 0;
        auto next = juce::Time::getHighResolutionTicks();

        for (int i = 0; i < total; ++i)
        {
            if (i == warmUp)
            {
                // The warm-up calls must all have run before the allocation count is read, or
                // their allocations would be charged to the measured ones.
                while (probe.runs.load (std::memory_order_acquire) < warmUp)
                    std::this_thread::yield();

                allocationsAtStart = getAllocationCount();
            }

            waitUntil (next);
            // The due time advances from the previous due time, not from now, so a late call does
            // not shift the schedule; the calls after it follow at once until it has caught up.
            next += interval;
            probe.queued[(size_t) i] = juce::Time::getHighResolutionTicks();
            engine.RunOnBeatChanged (entry, 48, 100, 1);
        }

        while (probe.runs.load (std::memory_order_acquire) < total)
            std::this_thread::yield();

        allocationsPerCallback = double (getAllocationCount() - allocationsAtStart) / measured;

        latenciesMicroseconds.clear();

        for (int i = warmUp; i < total; ++i)
            latenciesMicroseconds.push_back (double (probe.ran[(size_t) i] - probe.queued[(size_t) i]) * 1.0e6 / (double) ticksPerSecond);

        latencyProbe = nullptr;
    }

    std::sort (latenciesMicroseconds.begin(), latenciesMicroseconds.end());
    state.counters["median_us"] = latenciesMicroseconds[latenciesMicroseconds.size() / 2];
    // With 10,000 sorted samples the median is index 5000 and the p99 index 9900.
    state.counters["p99_us"] = latenciesMicroseconds[latenciesMicroseconds.size() * 99 / 100];
    state.counters["allocs_per_callback"] = allocationsPerCallback;
}
BENCHMARK (BM_Scheduler_NoteCallbacksAt10kPerSecond)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux::bench
