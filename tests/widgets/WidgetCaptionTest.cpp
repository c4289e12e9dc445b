// Captions: placeholders, the value shown for a second, names for MIDI learning, and the
// caption taken from the binding (with Shift and Alt).
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "app/ModifierKeyState.h"

#include <thread>

namespace vux
{
namespace
{
using test::dispatchUntil;
using test::runPendingMessages;

// Captions are checked in two forms: getCaption gives the text on show, getCaptionTemplate the
// stored text with its placeholders.
struct WidgetCaptions : test::WidgetTest
{
    // The key source is set by a free function and outlives the widgets, so an empty one goes back
    // even when an assertion ends a test early.
    ~WidgetCaptions() override { setModifierKeySource ({}); }
};

TEST_F (WidgetCaptions, PlaceholdersTakeTheValueAndTheRackspaceName)
{
    const auto piano = addEPiano();

    if (piano == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& bound = addBoundWidget (piano, 0);
    // The "25.0" expected below holds only for a parameter without texts of its own.
    ASSERT_FALSE (bound.hasParameterText()) << "the ePiano's parameters read as plain numbers";
    bound.setCaption ("[value] dB");
    bound.setWidgetValue ({}, 0.25f);
    // The template is expanded directly because the value change has just put the bare value on
    // show, and getCaption would return that for a moment.
    EXPECT_EQ (bound.expandCaption (bound.getCaptionTemplate()), "25.0 dB");

    auto& unbound = test::addWidget (rackSpace);
    unbound.setCaption ("[value] dB");
    EXPECT_EQ (unbound.getCaption(), "[value] dB") << "nothing to show for an unbound widget";

    rackSpace.name = "[rackspace] [value]";
    unbound.setCaption ("On [rackspace]");
    EXPECT_EQ (unbound.getCaption(), "On [rackspace] [value]") << "a name put in is not searched again";
    bound.setCaption ("[rackspace]: [value]");
    // Replacing one placeholder after the other would also fill the [value] that came in with the
    // name, giving "[rackspace] 25.0: 25.0".
    EXPECT_EQ (bound.expandCaption (bound.getCaptionTemplate()), "[rackspace] [value]: 25.0");
    EXPECT_EQ (bound.getCaptionTemplate(), "[rackspace]: [value]") << "the template is kept as written";
}

TEST_F (WidgetCaptions, AValueChangeShowsTheValueForAMoment)
{
    const auto piano = addEPiano();

    if (piano == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& knob = addBoundWidget (piano, 0);
    knob.setCaption ("Decay");
    knob.setWidgetValue ({}, 0.5f);
    EXPECT_EQ (knob.getCaption(), "50.0");

    // The limit is far longer than the value stays up, so a slow machine does not fail the test.
    ASSERT_TRUE (dispatchUntil ([&] { return knob.getCaption() == "Decay"; }, 10000)) << "the caption comes back";

    knob.suppressNextValueFlash();
    // 0.7 differs from the 0.5 set before, so this is a real change, which would show "70.0"
    // without the call above.
    knob.setWidgetValue ({}, 0.7f);
    EXPECT_EQ (knob.getCaption(), "Decay") << "a suppressed flash leaves the caption";
}

TEST_F (WidgetCaptions, ACaptionFromAnotherThreadIsShownByTheMessageThread)
{
    auto& knob = test::addWidget (rackSpace);
    knob.setCaption ("Before");

    std::thread scriptThread ([&] { knob.setCaptionAsynchronously ("From the script"); });
    scriptThread.join();
    // The thread has finished, yet no message has been dispatched since, so the old caption must
    // still be there.
    EXPECT_EQ (knob.getCaption(), "Before");

    runPendingMessages();
    EXPECT_EQ (knob.getCaption(), "From the script");
    EXPECT_EQ (knob.getCaptionTemplate(), "Before") << "the stored caption stays";
}

TEST_F (WidgetCaptions, TheControlNameJoinsCaptionAndHandle)
{
    struct Case { const char* caption; const char* handle; const char* name; };
    // The caption is trimmed and the handle follows in brackets; with both blank a fixed name
    // stands in. An unbound widget's placeholder stays as text.
    const Case cases[] { { "Cutoff", "Flt1", "Cutoff (Flt1)" }, { "  Cutoff ", "", "Cutoff" },
                         { "", "Flt1", "(Flt1)" }, { "   ", "", "(Unnamed widget)" },
                         { "[value] dB", "", "[value] dB" } };

    for (const auto& c : cases)
    {
        auto& widget = test::addWidget (rackSpace);
        widget.setCaption (c.caption);
        widget.setWidgetHandle (c.handle);
        EXPECT_EQ (widget.getControlName(), c.name) << c.caption << "|" << c.handle;
        rackSpace.getPanel().deleteWidget (&widget);
    }
}

TEST_F (WidgetCaptions, TheBindingGivesTheCaptionUnlessItWasChosen)
{
    const auto gainId = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    rackSpace.setNodeName (gainId, "Level");
    // The name is asked of the processor, so the test does not depend on its wording.
    const auto parameterName = processorOf (gainId)->getParameters()[0]->getName (1024);

    auto& widget = addBoundWidget (gainId, 0);
    EXPECT_EQ (widget.getCaptionTemplate(), parameterName);

    widget.setParamIndex (VuxRackWidget::bypassParameter);
    EXPECT_EQ (widget.getCaptionTemplate(), "Bypass plugin Level");

    widget.setCaption ("Mine");
    // This flag is what makes the next binding leave "Mine" alone; the bindings before it replaced
    // the caption.
    widget.setOverrideName (true);
    widget.setParamIndex (0);
    EXPECT_EQ (widget.getCaptionTemplate(), "Mine") << "a chosen caption stays";

    // Shift while picking takes the block's name in front; Shift and Alt the name alone.
    struct Case { juce::ModifierKeys keys; juce::String caption; };
    const Case cases[] { { juce::ModifierKeys::shiftModifier, "Level " + processorOf (gainId)->getParameters()[1]->getName (1024) },
                         { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, "Level" } };

    for (const auto& c : cases)
    {
        setModifierKeySource ([keys = c.keys] { return keys; });
        // Each pass needs a real change of index while the keys are held. The first starts at 0
        // and goes to 1 here; the second starts at 1, goes to 0 here and back to 1 on the next
        // line.
        widget.setParamIndex (widget.getParamIndex() == 1 ? 0 : 1);
        widget.setParamIndex (1);
        EXPECT_EQ (widget.getCaptionTemplate(), c.caption);
        EXPECT_TRUE (widget.isOverridingName());
    }

    setModifierKeySource ({});
    // Dropping the flag takes the caption from the current binding at once, without a new call to
    // setParamIndex.
    widget.setOverrideName (false);
    EXPECT_EQ (widget.getCaptionTemplate(), processorOf (gainId)->getParameters()[1]->getName (1024));

    // A range other than 0 to 1 is set first, so the last two checks show that unbinding resets
    // it.
    widget.setRange (0.2f, 0.6f);
    widget.setParamIndex (VuxRackWidget::noParameter);
    EXPECT_EQ (widget.getParamIndex(), -1);
    EXPECT_TRUE (widget.getCaptionTemplate().isEmpty()) << "unbound, the caption follows";
    EXPECT_EQ (widget.getMin(), 0.0f);
    EXPECT_EQ (widget.getMax(), 1.0f);
}

} // namespace
} // namespace vux
