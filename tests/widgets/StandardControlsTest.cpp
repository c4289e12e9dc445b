// The theme's drawing of the class library's standard controls.
#include "ThemeFixture.h"

#include "widgets/VXColorButton.h"
#include "widgets/VuxRackLookAndFeel_DocumentWindowButton.h"

#include <cmath>

namespace vux
{
namespace
{
using test::Canvas;
using test::coloursMatch;
using test::theme;

/** The colours of the 100 segments of a level meter 606 pixels wide (segments of 6). */
std::vector<juce::Colour> meterSegments (float level)
{
    // The segments start at x = 3 and are 6 pixels apart. The further 3 pixels put each sample in
    // the middle of a segment: the first is read at x = 6 and the last at x = 600.
    Canvas canvas (606, 20);
    theme().drawLevelMeter (canvas.g, 606, 20, level);
    std::vector<juce::Colour> segments;

    for (int i = 0; i < 100; ++i)
        segments.push_back (canvas.at (3 + i * 6 + 3, 10));

    return segments;
}

int countLit (const std::vector<juce::Colour>& segments)
{
    int lit = 0;
    // Lit segments are opaque and either steel blue, whose blue is 180, or red, whose red is 255.
    // The two thresholds accept both and leave out the dimmer unlit ones.
    for (const auto& colour : segments)
        lit += colour.getAlpha() == 255 && (colour.getBlue() > 150 || colour.getRed() > 200) ? 1 : 0;
    return lit;
}

TEST (StandardControls, LevelMeterLightsHundredSegmentsTheLastRed)
{
    // Levels beyond either end are clamped, so 1.5 lights as many segments as 1.0 and -0.5 as few
    // as 0. Not-a-number lights none.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.5f, 50 }, { 1.0f, 100 }, { 1.5f, 100 },
                                            { -0.5f, 0 }, { std::nanf (""), 0 } };

    for (const auto& [level, lit] : cases)
        EXPECT_EQ (countLit (meterSegments (level)), lit) << level;

    // Index 98 is checked next to 99 to show that the red begins with the very last segment and
    // not earlier.
    const auto full = meterSegments (1.0f);
    EXPECT_TRUE (coloursMatch (full[0], juce::Colour (0xff4682b4)));
    EXPECT_TRUE (coloursMatch (full[98], juce::Colour (0xff4682b4)));
    EXPECT_TRUE (coloursMatch (full[99], juce::Colour (0xffff0000)));
}

TEST (StandardControls, TitleBarButtonsAreRoundAndShowTheirGlyphOnlyUnderTheMouse)
{
    // The class library's button types are the single flags 1, 2 and 4. Zero, the sums 3 and 5,
    // and the unknown 8 name no single button, so they give null. The unique_ptr takes ownership
    // of whatever is returned.
    for (const int type : { 0, 3, 5, 8 })
        EXPECT_EQ (std::unique_ptr<juce::Button> (theme().createDocumentWindowButton (type)), nullptr) << type;

    const std::tuple<int, const char*, juce::uint32> buttons[] = {
        { juce::DocumentWindow::minimiseButton, "minimise", 0xffaa8811 },
        { juce::DocumentWindow::maximiseButton, "maximise", 0xff119911 },
        { juce::DocumentWindow::closeButton, "close", 0xfffd5f5a },
    };

    for (const auto& [type, name, colour] : buttons)
    {
        std::unique_ptr<juce::Button> button (theme().createDocumentWindowButton (type));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), name);
        // The colour belongs to the concrete class, so the cast both proves the type and gives
        // access to the field.
        auto* round = dynamic_cast<VuxRackLookAndFeel_DocumentWindowButton*> (button.get());
        ASSERT_NE (round, nullptr);
        EXPECT_EQ (round->colour, juce::Colour (colour));
    }

    std::unique_ptr<juce::Button> close (theme().createDocumentWindowButton (juce::DocumentWindow::closeButton));
    close->setSize (40, 40);
    // A static cast is enough, because the loop above has already asserted that the close button
    // is of this class.
    auto* round = static_cast<VuxRackLookAndFeel_DocumentWindowButton*> (close.get());

    // At rest the centre has the plain button colour. The corner pixel lies outside the circle and
    // must stay fully transparent.
    Canvas resting (40, 40);
    round->paintButton (resting.g, false, false);
    EXPECT_TRUE (coloursMatch (resting.at (20, 20), juce::Colour (0xfffd5f5a))) << "only the circle";
    EXPECT_EQ (resting.at (1, 1).getAlpha(), 0) << "nothing fills the background";

    // Under the mouse the cross passes through the centre, where the button colour appears
    // darkened twice. The tolerance is 8 here instead of the usual 2.
    Canvas hovered (40, 40);
    round->paintButton (hovered.g, true, false);
    EXPECT_TRUE (coloursMatch (hovered.at (20, 20), juce::Colour (0xfffd5f5a).darker (0.4f).darker (0.4f), 8)) << "the cross";
}

