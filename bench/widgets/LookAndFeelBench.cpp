// The theme's cost: building it (first and second time, with the resident memory each adds)
// and painting a full rack unit of 100 knobs and 8 meters beside 108 sliders drawn by the
// class library's own look-and-feel.
#include "ui/RackUnit.h"
#include "widgets/DefaultLookAndFeel.h"
#include "widgets/MeterComponent.h"
#include "widgets/WidgetStyleRegistry.h"

#include <benchmark/benchmark.h>

#include <fstream>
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

/** A knob widget's inner slider drawn by the theme's knob drawing. */
struct BenchKnob : juce::Slider
{
    BenchKnob (DefaultLookAndFeel& lf, int style)
        : juce::Slider (RotaryHorizontalVerticalDrag, NoTextBox), theme (lf)
    {
        setRange (0.0, 100.0);
        setValue (37.0 + style, juce::dontSendNotification);
        look.style = style;
        look.displayRange = 2;
    }

    void paint (juce::Graphics& g) override { theme.drawKnob (g, 0, 0, getWidth(), getHeight(), *this, look); }

    DefaultLookAndFeel& theme;
    DefaultLookAndFeel::ContinuousWidgetLook look;
};

void BM_ConstructTheme (benchmark::State& state)
{
    const auto before = residentMegabytes();
    std::unique_ptr<DefaultLookAndFeel> first;

    for (auto _ : state)
    {
        state.PauseTiming();
        first.reset();
        juce::ImageCache::releaseUnusedImages();
        WidgetStyleRegistry::getInstance().clear();
        state.ResumeTiming();
        first = std::make_unique<DefaultLookAndFeel>();
    }

    state.counters["first_MB"] = residentMegabytes() - before;

    const auto beforeSecond = residentMegabytes();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    DefaultLookAndFeel second;
    state.counters["second_ms"] = juce::Time::getMillisecondCounterHiRes() - start;
    state.counters["second_MB"] = residentMegabytes() - beforeSecond;
}
BENCHMARK (BM_ConstructTheme)->Unit (benchmark::kMillisecond)->Iterations (3);

/** A 1280 x 360 rack unit holding 100 knobs (10 x 10) and 8 meters. */
struct RackPanel
{
    explicit RackPanel (juce::LookAndFeel& lookAndFeel, DefaultLookAndFeel* theme)
    {
        unit.setSize (1280, 360);
        unit.setLookAndFeel (&lookAndFeel);

        for (int i = 0; i < 100; ++i)
        {
            std::unique_ptr<juce::Slider> knob;

            if (theme != nullptr)
                knob = std::make_unique<BenchKnob> (*theme, i % 9);
            else
                knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

            knob->setBounds (50 + (i % 20) * 56, 15 + (i / 20) * 56, 54, 54);
            unit.addAndMakeVisible (*knob);
            knobs.add (std::move (knob));
        }

        for (int i = 0; i < 8; ++i)
        {
            if (theme != nullptr)
            {
                auto meter = std::make_unique<MeterComponent> (0, 30, juce::Colour (0xffff4500), juce::Colour (0xff3c3c3c),
                                                               MeterComponent::defaultMidPoint);
                meter->setBounds (60 + i * 40, 300, 10, 50);
                meter->createImages();
                meter->setLevel (0.1f * (float) (i + 1));
                unit.addAndMakeVisible (*meter);
                meters.add (std::move (meter));
            }
            else
            {
                auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
                slider->setBounds (60 + i * 40, 300, 20, 50);
                unit.addAndMakeVisible (*slider);
                knobs.add (std::move (slider));
            }
        }
    }

    ~RackPanel() { unit.setLookAndFeel (nullptr); }

    RackUnit unit;
    juce::OwnedArray<juce::Slider> knobs;
    juce::OwnedArray<MeterComponent> meters;
};

void paintInto (RackUnit& unit, juce::Image& image)
{
    juce::Graphics g (image);
    unit.paintEntireComponent (g, true);
}

void BM_PaintThemedRackUnit (benchmark::State& state)
{
    DefaultLookAndFeel theme;
    RackPanel panel (theme, &theme);
    juce::Image image (juce::Image::ARGB, 1280, 360, true, juce::SoftwareImageType());

    for (auto _ : state)
        paintInto (panel.unit, image);
}
BENCHMARK (BM_PaintThemedRackUnit)->Unit (benchmark::kMillisecond);

void BM_PaintLibrarySliders (benchmark::State& state)
{
    juce::LookAndFeel_V4 library;
    RackPanel panel (library, nullptr);
    juce::Image image (juce::Image::ARGB, 1280, 360, true, juce::SoftwareImageType());

    for (auto _ : state)
        paintInto (panel.unit, image);
}
BENCHMARK (BM_PaintLibrarySliders)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux
