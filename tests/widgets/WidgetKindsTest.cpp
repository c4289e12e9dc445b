// The widget kinds and their factory: styles, sizes and layout, the button's threshold and
// latching, opacity of labels and panels, the meter's poll, edit mode and the constraints
// that keep a widget inside its panel; and what deleting a widget leaves behind.
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "document/PluginParamListenerManager.h"
#include "document/RackSpaceOSCManager.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "app/NotificationNames.h"
#include "widgets/VXPanelWidget.h"
#include "widgets/VuxRackButton.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackLabel.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"
#include "widgets/WidgetStyleInfo.h"

namespace vux
{
namespace
{
using test::dispatchUntil;
using test::ParameterChangeCounter;
using test::runPendingMessages;

// Builds widgets in the fixture's rackspace and reads back their geometry, values and bound
// parameters. Widgets that need a real parameter are bound by node id to a gain block added to
// that same rackspace. Some effects land inside the call under test and others wait for the
// message loop, so where a test runs pending messages, or leaves that out, is part of what it
// checks. The later tests also cover the factory's null results, the margins of a panel, and the
// tables that refer to a widget after it is deleted.
struct WidgetKinds : test::WidgetTest
{
    // The rackspace takes ownership of the processor. The caller keeps just the node id, which it
    // then uses both to bind widgets and to look up the block's processor and parameters.
    juce::uint32 addGainBlock()
    {
        return rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    }

    // The cast is to a reference, so a widget of the wrong kind throws std::bad_cast here instead
    // of yielding a null pointer that a later line would dereference.
    template <typename Kind>
    static Kind& as (VuxRackWidget& widget) { return dynamic_cast<Kind&> (widget); }
};

TEST_F (WidgetKinds, KnobsTakeTheirLookFromTheStyleAndLayOutTheirCaption)
{
    auto& knob = as<VuxRackKnob> (test::addWidget (rackSpace, VuxRackWidget::knobType, 15));
    EXPECT_EQ (knob.getStyle(), 0) << "a style beyond the table is style 0";
    EXPECT_EQ (knob.getBounds().getWidth(), 80);
    EXPECT_EQ (knob.getBounds().getHeight(), 80);
    // The caption takes the bottom 14 of the 80 pixels. 80 - 14 = 66 is both the caption's top and
    // the slider's height, so the two meet without overlapping.
    EXPECT_EQ (knob.getCaptionLabel().getBounds(), juce::Rectangle<int> (0, 66, 80, 14));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 0, 80, 66));
    EXPECT_EQ (knob.arcColour, juce::Colour (0xff4682b4));
    EXPECT_TRUE (knob.canInvert());
    EXPECT_EQ (knob.getDisplayRange(), 2);

    knob.setValue (true, 0.333f);
    EXPECT_FLOAT_EQ (knob.getValue(), 0.333f) << "continuous, not stepped";

    knob.setCaptionVisible (false);
    EXPECT_EQ (knob.getSlider().getHeight(), 80) << "without its caption the knob takes the whole height";

    struct Case { int style; int width, height, backPlate; juce::uint32 colour; bool inverted; };
    // Styles 9 and 11 show that the size comes from the style too, not from the kind alone. Style
    // 13 has an arc colour different from style 0's, so it is still an entry of its own, while 15
    // above falls back to 0.
    const Case cases[] { { 3, 80, 80, 1, 0xff621ea1, false }, { 4, 80, 80, 3, 0xffff0000, false },
                         { 9, 100, 140, 7, 0xffff4500, false }, { 11, 30, 169, 7, 0xffffffff, true },
                         { 13, 80, 80, 0, 0xffb22222, false } };

    for (const auto& c : cases)
    {
        auto& k = as<VuxRackKnob> (test::addWidget (rackSpace, VuxRackWidget::knobType, c.style));
        EXPECT_EQ (k.getWidth(), c.width) << c.style;
        EXPECT_EQ (k.getHeight(), c.height) << c.style;
        EXPECT_EQ (k.getBackPlate(), c.backPlate) << c.style;
        EXPECT_EQ (k.arcColour, juce::Colour (c.colour)) << c.style;
        EXPECT_EQ (k.isInverted(), c.inverted) << c.style << ": drawbars run upside down";
    }

    EXPECT_EQ (as<VuxRackKnob> (test::addWidget (rackSpace, VuxRackWidget::knobType, 4)).arcCentre, 0.5f);
}