TEST (StandardControls, ButtonTextNeedsRoomAndAColourButtonKeepsItAtTheTop)
{
    // Six pixels of width leave nothing between the left and right indents, so the text must be
    // left out entirely and not squeezed in.
    juce::TextButton narrow ("Play");
    narrow.setLookAndFeel (&theme());
    narrow.setSize (6, 24);
    Canvas tiny (6, 24);
    theme().drawButtonText (tiny.g, narrow, false, false);
    EXPECT_EQ (tiny.countDrawnPixels(), 0) << "narrower than its indents: no text";

    VXColorButton colourButton ("Fill Color");
    colourButton.setLookAndFeel (&theme());
    colourButton.setSize (120, 80);
    Canvas text (120, 80);
    theme().drawButtonText (text.g, colourButton, false, false);

    // Rows are visited from top to bottom, so the last assignment holds the lowest row with ink.
    // It would also be 0 if nothing were drawn, which is why the number of drawn pixels is checked
    // too.
    int lowest = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (text.at (x, y).getAlpha() > 0)
                lowest = y;

    EXPECT_GT (text.countDrawnPixels(), 0);
    EXPECT_LT (lowest, 24) << "the text sits at the top, whatever the button's height";
    colourButton.setLookAndFeel (nullptr);
    narrow.setLookAndFeel (nullptr);
}

TEST (StandardControls, AlertBoxDrawsTheIconWithItsBadgeOnTheThemeBackground)
{
    juce::AlertWindow alert ("Audio Interface not found", "The audio interface could not be found.",
                             juce::MessageBoxIconType::WarningIcon);
    alert.setLookAndFeel (&theme());
    alert.addButton ("Quit", 1);
    alert.addButton ("Continue", 0);
    alert.setSize (400, 160);

    Canvas canvas (400, 160);
    juce::TextLayout layout;
    juce::AttributedString text ("The audio interface could not be found.");
    // The layout is wrapped at 200 pixels, which is narrower than the 300 pixel text area passed
    // to the drawing call.
    layout.createLayout (text, 200.0f);
    theme().drawAlertBox (canvas.g, alert, { 20, 20, 300, 60 }, layout);

    // Row 120 is below the text area, which ends at row 80, so this pixel shows the bare
    // background.
    EXPECT_TRUE (coloursMatch (canvas.at (200, 120), juce::Colour (0xff303030)));

    // The badge: a warning triangle in ffff471a, up and to the right of the icon.
    bool badge = false;
    // The badge is looked for in a region instead of at one fixed pixel, and both loops stop at
    // the first match. One pixel of its colour is enough.
    for (int y = 4; y < 30 && ! badge; ++y)
        for (int x = 63; x < 90 && ! badge; ++x)
            badge = coloursMatch (canvas.at (x, y), juce::Colour (0xffff471a), 6);

    EXPECT_TRUE (badge);
    EXPECT_FALSE (coloursMatch (canvas.at (40, 40), juce::Colour (0xff303030), 6)) << "the icon";
    alert.setLookAndFeel (nullptr);
}

} // namespace
} // namespace vux
