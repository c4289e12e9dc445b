// What the program's LV2 format costs at every start, with the LV2 plug-ins installed on
// this machine: making it (the class library's format reads the default folders, and the
// LV2 core bundles it writes are read and removed), beside the class library's own
// format; and the search of the start-up scan, which reads every bundle's manifest and
// asks, for each plug-in found, whether its listing is up to date.
#include "plugins/LV2BundlePluginFormat.h"
#include "plugins/LV2BundleReader.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ClassLibraryLV2FormatMade (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::LV2PluginFormat format;
        benchmark::DoNotOptimize (&format);
    }
}
BENCHMARK (BM_ClassLibraryLV2FormatMade)->Unit (benchmark::kMillisecond);

void BM_LV2BundlePluginFormatMade (benchmark::State& state)
{
    for (auto _ : state)
    {
        vux::LV2BundlePluginFormat format;
        benchmark::DoNotOptimize (&format);
    }
}
BENCHMARK (BM_LV2BundlePluginFormatMade)->Unit (benchmark::kMillisecond);

void BM_LV2SearchAndUpToDateChecks (benchmark::State& state)
{
    vux::LV2BundlePluginFormat format;
    const auto folders = format.getDefaultLocationsToSearch();
    int plugins = 0;

    for (auto _ : state)
    {
        const auto uris = format.searchPathsForPlugins (folders, true, false);

        for (auto& uri : uris)
        {
            juce::PluginDescription listed;
            listed.fileOrIdentifier = uri;
            benchmark::DoNotOptimize (format.pluginNeedsRescanning (listed));
        }

        plugins = uris.size();
    }

    state.counters["plugins"] = plugins;
}
BENCHMARK (BM_LV2SearchAndUpToDateChecks)->Unit (benchmark::kMillisecond);
} // namespace
