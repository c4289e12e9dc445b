// One tick of the main window's meter feed at the size of a large interface: 64 input and 64
// output strips of the main panel's bottom area, fed level arrays that change every tick (so
// every meter takes a new level and every light is asked to flash), expanded and collapsed.
#include "app/Globals.h"
#include "tests/support/ProgramServicesForTests.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/window/MainPanelBottomControls.h"

#include <benchmark/benchmark.h>

#include <random>

namespace vux
{
namespace
{
constexpr int numChannels = 64;

void BM_MainPanelMeterTick (benchmark::State& state)
{
    Globals::getInstance().setVirtualChannels (numChannels, numChannels, false);
    MainPanel panel { test::programServices() };
    panel.setSize (1920, 1080);
    auto& strips = panel.getBottomPanelControls();
    strips.setCollapsed (state.range (0) != 0);
    strips.resized();

    if (strips.getNumStrips (true) != numChannels || strips.getNumStrips (false) != numChannels)
    {
        state.SkipWithError ("the strips do not follow the channel counts");
        return;
    }

    // Two sets of levels, all above the lights' threshold, taken in turn.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (0.01f, 1.0f);
    juce::Array<float> levels[2];

    for (auto& set : levels)
        for (int i = 0; i < numChannels; ++i)
            set.add (level (random));

    size_t tick = 0;

    for (auto _ : state)
    {
        const auto& current = levels[tick++ & 1];
        strips.updateOutputMeters (current);
        strips.updateInputMeters (current);
    }

    Globals::getInstance().setVirtualChannels (0, 0, false);
}

BENCHMARK (BM_MainPanelMeterTick)->Arg (0)->Arg (1)->ArgName ("collapsed")->Unit (benchmark::kMicrosecond);
} // namespace
} // namespace vux
