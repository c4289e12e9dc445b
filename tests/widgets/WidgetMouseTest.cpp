// Widgets on screen (a real X server, Xvfb under scripts/test) driven by mouse events that
// enter through the window's peer as the X server's would: a knob dragged, a button clicked,
// and the plug-in parameters they are bound to checked afterwards.
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "widgets/VuxRackButton.h"

namespace vux
{
namespace
{
using test::runPendingMessages;

/** A window on the desktop that shows one widget and feeds it mouse events. */
struct OnScreen
{
    explicit OnScreen (VuxRackWidget& widgetToShow) : widget (widgetToShow)
    {
        window.setSize (400, 300);
        window.addAndMakeVisible (widget);
        widget.setTopLeftPosition (100, 100);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        runPendingMessages();
    }

    ~OnScreen()
    {
        window.removeChildComponent (&widget);
        window.removeFromDesktop();
    }

    void send (juce::Point<int> positionInWidget, juce::ModifierKeys buttons)
    {
        deliver (positionInWidget, buttons);
        runPendingMessages();
    }

    void deliver (juce::Point<int> positionInWidget, juce::ModifierKeys buttons)
    {
        const auto position = (widget.getPosition() + positionInWidget).toFloat();
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        send (from, {});
        send (from, left);

        for (int step = 1; step <= 10; ++step)
            send (from + (to - from) * step / 10, left);

        send (to, {});
    }

    /** Move, press and release with no message handled between them: the X server's own
        crossing events (other test processes map windows on the same display) then cannot
        take the pointer off the button in the middle of the click. */
    void click (juce::Point<int> at)
    {
        deliver (at, {});
        deliver (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        deliver (at, {});
        runPendingMessages();
    }

    VuxRackWidget& widget;
    juce::Component window;
};

struct WidgetMouse : test::WidgetTest
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        gain = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    }

    juce::uint32 gain = 0;
};

TEST_F (WidgetMouse, DraggingAKnobUpTurnsItsParameterUpAndTheEditModeKeepsItStill)
{
    auto& knob = addBoundWidget (gain, GainControlAudioProcessor::balanceParameter);
    knob.setRange (0.2f, 0.6f);
    knob.setWidgetValue ({}, 0.0f);
    knob.widgetMoveBehavior = 1;
    knob.midiControllerChanged (0.05f); // caught: the pick-up now follows every value
    OnScreen screen (knob);
    auto& balance = parameterOf (gain, GainControlAudioProcessor::balanceParameter);
    const auto before = balance.getValue();

    screen.drag ({ 40, 40 }, { 40, 0 });
    EXPECT_GT (knob.getValue(), 0.05f);
    EXPECT_NEAR (balance.getValue(), 0.2f + 0.4f * knob.getValue(), 1.0e-5f) << "the move went through the range";
    EXPECT_GT (balance.getValue(), before);

    const auto held = knob.getValue();
    knob.midiControllerChanged (0.9f);
    EXPECT_EQ (knob.getValue(), held) << "the mouse move made the pick-up wait again";

    knob.setEditMode (true);
    screen.drag ({ 40, 40 }, { 40, 0 });
    EXPECT_EQ (knob.getValue(), held) << "in edit mode the knob is not played";
}

TEST_F (WidgetMouse, ClickingAButtonTogglesItsParameter)
{
    auto& button = addBoundWidget (gain, GainControlAudioProcessor::mutedParameter, VuxRackWidget::buttonType);
    OnScreen screen (button);
    auto& muted = parameterOf (gain, GainControlAudioProcessor::mutedParameter);

    screen.click ({ 20, 20 });
    EXPECT_EQ (button.getValue(), 1.0f);
    EXPECT_GT (muted.getValue(), 0.5f);

    screen.click ({ 20, 20 });
    EXPECT_EQ (button.getValue(), 0.0f);
    EXPECT_LT (muted.getValue(), 0.5f);
}

} // namespace
} // namespace vux
