// The drawing of knob and slider widgets, plates and group tags from what the theme reads of
// a widget, with inner sliders running from 0 to 100 as the widgets' do: the cases no real
// widget reaches (a fader style above 3, a knob without film strip) and the group tag colours.
#include "ThemeFixture.h"

#include "app/AppSettings.h"

#include <cstdlib>

namespace vux
{
namespace
{
using Look = DefaultLookAndFeel::ContinuousWidgetLook;
using test::Canvas;
using test::coloursMatch;
using test::theme;

struct InnerSlider : juce::Slider
{
    InnerSlider (juce::Slider::SliderStyle style, int width, int height, double value)
        : juce::Slider (style, juce::Slider::NoTextBox)
    {
        setRange (0.0, 100.0);
        setValue (value, juce::dontSendNotification);
        setSize (width, height);
    }
};

TEST (WidgetDrawing, ThumbRadiusFollowsTheSlidersCrossSize)
{
    const std::pair<int, int> cases[] = { { 43, 20 }, { 42, 20 }, { 41, 19 }, { 10, 4 } };

    for (const auto& [cross, radius] : cases)
    {
        InnerSlider vertical (juce::Slider::LinearVertical, cross, 200, 0);
        InnerSlider horizontal (juce::Slider::LinearHorizontal, 200, cross, 0);
        EXPECT_EQ (theme().getSliderThumbRadius (vertical), radius) << cross;
        EXPECT_EQ (theme().getSliderThumbRadius (horizontal), radius) << cross;
    }
}

TEST (WidgetDrawing, FaderStylesAboveThreeDrawNothing)
{
    InnerSlider inner (juce::Slider::LinearVertical, 40, 120, 50);
    Look look;
    look.style = 4;
    Canvas canvas (40, 120);
    theme().drawFader (canvas.g, 0, 0, 40, 120, 60.0f, inner, look);
    EXPECT_EQ (canvas.countDrawnPixels(), 0);
}

/** A knob without picture or plate, so only its range arcs draw. */
int arcPixels (float min, float max, double value, float centre, int displayRange)
{
    InnerSlider inner (juce::Slider::RotaryHorizontalVerticalDrag, 80, 80, value);
    Look look;
    look.style = 99;               // no film strip
    look.backPlateVisible = false;
    look.min = min;
    look.max = max;
    look.arcCentre = centre;
    look.displayRange = displayRange;
    Canvas canvas (80, 80);
    theme().drawKnob (canvas.g, 0, 0, 80, 80, inner, look);
    return canvas.countDrawnPixels();
}

TEST (WidgetDrawing, KnobArcsShowOnlyWithTheRangeShownAndNotAtTheirCentre)
{
    EXPECT_GT (arcPixels (0, 1, 30, 0, 2), 0);
    EXPECT_EQ (arcPixels (0, 1, 30, 0, 0), 0);
    EXPECT_EQ (arcPixels (0, 1, 30, 0, 1), 0);

    // A balance knob at its centre shows no value arc; either side of it does.
    EXPECT_EQ (arcPixels (0, 1, 50, 0.5f, 2), 0);
    EXPECT_GT (arcPixels (0, 1, 60, 0.5f, 2), 0);
    EXPECT_GT (arcPixels (0, 1, 40, 0.5f, 2), 0);

    // min above max still runs the range from the smaller to the larger value.
    EXPECT_EQ (arcPixels (0.8f, 0.2f, 0, 0, 2), arcPixels (0.2f, 0.8f, 100, 0, 2));
}

struct GroupTags : ::testing::Test
{
    ~GroupTags() override { setAlwaysShow (false); }

    static void setAlwaysShow (bool show)
    {
        AppSettings::getInstance().userSettings->setValue ("alwaysShowWidgetGroup", show);
    }

    bool tagShows (const juce::String& name, juce::Colour square)
    {
        DefaultLookAndFeel::WidgetBackgroundLook look;
        look.groupName = name;
        Canvas canvas (40, 40);
        theme().drawWidgetBackground (canvas.g, 40, 40, look);
        return coloursMatch (canvas.at (0, 0), square) && coloursMatch (canvas.at (11, 11), square)
                && canvas.at (12, 12).getAlpha() == 0;
    }
};

TEST_F (GroupTags, ShowOnlyWhenAskedFor)
{
    EXPECT_FALSE (tagShows ("B", juce::Colour (0xffff0000))) << "outside edit mode";
    setAlwaysShow (true);
    EXPECT_TRUE (tagShows ("B", juce::Colour (0xffff0000)));
    EXPECT_TRUE (tagShows ("A", juce::Colours::white));
}

TEST_F (GroupTags, GeneratedColoursFollowTheLastCharacterAndLeaveTheProcessGeneratorAlone)
{
    const auto [lowerA, letter] = DefaultLookAndFeel::getGroupTagColours ("a");
    EXPECT_NE (lowerA, juce::Colours::white) << "names are compared case-sensitively";
    EXPECT_EQ (letter, juce::Colours::white);
    EXPECT_EQ (DefaultLookAndFeel::getGroupTagColours ("Drums").first, DefaultLookAndFeel::getGroupTagColours ("Drums").first);
    EXPECT_EQ (DefaultLookAndFeel::getGroupTagColours ("Keys").first, DefaultLookAndFeel::getGroupTagColours ("Pads").first);
    EXPECT_NE (DefaultLookAndFeel::getGroupTagColours ("Keys").first, DefaultLookAndFeel::getGroupTagColours ("Keyz").first);

    std::srand (4711);
    const auto expected = std::rand();
    std::srand (4711);
    setAlwaysShow (true);
    tagShows ("Drums", {});
    EXPECT_EQ (std::rand(), expected) << "painting a tag does not reseed rand()";
}

TEST (WidgetDrawing, TapeLabelsAreFilledWithTheWidgetColourBetweenTornEdges)
{
    DefaultLookAndFeel::WidgetBackgroundLook look;
    look.backPlateVisible = true;
    look.backPlate = 8;
    look.colour = juce::Colour (0xfff0e6c8);
    Canvas canvas (120, 30);
    theme().drawWidgetBackground (canvas.g, 120, 30, look);
    EXPECT_TRUE (coloursMatch (canvas.at (60, 15), look.colour));
    EXPECT_EQ (canvas.at (60, 0).getAlpha(), 255) << "the band runs from the top";
}

} // namespace
} // namespace vux