TEST_F (WidgetKinds, SlidersLieOrStandAndANewOneSendsNothing)
{
    // Style 5 falls back to style 0, the lying slider, whereas style 3 below is a real entry that
    // stands upright.
    auto& horizontal = test::addWidget (rackSpace, VuxRackWidget::sliderType, 5);
    EXPECT_EQ (horizontal.getStyle(), 0);
    EXPECT_EQ (horizontal.getWidth(), 120);
    EXPECT_EQ (horizontal.getHeight(), 48);
    EXPECT_EQ (as<VuxRackSlider> (horizontal).getSlider().getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (horizontal.getCaptionLabel().getHeight(), 14);

    auto& vertical = test::addWidget (rackSpace, VuxRackWidget::sliderType, 3);
    EXPECT_EQ (vertical.getWidth(), 40);
    EXPECT_EQ (vertical.getHeight(), 120);
    EXPECT_EQ (as<VuxRackSlider> (vertical).getSlider().getSliderStyle(), juce::Slider::LinearVertical);

    const auto gain = addGainBlock();
    // The counter is attached before the widget is built, so a change sent during construction or
    // binding would be counted. Running the pending messages before the check brings in posted
    // changes as well.
    ParameterChangeCounter changes (*processorOf (gain));
    auto& bound = addBoundWidget (gain, 1, VuxRackWidget::sliderType);
    runPendingMessages();
    EXPECT_EQ (changes.count (1), 0) << "building a slider is no move of it";
    EXPECT_FLOAT_EQ (bound.getValue(), 0.5f);
}

TEST_F (WidgetKinds, TheButtonSwitchesAtHalfItsRangeAndLatchesOnPresses)
{
    auto& button = as<VuxRackButton> (test::addWidget (rackSpace, VuxRackWidget::buttonType, 9));
    EXPECT_EQ (button.getStyle(), 0);
    EXPECT_EQ (button.getBounds().getWidth(), 40);
    EXPECT_EQ (button.getBounds().getHeight(), 60);
    EXPECT_EQ (test::addWidget (rackSpace, VuxRackWidget::buttonType, 3).getHeight(), 110);
    EXPECT_EQ (test::addWidget (rackSpace, VuxRackWidget::buttonType, 2).getBackPlate(), 4);

    // The switching point is half the width of the range, not its midpoint: for 0.2..0.8 it is
    // (0.8 - 0.2) / 2 = 0.3, not 0.5. The rows at 0.5 and 0.3 sit on that point and count as on.
    struct Case { float min, max, value; bool on; };
    const Case cases[] { { 0.0f, 1.0f, 0.5f, true }, { 0.0f, 1.0f, 0.49f, false },
                         { 0.2f, 0.8f, 0.3f, true }, { 0.2f, 0.8f, 0.29f, false } };

    for (const auto& c : cases)
    {
        // One button serves every row, so its range goes in before the value. The same 0.3 that is
        // on within 0.2..0.8 would be off within 0..1, the range of the row before.
        button.setRange (c.min, c.max);
        button.setValue (true, c.value);
        EXPECT_EQ (button.getButton().getToggleState(), c.on) << c.min << ".." << c.max << " at " << c.value;
        // The button does not keep the value it was given: 0.3 reads back as 1.0 and 0.29 as 0.0.
        EXPECT_EQ (button.getValue(), c.on ? 1.0f : 0.0f);
    }

    const auto gain = addGainBlock();
    auto& mute = as<VuxRackButton> (addBoundWidget (gain, GainControlAudioProcessor::mutedParameter, VuxRackWidget::buttonType));
    auto& muted = parameterOf (gain, GainControlAudioProcessor::mutedParameter);
    // While latching, a control value of 1.0 flips the state and the values 0.0 and 0.9 are
    // ignored. The sequence 1.0, 0.0, 0.9, 1.0 therefore goes on, on, on, off.
    mute.setMomentaryToLatching (true);

    mute.midiControllerChanged (1.0f);
    EXPECT_EQ (mute.getValue(), 1.0f) << "a press toggles";
    mute.midiControllerChanged (0.0f);
    mute.midiControllerChanged (0.9f);
    EXPECT_EQ (mute.getValue(), 1.0f) << "a release or a lower value does nothing";
    // The widget's own value has already flipped inside the call, but the bound parameter follows
    // through the message loop. Without this line the next check would read the parameter too
    // early.
    runPendingMessages();
    EXPECT_GT (muted.getValue(), 0.5f) << "the message thread applies it to the parameter";

    mute.midiControllerChanged (1.0f);
    runPendingMessages();
    EXPECT_EQ (mute.getValue(), 0.0f) << "two presses bring the button back";
    EXPECT_LT (muted.getValue(), 0.5f);

    // The parameter is off at this point, so the 1.0 below causes a visible change. No messages
    // are run in this part, which is what shows that a momentary press reaches the parameter
    // within the call itself.
    mute.setMomentaryToLatching (false);
    mute.midiControllerChanged (1.0f);
    EXPECT_GT (muted.getValue(), 0.5f) << "momentary: the parameter follows at once";
    mute.midiControllerChanged (0.0f);
    EXPECT_LT (muted.getValue(), 0.5f);
}

TEST_F (WidgetKinds, LabelsAndPanelsShowAnUnboundValueAsOpacity)
{
    auto& panel = as<VXPanelWidget> (test::addWidget (rackSpace, VuxRackWidget::panelType));
    EXPECT_EQ (panel.getWidth(), 80);
    EXPECT_FALSE (panel.isCaptionVisible());
    EXPECT_FLOAT_EQ (panel.getValue(), 1.0f);

    auto& label = as<VuxRackLabel> (test::addWidget (rackSpace, VuxRackWidget::labelType));
    EXPECT_EQ (label.getShownText(), "New Label");
    EXPECT_TRUE (label.isOverridingName());
    EXPECT_EQ (label.getWidth(), 120);
    EXPECT_EQ (test::addWidget (rackSpace, VuxRackWidget::labelType, 2).getHeight(), 100) << "the upright label";

    // The expected opacity is 0.1 + 0.9 * value, so 0.5 gives 0.55 and a widget at 0 stays faintly
    // visible. The casts give the list a single element type, as the two pointers have different
    // ones.
    for (auto* widget : { static_cast<VuxRackWidget*> (&panel), static_cast<VuxRackWidget*> (&label) })
        for (const auto& [value, alpha] : { std::pair { 0.0f, 0.1f }, std::pair { 0.5f, 0.55f }, std::pair { 1.0f, 1.0f } })
        {
            widget->setWidgetValue ({}, value);
            // JUCE keeps a component's alpha as an 8-bit number, so reading it back can differ
            // from the exact value by up to one step of 1/255.
            EXPECT_NEAR (widget->getAlpha(), alpha, 1.0f / 255.0f) << widget->getWidgetTypeName() << " at " << value;
        }

    const auto gain = addGainBlock();
    label.setNodeId ((int) gain);
    label.setParamIndex (0);
    label.setCaption ("Gain [value]");
    // An unbound label would drop to an alpha of 0.1 at this value, so full opacity here shows
    // that the binding has switched the dimming off.
    label.setWidgetValue ({}, 0.0f);
    EXPECT_EQ (label.getAlpha(), 1.0f) << "a bound label is fully opaque";
    // How the parameter prints its value is left open. The checks ask for the fixed text in front
    // and for the placeholder to have been replaced.
    EXPECT_TRUE (label.getShownText().startsWith ("Gain ")) << label.getShownText();
    EXPECT_NE (label.getShownText(), "Gain [value]");

    // Node id 0 means unbound. The last value given was 0, so opacity worked out from it would be
    // 0.1; the label is expected to come back at 1 instead.
    label.setNodeId (0);
    EXPECT_EQ (label.getAlpha(), 1.0f) << "unbinding shows the label in full again";
}

TEST_F (WidgetKinds, AMeterPollsItsParameterOnlyWhileBound)
{
    auto& meter = as<VuxRackMeter> (test::addWidget (rackSpace, VuxRackWidget::meterType));
    EXPECT_EQ (meter.getWidth(), 20);
    EXPECT_EQ (meter.getHeight(), 90);
    EXPECT_FALSE (meter.isPolling());

    const auto gain = addGainBlock();
    meter.setNodeId ((int) gain);
    meter.setParamIndex (0);
    EXPECT_TRUE (meter.isPolling());

    parameterOf (gain, 0).setValueNotifyingHost (0.8f);
    // The change is made on the parameter and the meter is not told directly, so messages are
    // dispatched until its poll has caught up. It is compared with the parameter's own reading
    // rather than 0.8, which leaves room for the parameter to adjust the value it was given.
    ASSERT_TRUE (dispatchUntil ([&] { return std::abs (meter.getValue() - parameterOf (gain, 0).getValue()) < 1.0e-4f; }, 5000));

    // An index of -1 ends the binding by itself: the node id is still set, and polling has to stop
    // all the same.
    meter.setParamIndex (-1);
    EXPECT_FALSE (meter.isPolling());
    EXPECT_EQ (test::addWidget (rackSpace, VuxRackWidget::meterType, 7).getStyle(), 0);
}

TEST_F (WidgetKinds, TheFactoryMakesTheSixKindsAndEditModeSwitchesTheMouse)
{
    // The position in this array is the type number, so the order matters. The XML further down
    // uses the same numbering, where type 4 is a label. Type 5 is a valid kind whose type name is
    // "Unknown".
    const char* names[] { "Knob", "Meter", "Slider", "Button", "Label", "Unknown" };

    for (int type = 0; type < 6; ++type)
    {
        const auto widget = test::makeWidget (rackSpace, type);
        ASSERT_NE (widget, nullptr) << type;
        EXPECT_EQ (widget->getType(), type);
        EXPECT_EQ (widget->getWidgetTypeName(), names[type]);
        EXPECT_FALSE (widget->isInEditMode());
    }

    // 6 and -1 lie just outside the valid types 0 to 5. The factory answers these, and a missing
    // style entry, with null, so its callers have to check the result.
    EXPECT_EQ (test::makeWidget (rackSpace, 6), nullptr);
    EXPECT_EQ (test::makeWidget (rackSpace, -1), nullptr);
    EXPECT_EQ (test::makeWidgetFromStyle (&rackSpace, nullptr, true), nullptr);

    // A palette drop: in edit mode at once, and it hears the program's notifications.
    const WidgetStyleInfo entry { "Labels", "Label", {}, 0, VuxRackWidget::labelType };
    auto& dropped = rackSpace.getPanel().addWidget (test::makeWidgetFromStyle (&rackSpace, &entry, true));
    auto& read = test::addWidgetFromXml (rackSpace, "<WIDGET type=\"4\" caption=\"[rackspace]\" overrideName=\"1\"/>");
    // Both labels now carry the same caption, so what they show after the renaming can differ only
    // because of how each was created.
    dropped.setCaption ("[rackspace]");
    EXPECT_TRUE (dropped.isInEditMode());
    EXPECT_FALSE (read.isInEditMode());

    // Assigning the name tells no widget about it; the action message does. JUCE delivers action
    // messages asynchronously, so the labels can be checked only after the pending messages have
    // run.
    rackSpace.name = "Renamed";
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
    runPendingMessages();
    EXPECT_EQ (as<VuxRackLabel> (dropped).getShownText(), "Renamed");
    EXPECT_NE (as<VuxRackLabel> (read).getShownText(), "Renamed") << "a widget of an inactive panel hears nothing";

    // Edit mode: the widget takes the mouse, its inner control no longer.
    auto& knob = test::addWidget (rackSpace);
    auto& slider = as<VuxRackKnob> (knob).getSlider();
    bool selfClicks = false, childClicks = false;

    // Edit mode is switched on and then off again, so the second pass checks that the inner slider
    // gets the mouse back.
    for (const auto editing : { true, false })
    {
        knob.setEditMode (editing);
        knob.getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_EQ (selfClicks, editing);
        EXPECT_EQ (childClicks, ! editing);
        slider.getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_EQ (selfClicks, ! editing);
    }
}

TEST_F (WidgetKinds, WidgetsStayInsideTheirPanelClearOfItsMargins)
{
    // A plain component stands in for the rack panel, since the constraint works from the parent's
    // size. It is declared before the knob, so the knob is destroyed first and leaves a parent
    // that still exists.
    juce::Component panel;
    panel.setSize (1200, 360);
    auto knob = test::makeWidget (rackSpace, VuxRackWidget::knobType);
    panel.addAndMakeVisible (*knob);

    struct Case { juce::Point<int> proposed, placed; };
    // The margins are 45 at the sides and 10 above and below. For an 80 x 80 knob x may run from
    // 45 to 1075 and y from 10 to 270, and each axis is limited on its own: (-50, 500) becomes
    // (45, 270).
    const Case cases[] { { { 0, 0 }, { 45, 10 } }, { { 600, 100 }, { 600, 100 } },
                         { { 1190, 350 }, { 1200 - 45 - 80, 360 - 10 - 80 } }, { { -50, 500 }, { 45, 270 } } };

    for (const auto& c : cases)
    {
        knob->setTopLeftPosition (c.proposed);
        knob->constrainToParent();
        EXPECT_EQ (knob->getPosition(), c.placed) << c.proposed.toString();
    }

    // Resizing stops at 16 x 16 and at the margins.
    auto& constrainer = knob->getConstrainer();
    juce::Rectangle<int> bounds (100, 100, 10, 4);
    // The four flags name the edges being dragged, in the order top, left, bottom, right. Here it
    // is the bottom right corner, and in the second call the right edge alone.
    constrainer.checkBounds (bounds, knob->getBounds(), panel.getLocalBounds(), false, false, true, true);
    EXPECT_EQ (bounds.getWidth(), 16);
    EXPECT_EQ (bounds.getHeight(), 16);

    // These bounds would end at 1300, while the right margin begins at 1200 - 45 = 1155.
    bounds = { 1100, 100, 200, 80 };
    constrainer.checkBounds (bounds, knob->getBounds(), panel.getLocalBounds(), false, false, false, true);
    EXPECT_LE (bounds.getRight(), 1200 - 45);
    EXPECT_LE (bounds.getWidth(), 256) << "the knob's largest size";

    // A panel a quarter as wide: the far edge wins.
    panel.setSize (100, 360);
    // The knob and both margins need 45 + 80 + 45 = 170 pixels and the panel has 100, so the two
    // limits contradict each other. Keeping the right margin gives x = -25, which lets the knob
    // stick out on the left.
    knob->setTopLeftPosition (45, 10);
    knob->constrainToParent();
    EXPECT_EQ (knob->getX(), 100 - 45 - 80);
}

TEST_F (WidgetKinds, ADeletedWidgetLeavesNothingBehind)
{
    const auto gain = addGainBlock();
    auto* knob = &addBoundWidget (gain, 0);
    auto& other = addBoundWidget (gain, 1);
    // The id is read while the knob still exists. After the deletion the pointer may not be used,
    // and the registry is asked by number instead.
    const auto id = knob->getRuntimeId();
    // The handle forms the start of the widget's OSC address, which is why the check further down
    // searches for "/Gone/".
    knob->setWidgetHandle ("Gone");
    knob->setEnableOSC (true);
    knob->setGroupName ("G");
    other.setGroupName ("G");
    rackSpace.getVariations()[0]->captureWidgetValues();
    rackSpace.addVariation ("B");

    auto& setlists = SetlistManager::createInstance();
    auto* song = setlists.getMasterList().createSong ("S");
    // The part refers to its rackspace and variation by index, and both have to be set before the
    // snapshot is taken. The size of 2 is asserted first so that the 1 found later can be put down
    // to the deletion.
    auto* part = song->parts[0];
    part->rackspace = 0;
    part->variation = 0;
    ASSERT_TRUE (part->takeSnapshot());
    ASSERT_EQ (part->snapshot->values.size(), 2);

    rackSpace.getPanel().deleteWidget (knob);

    EXPECT_EQ (VuxRackWidget::getWidgetWithId (id), nullptr);
    EXPECT_EQ (rackSpace.getWidgetGroup ("G"), juce::Array<VuxRackWidget*> ({ &other }));
    EXPECT_FALSE (rackSpace.getOSCManager().hasAddressStartingWith ("/Gone/"));

    // Both variations are checked, the one that captured the values and "B", which was added
    // afterwards. Each must be left with a single value, and it must belong to the remaining
    // widget.
    for (auto* variation : rackSpace.getVariations())
    {
        ASSERT_EQ (variation->values.size(), 1) << variation->name;
        EXPECT_EQ (variation->values[0].widget, &other);
    }

    ASSERT_EQ (part->snapshot->values.size(), 1);
    EXPECT_EQ (part->snapshot->values[0].widget, &other);

    // The block's parameter changes still reach the widget left, and only it.
    parameterOf (gain, 1).setValueNotifyingHost (0.25f);
    ASSERT_TRUE (dispatchUntil ([&] { return other.getValue() == 0.25f; }, 5000));
    // Parameter 0 belonged to the deleted knob. Nothing is compared afterwards: the point is to
    // run the notification that a listener left behind for that knob would receive.
    parameterOf (gain, 0).setValueNotifyingHost (0.75f);
    runPendingMessages();
}

} // namespace
} // namespace vux
