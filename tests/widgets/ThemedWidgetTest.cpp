// Real widgets of a rackspace's front panel drawn by the application's theme: the frame a knob
// or drawbar shows for its value, the fader track, the button's plate, group tags through the
// front panel's edit-mode switch, and the meter widget's bar on a gain block's level.
#include "app/Globals.h"
#include "ThemeFixture.h"
#include "WidgetTestFixture.h"

#include "ui/panel/RackUnit.h"
#include "widgets/MeterComponent.h"
#include "widgets/VuxRackButton.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"
#include "widgets/WidgetFactory.h"

#include <cmath>
#include <functional>

namespace vux
{
namespace
{
using test::coloursMatch;

struct ThemedWidgets : test::WidgetTest
{
    ~ThemedWidgets() override
    {
        VuxRackWidget::setFrontPanelEditModeQuery (nullptr);
        settings().setValue ("alwaysShowWidgetGroup", false);
    }

    template <typename Kind>
    Kind& add (int type, int style) { return dynamic_cast<Kind&> (test::addWidget (rackSpace, type, style)); }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    /** Of the candidate frames of a film strip, the one whose picture, scaled into `area`,
        is nearest to what the snapshot shows there (within `visible`). */
    static int closestFrame (const juce::Image& shot, juce::Rectangle<int> area, const juce::Image& strip,
                             int frameHeight, std::initializer_list<int> candidates, juce::Rectangle<int> visible = {})
    {
        const auto compared = visible.isEmpty() ? area : area.getIntersection (visible);

        int best = -1;
        double bestDistance = 0;

        for (const auto frame : candidates)
        {
            test::Canvas expected (shot.getWidth(), shot.getHeight());
            expected.g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  0, frame * frameHeight, strip.getWidth(), frameHeight);
            double distance = 0;

            for (int y = compared.getY(); y < compared.getBottom(); ++y)
                for (int x = compared.getX(); x < compared.getRight(); ++x)
                {
                    const auto a = shot.getPixelAt (x, y), b = expected.at (x, y);
                    distance += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                              + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
                }

            if (best < 0 || distance < bestDistance)
            {
                best = frame;
                bestDistance = distance;
            }
        }

        return best;
    }
};

TEST_F (ThemedWidgets, KnobsShowTheFrameOfTheirValue)
{
    auto& knob = add<VuxRackKnob> (VuxRackWidget::knobType, 0);
    knob.setBackPlateVisible (false);
    knob.setDisplayRange (0);

    // The knob fills the largest square centred in its inner control.
    const auto inner = knob.getSlider().getBounds();
    const auto side = juce::jmin (inner.getWidth(), inner.getHeight());
    const juce::Rectangle<int> square (inner.getCentreX() - side / 2, inner.getCentreY() - side / 2, side, side);
    const auto& strip = lookAndFeel().getFilmStrip (0);

    for (const auto& [value, frame] : { std::pair<float, int> { 0.0f, 0 }, { 0.5f, 50 }, { 1.0f, 100 } })
    {
        knob.setWidgetValue ({}, value);
        EXPECT_EQ (closestFrame (snapshot (knob), square, strip, strip.getWidth(), { 0, 25, 50, 75, 100 }), frame) << value;
    }

    // On a screen of twice the density the frame comes from the strip scaled to that size.
    knob.setWidgetValue ({}, 0.25f);
    const auto twice = knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (twice.getWidth(), 2 * knob.getWidth());
    EXPECT_EQ (closestFrame (twice, square * 2, strip, strip.getWidth(), { 0, 20, 25, 30, 50 }), 25);

    // The frame is rounded up: just past half way is already the next one.
    EXPECT_EQ (DefaultLookAndFeel::getFilmStripFrame (101, 0.501), 51);

    // "The 11" has 111 frames: its last one at the top of the range.
    auto& eleven = add<VuxRackKnob> (VuxRackWidget::knobType, 8);
    eleven.setBackPlateVisible (false);
    eleven.setDisplayRange (0);
    eleven.setWidgetValue ({}, 1.0f);
    const auto& elevenStrip = lookAndFeel().getFilmStrip (8);
    EXPECT_EQ (closestFrame (snapshot (eleven), square, elevenStrip, elevenStrip.getWidth(), { 0, 100, 110 }), 110);
}

/** The largest difference of any colour channel between two pictures of one size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            for (const auto difference : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(),
                                           p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                largest = juce::jmax (largest, std::abs (difference));
        }

    return largest;
}

TEST_F (ThemedWidgets, KnobsDrawnFromTheirKeptPicturesLookAsDrawnAnewAfterEveryChange)
{
    // The application's theme keeps each knob's last drawing; a second theme draws every
    // knob anew. After each change the unit's knobs must look as drawn anew, which they
    // would not if a kept picture outlived what it was drawn from.
    DefaultLookAndFeel drawnAnew;
    drawnAnew.setKnobPicturesKept (false);

    for (const auto scale : { 1.0f, 2.0f })
    {
        RackUnit unit (11, 0);
        unit.setSize (720, 180);
        juce::Array<VuxRackKnob*> knobs;
        const int styles[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13 };

        for (int i = 0; i < (int) std::size (styles); ++i)
        {
            auto& knob = dynamic_cast<VuxRackKnob&> (unit.addWidget (test::makeWidget (rackSpace, VuxRackWidget::knobType, styles[i])));
            knob.setBounds (20 + (i % 6) * 110, 10 + (i / 6) * 85, 54, 70);
            knob.setDisplayRange (2);
            knob.setWidgetValue ({}, 0.08f * (float) i);
            knobs.add (&knob);
        }

        const auto shoot = [&unit] (juce::LookAndFeel* theme, float density)
        {
            unit.setLookAndFeel (theme);
            auto picture = unit.createComponentSnapshot (unit.getLocalBounds(), true, density);
            unit.setLookAndFeel (nullptr);
            return picture;
        };

        struct Change
        {
            const char* name;
            std::function<void (VuxRackKnob&, int)> apply;
            bool changesTheLook;
        };

        const Change changes[] = {
            { "as built", [] (VuxRackKnob&, int) {}, false },
            { "values moved", [] (VuxRackKnob& k, int i) { k.setWidgetValue ({}, 1.0f - 0.07f * (float) i); }, true },
            { "resized", [] (VuxRackKnob& k, int i) { k.setSize (i % 2 == 0 ? 40 : 80, i % 2 == 0 ? 52 : 96); }, true },
            { "range hidden, plates off", [] (VuxRackKnob& k, int i) { k.setDisplayRange (i % 2 == 0 ? 0 : 2); k.setBackPlateVisible (i % 3 != 0); }, true },
            { "arc recoloured", [] (VuxRackKnob& k, int) { k.arcColour = juce::Colours::orange; k.repaint(); }, true },
            { "captions set", [] (VuxRackKnob& k, int i) { k.setCaption ("Knob " + juce::String (i)); }, true },
            { "disabled", [] (VuxRackKnob& k, int) { k.setEnabled (false); }, false },
            { "enabled again, values moved back", [] (VuxRackKnob& k, int i) { k.setEnabled (true); k.setWidgetValue ({}, 0.08f * (float) i); }, true },
        };

        auto before = shoot (nullptr, scale);

        for (const auto& change : changes)
        {
            for (int i = 0; i < knobs.size(); ++i)
                change.apply (*knobs[i], i);

            // Twice with the kept pictures: the first paint after the change and one from them.
            const auto first = shoot (nullptr, scale), kept = shoot (nullptr, scale), anew = shoot (&drawnAnew, scale);
            EXPECT_LE (largestDifference (first, anew), 2) << change.name << " at " << scale;
            EXPECT_LE (largestDifference (kept, anew), 2) << change.name << " at " << scale;

            if (change.changesTheLook)
                EXPECT_GT (largestDifference (before, anew), 16) << change.name << " at " << scale;

            before = kept;
        }
    }
}

TEST_F (ThemedWidgets, DrawbarsShowFrameZeroPulledInAndFrameHundredPulledOut)
{
    auto& drawbar = add<VuxRackKnob> (VuxRackWidget::knobType, 10);
    const auto& strip = lookAndFeel().getFilmStrip (10);
    const auto frameHeight = strip.getHeight() / 101;

    // The frame runs the drawbar's width, 5 pixels down, as tall as its proportions make it;
    // when that is too tall, it is as tall as the drawbar and as wide as its proportions make it.
    const auto inner = drawbar.getSlider().getBounds();
    const auto proportion = (float) frameHeight / (float) strip.getWidth();
    const auto drawnWidth = (int) ((float) inner.getHeight() / proportion);
    const auto area = proportion * (float) inner.getWidth() <= (float) inner.getHeight()
                          ? juce::Rectangle<int> (inner.getX(), inner.getY() + 5, inner.getWidth(), (int) (proportion * (float) inner.getWidth()))
                          : juce::Rectangle<int> ((int) ((float) inner.getCentreX() - (float) drawnWidth / 2.0f), inner.getY() + 5,
                                                  drawnWidth, inner.getHeight());

    for (const auto& [value, frame] : { std::pair<float, int> { 1.0f, 0 }, { 0.0f, 100 }, { 0.5f, 50 } })
    {
        drawbar.setWidgetValue ({}, value);
        EXPECT_EQ (closestFrame (snapshot (drawbar), area, strip, frameHeight, { 0, 50, 100 }, inner), frame) << "q = " << value;
    }
}

TEST_F (ThemedWidgets, NarrowFadersHaveAThinTrack)
{
    // The grey track of a vertical fader, counted on a row the thumb does not cover.
    const auto trackWidth = [this] (int width)
    {
        auto& fader = add<VuxRackSlider> (VuxRackWidget::sliderType, 1);
        fader.setBackPlateVisible (false);
        fader.setDisplayRange (0);
        fader.setSize (width, 200);
        fader.setWidgetValue ({}, 1.0f);
        const auto shot = snapshot (fader);
        int count = 0;

        for (int x = 0; x < width; ++x)
            count += shot.getPixelAt (x, 150) == juce::Colour (0xff555555) ? 1 : 0;

        return count;
    };

    EXPECT_EQ (trackWidth (20), 3);
    EXPECT_EQ (trackWidth (21), 6);
}

TEST_F (ThemedWidgets, TheButtonsPlateLiesUnderItsPicture)
{
    // The toggle switch (style 2) stands on plate 4.
    auto& button = add<VuxRackButton> (VuxRackWidget::buttonType, 2);
    ASSERT_EQ (button.getBackPlate(), 4);
    const auto withPlate = snapshot (button);
    button.setBackPlateVisible (false);
    const auto without = snapshot (button);

    const auto picture = button.getButton().getBounds();
    int differing = 0;

    for (int y = picture.getY(); y < picture.getBottom(); ++y)
        for (int x = picture.getX(); x < picture.getRight(); ++x)
            differing += withPlate.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, picture.getWidth() * picture.getHeight() / 10);

    // Outside 0 to 5 there is no plate.
    button.setBackPlateVisible (true);
    button.setBackPlate (6);
    const auto outside = snapshot (button);

    for (int y = 0; y < outside.getHeight(); y += 3)
        for (int x = 0; x < outside.getWidth(); x += 3)
            ASSERT_EQ (outside.getPixelAt (x, y), without.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (ThemedWidgets, GroupTagsShowInEditModeOrWhenAlwaysShown)
{
    auto& knob = add<VuxRackKnob> (VuxRackWidget::knobType, 0);
    ASSERT_TRUE (knob.setGroupName ("B"));

    const auto tagShows = [&knob]
    {
        const auto shot = snapshot (knob);
        return coloursMatch (shot.getPixelAt (0, 0), juce::Colour (0xffff0000)) && coloursMatch (shot.getPixelAt (11, 11), juce::Colour (0xffff0000));
    };

    EXPECT_FALSE (tagShows()) << "playing";

    bool editing = true;
    VuxRackWidget::setFrontPanelEditModeQuery ([&editing] { return editing; });
    EXPECT_TRUE (tagShows()) << "the front panel is being edited";

    editing = false;
    EXPECT_FALSE (tagShows());

    settings().setValue ("alwaysShowWidgetGroup", true);
    EXPECT_TRUE (tagShows()) << "always shown";
}

TEST_F (ThemedWidgets, AMeterWidgetsBarLeavesRoomForItsCaption)
{
    auto& meter = add<VuxRackMeter> (VuxRackWidget::meterType, 0);
    ASSERT_EQ (meter.getBounds().getWidth(), 20);
    ASSERT_EQ (meter.getHeight(), 90);
    ASSERT_TRUE (meter.isCaptionVisible());
    const auto caption = meter.getCaptionLabel().getHeight();
    EXPECT_GT (caption, 0);
    EXPECT_EQ (meter.getBar().getBounds(), juce::Rectangle<int> (5, 5, 10, 80 - caption));

    meter.setCaptionVisible (false);
    meter.resized();
    EXPECT_EQ (meter.getBar().getBounds(), juce::Rectangle<int> (5, 5, 10, 80));

    auto& horizontal = add<VuxRackMeter> (VuxRackWidget::meterType, 1);
    EXPECT_EQ (horizontal.getWidth(), 80);
    EXPECT_EQ (horizontal.getHeight(), 36);
    EXPECT_EQ (horizontal.getBar().getWidth(), 70);
}

TEST_F (ThemedWidgets, AMeterBoundToAGainBlockFollowsItsLevelInOnePoll)
{
    const auto gain = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    auto& meter = add<VuxRackMeter> (VuxRackWidget::meterType, 0);
    EXPECT_FALSE (meter.isPolling()) << "unbound, it does not poll";

    meter.setNodeId ((int) gain);
    meter.setParamIndex (0);
    EXPECT_TRUE (meter.isPolling());

    // -30 dB and -3 dB as amplitudes light the bar to the end of the green and the start of
    // the warning colour.
    for (const auto& [level, lit] : { std::pair<float, float> { 0.0316f, 0.2807f }, { 0.708f, 0.8807f }, { 0.0f, 0.0f } })
    {
        parameterOf (gain, 0).setValueNotifyingHost (level);
        const auto value = parameterOf (gain, 0).getValue();
        meter.pollParameter (0);
        EXPECT_NEAR (meter.getValue(), value, 1.0e-4f) << level;
        EXPECT_NEAR (meter.getBar().getLevel(), value > 0 ? std::pow (value, 1.0f / 2.7182817f) : 0.0f, 1.0e-4f) << level;

        if (std::abs (value - level) < 1.0e-3f)
        {
            EXPECT_NEAR (meter.getBar().getLevel(), lit, 1.0e-3f) << level;
        }
    }

    meter.setParamIndex (-1);
    EXPECT_FALSE (meter.isPolling());
    meter.setValue (false, std::nanf (""));
    EXPECT_EQ (meter.getBar().getLevel(), 0.0f) << "not a number changes nothing";
}

} // namespace
} // namespace vux
