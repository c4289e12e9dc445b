// The bar meter: its curved scale, its picture and the lit part it paints.
#include "ThemeFixture.h"

#include "widgets/MeterComponent.h"
#include "widgets/VuxRackMeter.h"

#include <cmath>

namespace vux
{
namespace
{
using test::Canvas;
using test::coloursMatch;

const juce::Colour orangeRed (0xffff4500), background (0xff3c3c3c);

// The size is set before createImages, so the pictures are built for these dimensions. The tests
// then read getBarImage or paint the meter without any further setup.
std::unique_ptr<MeterComponent> makeMeter (int kind, int segments, int width, int height)
{
    auto meter = std::make_unique<MeterComponent> (kind, segments, orangeRed, background, MeterComponent::defaultMidPoint);
    meter->setSize (width, height);
    meter->createImages();
    return meter;
}

/** How many rows from the bottom of a vertical meter are lit (not the background). */
int litRows (MeterComponent& meter)
{
    Canvas canvas (meter.getWidth(), meter.getHeight());
    meter.paint (canvas.g);
    int rows = 0;
    // Walks up the middle column and stops at the first pixel that is exactly the background
    // colour. Testing y first ends the walk at the top row, so a fully lit meter returns its whole
    // height.
    for (int y = meter.getHeight() - 1; y >= 0 && canvas.at (meter.getWidth() / 2, y) != background; --y)
        ++rows;
    return rows;
}

TEST (MeterComponent, CurvedScalePutsMinus30AndMinus3DecibelsAtTheColourChanges)
{
    auto meter = makeMeter (MeterComponent::vertical, 0, 10, 1000);

    // A gain of 0.0316 is 20 * log10 (0.0316), about -30 dB. The curve maps it to 0.2807, which
    // over 1000 rows lights about 280 of them.
    meter->setLevel (0.0316f);
    EXPECT_NEAR (meter->getLevel(), 0.2807f, 0.001f);
    EXPECT_NEAR (litRows (*meter), 280, 1);

    // 0.708 is about -3 dB, and lands at 0.8807 of the scale.
    meter->setLevel (0.708f);
    EXPECT_NEAR (meter->getLevel(), 0.8807f, 0.001f);

    meter->setLevel (1.0f);
    EXPECT_EQ (litRows (*meter), 1000);
    meter->setLevel (0.0f);
    EXPECT_EQ (litRows (*meter), 0);
}

TEST (MeterComponent, BadLevelsLightNothingAndNotANumberIsIgnored)
{
    auto meter = makeMeter (MeterComponent::vertical, 0, 10, 100);
    meter->setLevel (0.5f);
    const auto shown = meter->getLevel();

    // The level set before must survive exactly, which is why it is compared with the stored value
    // and not with a constant.
    meter->setLevel (std::nanf (""));
    EXPECT_EQ (meter->getLevel(), shown);

    // Numbers outside the range are clamped, unlike not-a-number: -0.5 becomes 0 and 7 becomes 1.
    meter->setLevel (-0.5f);
    EXPECT_EQ (meter->getLevel(), 0.0f);
    EXPECT_EQ (litRows (*meter), 0);

    meter->setLevel (7.0f);
    EXPECT_EQ (meter->getLevel(), 1.0f);
}

TEST (MeterComponent, BarPictureColoursAndSegmentLines)
{
    auto meter = makeMeter (MeterComponent::vertical, 0, 10, 100);
    const auto& bar = meter->getBarImage();
    EXPECT_TRUE (coloursMatch (bar.getPixelAt (5, 95), juce::Colour (0xff008000)));
    EXPECT_TRUE (coloursMatch (bar.getPixelAt (5, 3), orangeRed));

    // The topmost pixel has the exact background colour only when separating lines are cut into
    // the bar, so this one pixel tells whether they were drawn.
    const auto hasLines = [] (int height)
    {
        auto segmented = makeMeter (MeterComponent::vertical, 30, 10, height);
        return segmented->getBarImage().getPixelAt (5, 0) == background;
    };

    EXPECT_FALSE (hasLines (30)) << "2 x 30 segments is not below 30 pixels";
    EXPECT_TRUE (hasLines (61));

    auto horizontal = makeMeter (MeterComponent::horizontal, 0, 100, 10);
    EXPECT_TRUE (coloursMatch (horizontal->getBarImage().getPixelAt (3, 5), juce::Colour (0xff008000)));
    EXPECT_TRUE (coloursMatch (horizontal->getBarImage().getPixelAt (97, 5), orangeRed));
}

TEST (MeterComponent, PalettePreviewIsANineByTwentyNineBar)
{
    // The bar covers columns 12 to 20, nine in all, so the pixels at 11 and 21 must stay
    // transparent. The horizontal preview is probed the same way, by rows.
    const auto vertical = VuxRackMeter::createPreviewImage (0, 32);
    EXPECT_EQ (vertical.getBounds(), juce::Rectangle<int> (32, 32));
    EXPECT_EQ (vertical.getPixelAt (11, 15).getAlpha(), 0);
    EXPECT_EQ (vertical.getPixelAt (12, 15).getAlpha(), 255);
    EXPECT_EQ (vertical.getPixelAt (20, 15).getAlpha(), 255);
    EXPECT_EQ (vertical.getPixelAt (21, 15).getAlpha(), 0);
    EXPECT_TRUE (coloursMatch (vertical.getPixelAt (15, 1), juce::Colour (0xffff0000)));

    const auto horizontal = VuxRackMeter::createPreviewImage (1, 32);
    EXPECT_EQ (horizontal.getPixelAt (15, 12).getAlpha(), 255);
    EXPECT_EQ (horizontal.getPixelAt (15, 21).getAlpha(), 0);
}

} // namespace
} // namespace vux
