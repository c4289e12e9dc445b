// The theme's cost: building it (first and second time, with the resident memory each adds)
// and painting a full rack unit of 100 knob and 8 meter widgets beside 108 sliders drawn by
// the class library's own look-and-feel in the same places.
#include "ui/panel/RackUnit.h"
#include "widgets/DefaultLookAndFeel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"
#include "widgets/WidgetStyleRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <numeric>
#include <optional>
#include <vector>
#include <unistd.h>

namespace vux
{
namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** The first theme of a process decodes every picture; a second one (the rig manager's) takes
    them from the image cache. One construction each, in a process that has built no theme
    yet: run this benchmark alone (--benchmark_filter=ConstructTheme). */
void BM_ConstructTheme (benchmark::State& state)
{
    std::unique_ptr<DefaultLookAndFeel> first;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto before = residentMegabytes();
        state.ResumeTiming();

        first = std::make_unique<DefaultLookAndFeel>();

        state.PauseTiming();
        state.counters["first_MB"] = residentMegabytes() - before;
        state.ResumeTiming();
    }

    const auto beforeSecond = residentMegabytes();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto second = std::make_unique<DefaultLookAndFeel>();
    state.counters["second_ms"] = juce::Time::getMillisecondCounterHiRes() - start;
    state.counters["second_MB"] = residentMegabytes() - beforeSecond;

    second.reset();
    first.reset();
    WidgetStyleRegistry::getInstance().clear();
    juce::ImageCache::releaseUnusedImages();
}
BENCHMARK (BM_ConstructTheme)->Unit (benchmark::kMillisecond)->Iterations (1);

/** The widgets' places on a 1280 x 360 rack unit: 100 knobs (20 x 5) of 54 x 54 and a row of
    8 meters of 24 x 48 below them. */
juce::Rectangle<int> knobBounds (int i)   { return { 50 + (i % 20) * 56, 12 + (i / 20) * 56, 54, 54 }; }
juce::Rectangle<int> meterBounds (int i)  { return { 60 + i * 40, 296, 24, 48 }; }

/** A rack unit of the front panel with 100 knob and 8 meter widgets in the theme's styles. */
struct ThemedRackUnit
{
    ThemedRackUnit()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&theme);
        unit.setSize (1280, 360);

        for (int i = 0; i < 100; ++i)
        {
            // Knob styles 0 to 9 and 13, each showing its range.
            const auto style = i % 11 == 10 ? 13 : i % 11;
            auto& knob = unit.addWidget (createWidget (nullptr, VuxRackWidget::knobType, style, false, WidgetServices::ofProgram()));
            knob.setBounds (knobBounds (i));
            knob.setWidgetValue ({}, 0.01f * (float) i);
        }

        for (int i = 0; i < 8; ++i)
        {
            auto& meter = unit.addWidget (createWidget (nullptr, VuxRackWidget::meterType, 0, false, WidgetServices::ofProgram()));
            meter.setBounds (meterBounds (i));
            meter.setValue (true, 0.1f * (float) (i + 1));
        }
    }

    ~ThemedRackUnit()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    DefaultLookAndFeel theme;
    RackUnit unit { 11, 0 };
};

/** The same places filled with the class library's sliders, drawn by its own look-and-feel. */
struct LibraryPanel
{
    LibraryPanel()
    {
        panel.setSize (1280, 360);
        panel.setLookAndFeel (&lookAndFeel);

        for (int i = 0; i < 108; ++i)
        {
            const auto isKnob = i < 100;
            auto* slider = sliders.add (std::make_unique<juce::Slider> (isKnob ? juce::Slider::RotaryHorizontalVerticalDrag
                                                                               : juce::Slider::LinearVertical,
                                                                        juce::Slider::NoTextBox));
            slider->setBounds (isKnob ? knobBounds (i) : meterBounds (i - 100));
            slider->setValue (isKnob ? 0.01 * i : 0.1 * (i - 99), juce::dontSendNotification);
            panel.addAndMakeVisible (slider);
        }
    }

    ~LibraryPanel() { panel.setLookAndFeel (nullptr); }

    juce::LookAndFeel_V4 lookAndFeel;
    juce::Component panel;
    juce::OwnedArray<juce::Slider> sliders;
};

/** One measured paint; a function of its own so that a profiler can count it alone
    (valgrind --tool=callgrind --toggle-collect='*paintInto*'). */
[[gnu::noinline]] void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

/** Paints the component once per iteration, timing each paint, and reports their mean, median,
    99th percentile and maximum (milliseconds) beside the mean the library prints: the
    budget is on the tail. */
void measurePaints (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    std::vector<double> milliseconds;
    milliseconds.reserve (100000);

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        paintInto (component, image);
        milliseconds.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    if (milliseconds.empty())
        return;

    std::sort (milliseconds.begin(), milliseconds.end());
    const auto at = [&milliseconds] (double fraction) { return milliseconds[(size_t) (fraction * (double) (milliseconds.size() - 1))]; };
    state.counters["mean_ms"] = std::accumulate (milliseconds.begin(), milliseconds.end(), 0.0) / (double) milliseconds.size();
    state.counters["median_ms"] = at (0.5);
    state.counters["p99_ms"] = at (0.99);
    state.counters["max_ms"] = milliseconds.back();
}

/** The first paint, which scales the pictures to their drawn sizes; not measured. */
void warmUp (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
}

void BM_PaintThemedRackUnit (benchmark::State& state)
{
    // The film strips of the 11 styles this panel uses are decoded for its first paint, which
    // keeps only the frames at their drawn size: once the image cache lets the strips go (a
    // few seconds after their last use in the program; here at once), the panel holds what
    // remains. Figures of the first run of this function in the process.
    static std::optional<std::pair<double, double>> firstPaintMegabytes;
    const auto before = residentMegabytes();
    ThemedRackUnit panel;
    juce::Image image (juce::Image::ARGB, 1280, 360, true, juce::SoftwareImageType());
    warmUp (panel.unit, image);

    if (! firstPaintMegabytes)
    {
        const auto painted = residentMegabytes() - before;
        juce::ImageCache::releaseUnusedImages();
        firstPaintMegabytes = std::make_pair (painted, residentMegabytes() - before);
    }

    state.counters["first_paint_MB"] = firstPaintMegabytes->first;
    state.counters["kept_MB"] = firstPaintMegabytes->second;

    measurePaints (state, panel.unit, image);
}
BENCHMARK (BM_PaintThemedRackUnit)->Unit (benchmark::kMillisecond);

void BM_PaintLibrarySliders (benchmark::State& state)
{
    LibraryPanel panel;
    juce::Image image (juce::Image::ARGB, 1280, 360, true, juce::SoftwareImageType());
    warmUp (panel.panel, image);

    measurePaints (state, panel.panel, image);
}
BENCHMARK (BM_PaintLibrarySliders)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux
