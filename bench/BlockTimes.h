#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vux::bench
{

/** The time below which the given fraction of the blocks ran. */
inline double percentile (std::vector<double>& times, double fraction)
{
    if (times.empty())
        return 0.0;

    const auto at = times.begin() + (std::ptrdiff_t) ((double) (times.size() - 1) * fraction);
    std::nth_element (times.begin(), at, times.end());
    return *at;
}

/** The median, 99th percentile and longest of the blocks' times (nanoseconds), as counters
    named after the part that ran them. */
inline void reportBlockTimes (benchmark::State& state, const std::string& name, std::vector<double>& times)
{
    state.counters[name + "_p50_ns"] = percentile (times, 0.5);
    state.counters[name + "_p99_ns"] = percentile (times, 0.99);
    state.counters[name + "_max_ns"] = percentile (times, 1.0);
}

} // namespace vux::bench
