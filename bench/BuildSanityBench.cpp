/*
 * Times joining a one-letter juce::String with one made from a number.
 */
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

static void BM_StringConcat (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::String ("a") + juce::String (42));
}
BENCHMARK (BM_StringConcat);
